#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "VersionInfo.h"

namespace vellicor {

bool AsksOnlyForText(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        const QByteArray argument(argv[index]);
        if (argument == "--") return false;  // what follows are file names
        if (argument == "-h" || argument == "--help" || argument == "--help-all" || argument == "-v" ||
            argument == "--version")
            return true;
    }
    return false;
}

QString OwnProductVersion() {
    const QString self = QCoreApplication::applicationFilePath();
    const uint32_t size = GetFileVersionInfoSize(self);
    if (size == 0) return {};
    std::vector<char> block(size);
    if (!GetFileVersionInfo(self, size, block.data())) return {};
    return VersionValue(block.data(), QStringLiteral("\\StringFileInfo\\040904E4\\ProductVersion"));
}

QString FileFromCommandLine(const QCoreApplication& application) { return ReadWindowCommandLine(application).file; }

WindowCommandLine ReadWindowCommandLine(const QCoreApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Edits the Samba configuration file smb.conf."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The configuration file to open; without it, a new one."),
                                 QStringLiteral("[FILE]"));
    QCommandLineOption startCheck(QStringLiteral("start-check"),
                                  QStringLiteral("Starts, prints what the window found, and ends."));
    startCheck.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(startCheck);
    parser.process(application);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("vellicor opens one file at a time.")));
        parser.showHelp(2);
    }
    return {files.isEmpty() ? QString() : files.front(), parser.isSet(startCheck)};
}

} // namespace vellicor
