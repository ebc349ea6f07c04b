#pragma once
// The information box of the Help menu: product, release and maker as the build names them.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

private:
    // Controls, found by tests through their objectName.
    QFrame* infoPanel = nullptr;
    QFrame* logoFrame = nullptr;
    QLabel* programIcon = nullptr;
    QLabel* productNameLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* copyrightLabel = nullptr;
    QLabel* companyLabel = nullptr;
    QLabel* streetLabel = nullptr;
    QLabel* cityLabel = nullptr;
    QLabel* emailLabel = nullptr;
    QPushButton* okButton = nullptr;
};
