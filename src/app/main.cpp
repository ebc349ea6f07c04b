// The desktop program vellicor.
#include <QCoreApplication>
#include <QStandardPaths>

#include "Sdimain.h"
#include "VellicorApplication.h"
#include "WorkingCopy.h"

int main(int argc, char** argv) {
    vellicor::VellicorApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vellicor"));
    vellicor::SetWorkFolders(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString(),
                             QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                 .toLocal8Bit()
                                 .toStdString());
    StartProgram(2000);
    const int result = QApplication::exec();
    // The main window takes its dialogs with it.
    delete SDIAppForm;
    return result;
}
