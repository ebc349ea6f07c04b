/*
 * Builds a small window of fixed size from labels and frames at absolute pixel positions, without
 * a layout. The logo and the address stand left of the divider, the product name and version right
 * of it. The constructor does all the work through the Label helper, and the window owns its
 * children. It places itself but does not show itself; that is left to its creator.
 */
#include "SplashScreen.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStringList>

#include "Pictures.h"
#include "ProductVersion.h"

// The constructor does not register the new window here; whoever creates it has to set this
// pointer.
SplashScreen* StartupSplash = nullptr;

namespace {

// Makes a child label at a fixed place. With pixels at 0 the font size stays as inherited, and
// with no bold or italic either the font is not touched at all.
QLabel* Label(QWidget* parent, const char* name, const QString& text, QRect geometry, int pixels = 0,
              bool bold = false, bool italic = false, Qt::Alignment align = Qt::AlignLeft) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (pixels > 0 || bold || italic) {
        QFont font = label->font();
        if (pixels > 0) font.setPixelSize(pixels);
        font.setBold(bold);
        font.setItalic(italic);
        label->setFont(font);
    }
    // Vertical centring is added here, so align should carry a horizontal flag only.
    label->setAlignment(align | Qt::AlignVCenter);
    label->setGeometry(geometry);
    return label;
}

} // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("SplashScreen");
    // The positions below are worked out for this size, so a change here means moving them too.
    setFixedSize(433, 235);
    setCursor(Qt::BusyCursor);
    setAutoFillBackground(true);

    frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(8, 8, 417, 217);

    logo = new QLabel(this);
    logo->setObjectName("logo");
    logo->setPixmap(vellicor::DrawLogo(devicePixelRatioF()));
    logo->setGeometry(16, 16, 124, 53);
    logoPanel = new QFrame(this);
    logoPanel->setObjectName("logoPanel");
    // The panel starts at 139, one pixel before the logo ends at 140, so no gap shows; it ends at
    // 248, as the maker label below does (16 + 232).
    logoPanel->setGeometry(139, 16, 109, 53);
    logoPanel->setAutoFillBackground(true);
    QPalette white = logoPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    logoPanel->setPalette(white);

    const Qt::Alignment centre = Qt::AlignHCenter;
    makerLabel = Label(this, "maker", "Vellicor Software", QRect(16, 69, 232, 26), 19, true, true);
    makerLabel->setAutoFillBackground(true);
    makerLabel->setPalette(white);
    companyLabel = Label(this, "company", QString::fromUtf8(vellicor::CompanyName), QRect(16, 100, 232, 20));
    streetLabel = Label(this, "street", "Musterstrasse 1", QRect(16, 126, 232, 16));
    cityLabel = Label(this, "city", "D-12345 Musterstadt", QRect(16, 144, 232, 16));
    phoneLabel = Label(this, "phone", "Phone: +49 40 555 0123", QRect(16, 164, 232, 16));
    faxLabel = Label(this, "fax", "Fax: +49 40 555 0124", QRect(16, 182, 232, 16));
    emailLabel = Label(this, "email", "E-Mail: info@vellicor.example", QRect(16, 200, 232, 16));

    divider = new QFrame(this);
    divider->setObjectName("divider");
    divider->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    // The line covers 254 to 258, six pixels from the left column's end at 248 and from the right
    // column's start at 264.
    divider->setGeometry(254, 8, 4, 217);

    productNameLabel = Label(this, "productName", "Vellicor", QRect(264, 14, 153, 30), 24, true, true, centre);
    sambaWordLabel = Label(this, "sambaWord", "Samba", QRect(264, 44, 153, 24), 19, true, true, centre);
    configuratorWordLabel = Label(this, "configuratorWord", "Configurator", QRect(264, 68, 153, 24), 19, true, true, centre);
    versionLabel = Label(this, "version", QString::fromUtf8(vellicor::ProductVersion), QRect(264, 108, 153, 22), 13, true, false, centre);
    authorsLabel = Label(this, "authors", "by the Vellicor team", QRect(264, 158, 153, 18), 11, true, false, centre);
    purposeLabel = Label(this, "purpose", "for test purpose only", QRect(264, 190, 153, 20), 13, true, false, centre);

    // The size is already fixed, so rect() is final. On a free area of 1920 by 1040 at the origin
    // the centres are (959, 519) and (216, 117), and the window goes to (743, 402). Without a
    // screen it is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
