#pragma once
// The application's default error box. Every command a user starts runs inside RunCommand: an
// error it raises (vellicor::Error or any std::exception) stops the rest of the command and its text
// is shown in one message box. No exception ever unwinds through Qt.
#include <QString>
#include <exception>
#include <utility>

namespace vellicor {

// Shows the text in the error box (caption "Vellicor", error icon, OK).
void ShowErrorBox(const QString& text);
// Shows the error's text; used by RunCommand and by the application's last-chance handler.
void ShowException(const std::exception& error);

// Runs one command; any exception it raises is shown in the error box and goes no further.
template <class Command>
void RunCommand(Command&& command) noexcept {
    try {
        std::forward<Command>(command)();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
}

} // namespace vellicor
