#include "AboutDialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "ModalResult.h"
#include "Pictures.h"
#include "TextHelpers.h"
#include "VersionLabels.h"

namespace {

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

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(8, 8, 281, 185);

    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel1->setGeometry(8, 8, 133, 61);
    ProgramIcon = new QLabel(Bevel1);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setPixmap(vellicor::DrawLogo(devicePixelRatioF()));
    ProgramIcon->setGeometry(4, 4, 124, 53);

    ProductName = Label(Panel1, "ProductName", "Product Name", 144, 16);
    Version = Label(Panel1, "Version", "Version", 144, 40);
    Copyright = Label(Panel1, "Copyright", "Written by the Vellicor team, 2026", 8, 80);
    Comments = Label(Panel1, "Comments", "Comments", 8, 104);
    Label1 = Label(Panel1, "Label1", "Musterstrasse 1", 8, 120);
    Label2 = Label(Panel1, "Label2", "D-12345 Musterstadt", 8, 136);
    Label3 = Label(Panel1, "Label3", "E-Mail: info@vellicor.example", 8, 160);
    for (QLabel* label : {ProductName, Version, Copyright, Comments, Label1, Label2, Label3})
        label->setMinimumWidth(265 - label->x());

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(120, 202, 65, 23);
    OKButton->setDefault(true);
    OKButton->setFocus();
    connect(OKButton, &QPushButton::clicked, this, [this] { done(vellicor::mrOk); });

    FormCreate();
}

void AboutDialog::FormCreate() {
    QLabel* const labels[] = {ProductName, Version, Comments};
    ForEachVersionValue({"ProductName", "ProductVersion", "CompanyName"},
                        [&](int i, const QString& value) { labels[i]->setText(value); });
    // A caption shows a doubled ampersand as one; the maker's name has one of its own.
    const std::string company = Comments->text().toStdString();
    Comments->setText(CaptionText(QString::fromStdString(vellicor::ReplaceAll(company, "&", "&&"))));
}
