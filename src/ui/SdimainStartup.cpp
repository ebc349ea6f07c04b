// The start-up sequence of the desktop program.
#include <QApplication>
#include <chrono>
#include <thread>

#include "Command.h"
#include "Sdimain.h"
#include "Section.h"
#include "Splash.h"

void StartProgram(int splashWaitMilliseconds) {
    QApplication::setApplicationName(QStringLiteral("Vellicor"));
    SplashScreen = new TSplashScreen;
    SplashScreen->show();
    SplashScreen->repaint();
    QApplication::processEvents();
    // The splash stays up while the program waits; nothing else runs meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(splashWaitMilliseconds));
    SDIAppForm = new TSDIAppForm;
    CommandForm = new TCommandForm;
    SectionForm = new TSectionForm;
    SplashScreen->hide();
    delete SplashScreen;
    SplashScreen = nullptr;
    SDIAppForm->show();
}
