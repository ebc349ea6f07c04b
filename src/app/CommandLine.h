#pragma once
// The desktop program's command line: "vellicor [FILE]", with --help and --version.
#include <QString>

class QCoreApplication;

namespace vellicor {

// True when the arguments ask only for --help or --version: the answer needs no display, so the
// caller reads them with a QCoreApplication before any window system is opened.
bool AsksOnlyForText(int argc, char** argv);
// The product version from the program's version block; empty when it has none.
QString OwnProductVersion();
// Reads the arguments of application. --help, --version and a wrong command line end the program
// here, as QCommandLineParser does; otherwise the file to open, or empty for a new document.
QString FileFromCommandLine(const QCoreApplication& application);

// The command line as the window reads it. startCheck: the hidden --start-check, with which the
// program starts without the splash wait, prints what the shown window found and ends (for the
// test of an installed program).
struct WindowCommandLine {
    QString file;
    bool startCheck = false;
};
WindowCommandLine ReadWindowCommandLine(const QCoreApplication& application);

} // namespace vellicor
