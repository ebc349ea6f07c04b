/*
 * Translates the program's own button sets, icons and results to and from QMessageBox, or hands
 * the question to an installed handler instead. MessageBox looks for the handler first; without
 * one, ShowRealBox runs a modal box over the active window and maps the button pressed to a
 * result. The handler is one process-wide value, so installing one affects all later calls.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace vellicor {
namespace {

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

MsgResult ShowRealBox(const QString& caption, const QString& text, MsgButtons buttons, MsgIcon icon) {
    QMessageBox box(ToQtIcon(icon), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(buttons == MsgButtons::YesNo ? QMessageBox::Yes : QMessageBox::No);
        // Anything but Yes counts as No, so closing the box does not confirm.
        return box.exec() == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
    }
    if (buttons == MsgButtons::SaveDiscardCancel) {
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Save);
        // Enter saves by default, while Escape is tied to Cancel so that leaving the box is not
        // taken for Discard.
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Save: return MsgResult::Save;
        case QMessageBox::Discard: return MsgResult::Discard;
        default: return MsgResult::Cancel;  // Escape and the close box too
        }
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgResult::Ok;
}

} // namespace

MsgResult MessageBox(const QString& caption, const QString& text, MsgButtons buttons, MsgIcon icon) {
    // An empty std::function tests false, which is how clearing the handler brings the real box
    // back.
    if (Handler()) return Handler()(caption, text, buttons, icon);
    return ShowRealBox(caption, text, buttons, icon);
}

void SetMessageBoxHandler(MessageBoxHandler handler) { Handler() = std::move(handler); }

} // namespace vellicor
