#include "SplashScreen.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStringList>

#include "Pictures.h"
#include "TextHelpers.h"
#include "VersionLabels.h"

SplashScreen* StartupSplash = nullptr;

namespace {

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
    label->setAlignment(align | Qt::AlignVCenter);
    label->setGeometry(geometry);
    return label;
}

} // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("SplashScreen");
    setFixedSize(433, 235);
    setCursor(Qt::BusyCursor);
    setAutoFillBackground(true);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 417, 217);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(vellicor::DrawLogo(devicePixelRatioF()));
    Image1->setGeometry(16, 16, 124, 53);
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(139, 16, 109, 53);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);

    const Qt::Alignment centre = Qt::AlignHCenter;
    Label1 = Label(this, "Label1", "Vellicor Software", QRect(16, 69, 232, 26), 19, true, true);
    Label1->setAutoFillBackground(true);
    Label1->setPalette(white);
    Label5 = Label(this, "Label5", "Company", QRect(16, 100, 232, 20));
    Label2 = Label(this, "Label2", "Musterstrasse 1", QRect(16, 126, 232, 16));
    Label3 = Label(this, "Label3", "D-12345 Musterstadt", QRect(16, 144, 232, 16));
    Label4 = Label(this, "Label4", "Phone: +49 40 555 0123", QRect(16, 164, 232, 16));
    Label6 = Label(this, "Label6", "Fax: +49 40 555 0124", QRect(16, 182, 232, 16));
    Label7 = Label(this, "Label7", "E-Mail: info@vellicor.example", QRect(16, 200, 232, 16));

    Bevel2 = new QFrame(this);
    Bevel2->setObjectName("Bevel2");
    Bevel2->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    Bevel2->setGeometry(254, 8, 4, 217);

    Label8 = Label(this, "Label8", "Vellicor", QRect(264, 14, 153, 30), 24, true, true, centre);
    Label9 = Label(this, "Label9", "Samba", QRect(264, 44, 153, 24), 19, true, true, centre);
    Label10 = Label(this, "Label10", "Configurator", QRect(264, 68, 153, 24), 19, true, true, centre);
    Label11 = Label(this, "Label11", "Version", QRect(264, 108, 153, 22), 13, true, false, centre);
    Label12 = Label(this, "Label12", "by the Vellicor team", QRect(264, 158, 153, 18), 11, true, false, centre);
    Label13 = Label(this, "Label13", "for test purpose only", QRect(264, 190, 153, 20), 13, true, false, centre);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

void SplashScreen::FormCreate() {
    QLabel* const labels[] = {Label11, Label5};
    ForEachVersionValue({"ProductVersion", "CompanyName"},
                        [&](int i, const QString& value) { labels[i]->setText(value); });
    const std::string company = Label5->text().toStdString();
    Label5->setText(CaptionText(QString::fromStdString(vellicor::ReplaceAll(company, "&", "&&"))));
}
