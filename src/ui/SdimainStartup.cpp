// The start-up sequence of the desktop program.
#include <QApplication>
#include <chrono>
#include <string>
#include <thread>

#include "Command.h"
#include "InstalledSamba.h"
#include "Sdimain.h"
#include "Section.h"
#include "Splash.h"

void StartProgram(int splashWaitMilliseconds) {
    QApplication::setApplicationName(QStringLiteral("Vellicor"));
    SplashScreen = new TSplashScreen;
    SplashScreen->show();
    SplashScreen->repaint();
    QApplication::processEvents();
    // The splash stays up while the program waits; nothing else runs meanwhile. What the installed
    // Samba knows is read first, so the first empty document already has its defaults.
    std::string note;
    vellicor::InstallCatalogueOfInstalledSamba(note);
    std::this_thread::sleep_for(std::chrono::milliseconds(splashWaitMilliseconds));
    SDIAppForm = new TSDIAppForm;
    if (!note.empty()) SDIAppForm->ShowHint(QString::fromLocal8Bit(note.c_str()));
    CommandForm = new TCommandForm;
    SectionForm = new TSectionForm;
    SplashScreen->hide();
    delete SplashScreen;
    SplashScreen = nullptr;
    SDIAppForm->show();
}
