// The start-up sequence of the desktop program.
#include <QApplication>
#include <QTimer>
#include <string>

#include "ErrorBox.h"
#include "InstalledSamba.h"
#include "MainWindow.h"
#include "SplashScreen.h"

void StartProgram(int splashWaitMilliseconds, const QString& File) {
    QApplication::setApplicationName(QStringLiteral("Vellicor"));
    StartupSplash = new SplashScreen;
    StartupSplash->show();
    StartupSplash->repaint();
    QApplication::processEvents();
    // What the installed Samba knows is read first, so the first empty document already has its
    // defaults.
    std::string note;
    vellicor::InstallCatalogueOfInstalledSamba(note);
    // The splash stays up for the wait on a timer: the message loop keeps it painted meanwhile.
    QTimer::singleShot(splashWaitMilliseconds, [note, File] {
        TheMainWindow = new MainWindow;
        if (!note.empty()) TheMainWindow->ShowHint(QString::fromLocal8Bit(note.c_str()));
        StartupSplash->hide();
        delete StartupSplash;
        StartupSplash = nullptr;
        TheMainWindow->show();
        if (!File.isEmpty()) vellicor::RunCommand([&] { TheMainWindow->OpenPath(File); });
    });
}
