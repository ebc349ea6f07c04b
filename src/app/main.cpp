// The desktop program vellicor.
#include <QCoreApplication>
#include <QStandardPaths>

#include "CommandLine.h"
#include "Leftovers.h"
#include "Sdimain.h"
#include "VellicorApplication.h"
#include "WorkingCopy.h"

namespace {

void NameTheProgram() {
    // The program's own settings (recent files) live under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Vellicor"));
    QCoreApplication::setApplicationName(QStringLiteral("Vellicor"));
    QCoreApplication::setApplicationVersion(vellicor::OwnProductVersion());
}

} // namespace

int main(int argc, char** argv) {
    if (vellicor::AsksOnlyForText(argc, argv)) {
        const QCoreApplication textOnly(argc, argv);
        NameTheProgram();
        vellicor::FileFromCommandLine(textOnly);  // prints the answer and ends the program
        return 0;
    }
    vellicor::VellicorApplication application(argc, argv);
    NameTheProgram();
    const QString file = vellicor::FileFromCommandLine(application);
    vellicor::SetWorkFolders(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString(),
                             QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                 .toLocal8Bit()
                                 .toStdString());
    // SIGTERM or SIGHUP (a session that ends) removes the working copies instead of leaving them.
    vellicor::InstallLeftoverCleanup();
    StartProgram(2000, file);
    const int result = QApplication::exec();
    // The main window takes its dialogs with it.
    delete SDIAppForm;
    return result;
}
