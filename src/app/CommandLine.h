#pragma once
// The desktop program's command line: "vellicor [FILE]", with --help and --version.
#include <QString>

class QCoreApplication;

namespace vellicor {

// True when the program needs no window system: the arguments ask only for --help or --version, or
// there is no display to open a window on (no DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM or -platform).
// The caller then reads them with a QCoreApplication, before any window system is opened.
bool NeedsNoWindowSystem(int argc, char** argv);
// The command line read without a window system: --help, --version and a wrong command line end the
// program with their answer, as in ReadWindowCommandLine; any other ends it with status 1 and a
// message, as there is no display.
[[noreturn]] void AnswerWithoutWindow(const QCoreApplication& application);

// The command line as the window reads it. startCheck: the hidden --start-check, with which the
// program starts without the splash wait, prints what the shown window found and ends (for the
// test of an installed program).
struct WindowCommandLine {
    QString file;
    bool startCheck = false;
};
// Reads the arguments of application. --help and --version end the program with their answer, a
// wrong command line with one line on stderr and status 2.
WindowCommandLine ReadWindowCommandLine(const QCoreApplication& application);

} // namespace vellicor
