/*
 * Builds a fixed-size information box entirely in its constructor: a sunken panel with the logo
 * and text lines at fixed pixel positions, and an OK button below that accepts the dialog. There
 * is no layout, so moving or resizing one control does not shift the others.
 */
#include "AboutDialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "Pictures.h"
#include "ProductVersion.h"

namespace {

// The parent owns the label, and x and y count from the parent's corner. Width is left to the
// constructor.
QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    return label;
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutDialog");
    setWindowTitle(QStringLiteral("Info"));
    setFixedSize(298, 230);

    infoPanel = new QFrame(this);
    infoPanel->setObjectName("infoPanel");
    infoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    infoPanel->setGeometry(8, 8, 281, 185);

    logoFrame = new QFrame(infoPanel);
    logoFrame->setObjectName("logoFrame");
    logoFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    logoFrame->setGeometry(8, 8, 133, 61);
    programIcon = new QLabel(logoFrame);
    programIcon->setObjectName("programIcon");
    // The logo is drawn for the pixel ratio of the dialog's screen, so it need not be scaled up
    // afterwards.
    programIcon->setPixmap(vellicor::DrawLogo(devicePixelRatioF()));
    programIcon->setGeometry(4, 4, 124, 53);

    productNameLabel = Label(infoPanel, "productName", QString::fromUtf8(vellicor::ProductName), 144, 16);
    versionLabel = Label(infoPanel, "version", QString::fromUtf8(vellicor::ProductVersion), 144, 40);
    copyrightLabel = Label(infoPanel, "copyright", "Written by the Vellicor team, 2026", 8, 80);
    companyLabel = Label(infoPanel, "company", QString::fromUtf8(vellicor::CompanyName), 8, 104);
    streetLabel = Label(infoPanel, "street", "Musterstrasse 1", 8, 120);
    cityLabel = Label(infoPanel, "city", "D-12345 Musterstadt", 8, 136);
    emailLabel = Label(infoPanel, "email", "E-Mail: info@vellicor.example", 8, 160);
    // Each label reaches at least to x 265 in the panel: one at x 144 gets 121 pixels, one at x 8
    // gets 257.
    for (QLabel* label : {productNameLabel, versionLabel, copyrightLabel, companyLabel, streetLabel, cityLabel, emailLabel})
        label->setMinimumWidth(265 - label->x());

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName("okButton");
    okButton->setGeometry(120, 202, 65, 23);
    okButton->setDefault(true);
    okButton->setFocus();
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}
