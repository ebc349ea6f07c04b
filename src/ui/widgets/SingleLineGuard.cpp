#include "SingleLineGuard.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolTip>
#include <algorithm>

namespace {

bool IsRefused(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0) || c == QChar(0x1a);
}

// The status bar of the main window the field stands in, or that its dialog was opened from.
QStatusBar* StatusBarOf(QWidget* field) {
    for (QWidget* window = field->window(); window;) {
        if (auto* main = qobject_cast<QMainWindow*>(window)) return main->findChild<QStatusBar*>();
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    }
    return nullptr;
}

// Only what the user edits is cleaned: a text set by the program keeps its bytes.
void Clean(QLineEdit* field, const QString& text) {
    if (std::none_of(text.begin(), text.end(), IsRefused)) return;
    const int cursor = field->cursorPosition();
    const QString before = text.left(cursor);
    const int removedBefore = static_cast<int>(std::count_if(before.begin(), before.end(), IsRefused));
    field->setText(WithoutLineBreaks(text));
    field->setCursorPosition(cursor - removedBefore);
    QToolTip::showText(field->mapToGlobal(field->rect().bottomLeft()), SingleLineNote(), field);
    if (QStatusBar* status = StatusBarOf(field)) status->showMessage(SingleLineNote(), 10000);
}

} // namespace

QString SingleLineNote() {
    return QStringLiteral("Line breaks and control characters were removed from the pasted text");
}

QString WithoutLineBreaks(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (!IsRefused(c)) kept += c;
    return kept;
}

void GuardSingleLineEdits(QWidget* form) {
    for (QLineEdit* field : form->findChildren<QLineEdit*>())
        QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) { Clean(field, text); });
}
