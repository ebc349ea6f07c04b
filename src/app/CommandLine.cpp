#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>


namespace vellicor {

bool NeedsNoWindowSystem(int argc, char** argv) {
    bool platformNamed = false;
    for (int index = 1; index < argc; ++index) {
        const QByteArray argument(argv[index]);
        if (argument == "--") break;  // what follows are file names
        if (argument == "-h" || argument == "--help" || argument == "--help-all" || argument == "-v" ||
            argument == "--version")
            return true;
        if (argument == "-platform" || argument == "--platform") platformNamed = true;
    }
    // Without a display the window system cannot start (Qt ends the program with an abort): the
    // command line is read without it, so that its errors are told as anywhere else.
    const auto set = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
    return !platformNamed && !set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

void AnswerWithoutWindow(const QCoreApplication& application) {
    ReadWindowCommandLine(application);
    std::fprintf(stderr, "vellicor: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)\n");
    std::exit(1);
}

WindowCommandLine ReadWindowCommandLine(const QCoreApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Edits the Samba configuration file smb.conf."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The configuration file to open; without it, a new one."),
                                 QStringLiteral("[FILE]"));
    QCommandLineOption startCheck(QStringLiteral("start-check"),
                                  QStringLiteral("Starts, prints what the window found, and ends."));
    startCheck.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(startCheck);
    // A wrong command line is one line and the usage's status, as vellicor-conf has it.
    const auto wrongUsage = [](const QString& message) {
        std::fprintf(stderr, "vellicor: %s (see vellicor --help)\n", qPrintable(message));
        std::exit(2);
    };
    if (!parser.parse(application.arguments())) wrongUsage(parser.errorText());
    if (parser.isSet(version)) parser.showVersion();
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) parser.process(application);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) wrongUsage(QStringLiteral("opens one file at a time, not %1").arg(files.size()));
    return {files.isEmpty() ? QString() : files.front(), parser.isSet(startCheck)};
}

} // namespace vellicor
