#pragma once
// Every question and notice of the program goes through one function, so tests can answer them.
#include <QString>
#include <functional>

namespace vellicor {

// SaveDiscardCancel: the question before unsaved changes are lost. YesNoDefaultNo: a question whose Yes
// destroys something, so that Enter alone never does.
enum class MsgButtons { Ok, YesNo, YesNoDefaultNo, SaveDiscardCancel };
enum class MsgIcon { Information, Question, Warning, Error };
enum class MsgResult { Ok = 1, Cancel = 2, Abort = 3, Yes = 6, No = 7, Save = 8, Discard = 9 };

// Shows a modal message box and returns the button pressed.
MsgResult MessageBox(const QString& caption, const QString& text, MsgButtons buttons, MsgIcon icon);

// Tests replace the box with a scripted answerer; an empty function restores the real box.
using MessageBoxHandler =
    std::function<MsgResult(const QString& caption, const QString& text, MsgButtons, MsgIcon)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace vellicor
