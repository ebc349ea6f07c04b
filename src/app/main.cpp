// The desktop program vellicor.
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

#include "AccessibleNames.h"
#include "CommandLine.h"
#include "DesktopIdentity.h"
#include "Leftovers.h"
#include "ProductVersion.h"
#include "MainWindow.h"
#include "VellicorApplication.h"
#include "WorkingCopy.h"

namespace {

void NameTheProgram() {
    // The program's own settings (recent files) live under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Vellicor"));
    QCoreApplication::setApplicationName(QStringLiteral("Vellicor"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(vellicor::ProductVersion));
}

// What an installed program's test needs to know of the started window, one "name: value" a line.
void ReportStartAndQuit() {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        if (!TheMainWindow || !TheMainWindow->isVisible()) return;
        poll->stop();
        std::printf("title: %s\nservice icons: %lld\ndesktop file: %s\nwindow icon: %s\n",
                    qPrintable(TheMainWindow->windowTitle()), static_cast<long long>(TheMainWindow->smallServiceIcons.size()),
                    qPrintable(QGuiApplication::desktopFileName()),
                    TheMainWindow->windowIcon().isNull() ? "none" : "set");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    poll->start(20);
}

} // namespace

int main(int argc, char** argv) {
    if (vellicor::NeedsNoWindowSystem(argc, argv)) {
        const QCoreApplication textOnly(argc, argv);
        NameTheProgram();
        vellicor::AnswerWithoutWindow(textOnly);
    }
    vellicor::VellicorApplication application(argc, argv);
    NameTheProgram();
    vellicor::IntroduceToDesktop();
    vellicor::NameControlsOfEveryWindow(application);
    const vellicor::WindowCommandLine commandLine = vellicor::ReadWindowCommandLine(application);
    // In a folder of this window's own, so that the next start finds and removes what a killed window left.
    vellicor::SetOwnWorkFolders(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString(),
                             QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                 .toLocal8Bit()
                                 .toStdString());
    // SIGTERM or SIGHUP (a session that ends) removes the working copies instead of leaving them.
    vellicor::InstallLeftoverCleanup();
    StartProgram(commandLine.startCheck ? 0 : 2000, commandLine.file);
    if (commandLine.startCheck) ReportStartAndQuit();
    const int result = QApplication::exec();
    // The main window takes its dialogs with it.
    delete TheMainWindow;
    vellicor::RemoveOwnWorkFolder();
    return result;
}
