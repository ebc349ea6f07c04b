#pragma once
// The splash screen shown while the program starts: borderless, on top, centred.
#include <QWidget>

class QFrame;
class QLabel;

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

private:
    // Controls, found by tests through their objectName.
    QFrame* frame = nullptr;
    QLabel* logo = nullptr;
    QFrame* logoPanel = nullptr;
    QLabel* makerLabel = nullptr;
    QLabel* streetLabel = nullptr;
    QLabel* cityLabel = nullptr;
    QLabel* phoneLabel = nullptr;
    QLabel* companyLabel = nullptr;
    QLabel* faxLabel = nullptr;
    QLabel* emailLabel = nullptr;
    QFrame* divider = nullptr;
    QLabel* productNameLabel = nullptr;
    QLabel* sambaWordLabel = nullptr;
    QLabel* configuratorWordLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* authorsLabel = nullptr;
    QLabel* purposeLabel = nullptr;
};

extern SplashScreen* StartupSplash;
