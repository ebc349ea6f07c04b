#pragma once
// Pieces the UI tests share: message boxes answered from a script, and acting on a modal dialog that
// a test opens (a dialog's exec() blocks the test until something closes it).
#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "MessageBox.h"
#include "TestFiles.h"

namespace ui_test {

using vellicor::testfiles::Exists;
using vellicor::testfiles::ReadBytes;
using vellicor::testfiles::WriteBytes;

struct AskedBox {
    QString caption, text;
    vellicor::MsgButtons buttons;
    vellicor::MsgIcon icon;
};

// Answers every message box while it lives: a box with only OK gets OK, a question the next of
// answers; a question with no answer left gets No and sets unexpected.
class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes() {
        vellicor::SetMessageBoxHandler([this](const QString& caption, const QString& text,
                                              vellicor::MsgButtons buttons, vellicor::MsgIcon icon) {
            asked.push_back({caption, text, buttons, icon});
            if (buttons == vellicor::MsgButtons::Ok) return vellicor::MsgResult::Ok;
            if (answers.empty()) {
                unexpected = true;
                return vellicor::MsgResult::No;
            }
            const vellicor::MsgResult answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~ScriptedMessageBoxes() { vellicor::SetMessageBoxHandler({}); }
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    std::vector<AskedBox> asked;
    std::deque<vellicor::MsgResult> answers;
    bool unexpected = false;
};

// Runs action on the first modal widget that wanted accepts, as soon as it is shown (the caller then
// opens that dialog).
inline void WhenModalIs(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> action) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [wanted, action, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && wanted(modal)) {
            action(modal);
            *poll = nullptr;  // break the cycle
            return;
        }
        QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
}

// Runs action on the next shown modal dialog other than besides.
inline void WhenModal(std::function<void(QWidget*)> action, QWidget* besides = nullptr) {
    WhenModalIs([besides](QWidget* modal) { return modal != besides && modal->isVisible(); }, std::move(action));
}

} // namespace ui_test
