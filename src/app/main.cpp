// The desktop program vellicor.
#include <QCoreApplication>
#include <QStandardPaths>

#include "CommandLine.h"
#include "Sdimain.h"
#include "VellicorApplication.h"
#include "WorkingCopy.h"

int main(int argc, char** argv) {
    vellicor::VellicorApplication application(argc, argv);
    // The program's own settings (recent files) live under this name.
    QCoreApplication::setOrganizationName(QStringLiteral("Vellicor"));
    QCoreApplication::setApplicationName(QStringLiteral("Vellicor"));
    QCoreApplication::setApplicationVersion(vellicor::OwnProductVersion());
    const QString file = vellicor::FileFromCommandLine(application);
    vellicor::SetWorkFolders(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString(),
                             QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                 .toLocal8Bit()
                                 .toStdString());
    StartProgram(2000, file);
    const int result = QApplication::exec();
    // The main window takes its dialogs with it.
    delete SDIAppForm;
    return result;
}
