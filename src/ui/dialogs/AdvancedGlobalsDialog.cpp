/*
 * Builds a dialog with two tabs: a disabled preview whose fields come from three static tables,
 * and a live table of parameters. The constructor turns each table row into a label with an edit
 * field, or into a check box, and names it after its caption. ShowAllParameters then loads a
 * file's section into the live table and brings that tab forward. OK and Abort only end the dialog
 * with a result; nothing here writes the edits.
 */
#include "AdvancedGlobalsDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

#include "AllParametersView.h"
#include "WindowFit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace {

// One row of a column: a labelled edit field, or a check box (kind 'c').
struct Row {
    char kind;
    const char* caption;
};

// Distance between the tops of two rows. The controls are 21 pixels high, which leaves a gap of 3.
constexpr int kRowHeight = 24;

// A preview field's object name from its caption: "Debug-/Log level" is "debugLogLevel", "OS level" "osLevel".
QString NameOfCaption(const char* caption) {
    // Separators are dropped and the letter after them is capitalised, then the whole first word
    // is lowered. "OS level" first becomes "OSLevel", and its first two letters are lowered to
    // give "osLevel"; lowering one letter would give "oSLevel".
    QString name;
    bool wordStart = false;
    for (const char* c = caption; *c; ++c) {
        const QChar letter = QChar::fromLatin1(*c);
        if (!letter.isLetterOrNumber()) {
            // Separators before the first letter do not start a new word, so they never cause a
            // capital.
            wordStart = !name.isEmpty();
            continue;
        }
        name += wordStart ? letter.toUpper() : letter;
        wordStart = false;
    }
    // The length is counted in the caption but used on the name, so the two agree only for
    // captions that start with a letter or digit. The minimum keeps it within the name.
    const qsizetype firstWord = std::min(name.size(), qsizetype(std::strcspn(caption, " -/")));
    return name.left(firstWord).toLower() + name.mid(firstWord);
}

// Table order is the order on the form from top to bottom. Any kind other than 'e' becomes a check
// box.
const Row kColumn1[] = {
    {'e', "Debug-/Log level"}, {'e', "Syslog"}, {'c', "Syslog only"}, {'e', "Protocol"},
    {'e', "Security"}, {'e', "Printing"}, {'e', "Max disk size"}, {'e', "Lpq cache time"},
    {'c', "Encrypt passwords"}, {'c', "Getwd cache"}, {'c', "Read prediction"}, {'c', "Read bmpx"},
    {'c', "Debug-/Log level"}, {'c', "Read raw"}, {'c', "Write raw"}, {'c', "Use rhosts"},
    {'c', "Load printers"}, {'c', "Null passwords"}, {'c', "Strip dot"}, {'e', "Interfaces"},
    {'e', "Password server"}, {'e', "Socket options"}, {'e', "Log file"}, {'e', "Config file"},
};
const Row kColumn2[] = {
    {'e', "Smb passwd file"}, {'e', "Hosts equiv"}, {'e', "Preload / Auto services"},
    {'e', "Server string"}, {'e', "Printcap name"}, {'e', "Lock directory"}, {'e', "Root directory"},
    {'e', "Default service"}, {'e', "Message command"}, {'e', "Dfree command"},
    {'e', "Passwd program"}, {'e', "Passwd chat"}, {'e', "Valid chars"}, {'e', "Workgroup"},
    {'e', "Domain controller"}, {'e', "Username map"}, {'e', "Character set"},
    {'e', "Logon script"}, {'e', "Remote announce"}, {'e', "Socket address"},
    {'e', "Max log size"}, {'e', "Mangled stack"}, {'e', "Max mux"}, {'e', "Max xmit"},
};
const Row kColumn3[] = {
    {'e', "Max packet size"}, {'e', "Hosts equiv"}, {'e', "Password level"}, {'e', "Keep alive"},
    {'e', "Deadtime"}, {'e', "Time offset"}, {'e', "Read size"}, {'e', "OS level"},
    {'e', "Max ttl"}, {'c', "Wins support"}, {'c', "Wins proxy"}, {'e', "Wins server"},
    {'c', "Preferred master"}, {'c', "Domain master"}, {'c', "Domain logons"}, {'c', "Browse list"},
};

} // namespace

AdvancedGlobalsDialog::AdvancedGlobalsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("AdvancedGlobalsDialog");
    setWindowTitle(QStringLiteral("Advanced Global Configuration"));
    ResizeWithinScreen(this, QSize(795, 656));
    QFont small = font();
    small.setPixelSize(11);
    // Set before the columns are laid out, because the label widths below are measured with this
    // font.
    setFont(small);

    tabs = new QTabWidget(this);
    tabs->setObjectName("tabs");
    previewBox = new QGroupBox(QStringLiteral("GroupBox1"));
    previewBox->setObjectName("preview");
    // The box was made without a parent; adding it as a page hands it to the tab widget, which
    // then owns it.
    tabs->addTab(previewBox, QStringLiteral("Preview"));
    allParametersView = new AllParametersView;
    allParametersView->setFont(QApplication::font());  // the table reads at the normal size
    tabs->addTab(allParametersView, QStringLiteral("All parameters"));

    okButton = new QPushButton(tr("&OK"));
    okButton->setObjectName("okButton");
    okButton->setDefault(true);
    abortButton = new QPushButton(tr("&Abort"));
    abortButton->setObjectName("abortButton");
    // Accepting leaves the edits in the table, where the caller can reach them through
    // AllParametersPage().
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(abortButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(abortButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);

    struct Column {
        const Row* rows;
        int count;
        int labelX, fieldX, fieldWidth;
    };
    // Label x, field x and field width of each column. By these numbers the fields end at 252, 488
    // and 785, each before the next column's labels and within the width of 795.
    const Column columns[] = {
        {kColumn1, int(std::size(kColumn1)), 8, 104, 148},
        {kColumn2, int(std::size(kColumn2)), 264, 384, 104},
        {kColumn3, int(std::size(kColumn3)), 552, 640, 145},
    };
    for (const Column& column : columns) {
        // The design's field column, moved right where a label of this font needs more room.
        int fieldX = column.fieldX;
        // The widest edit caption decides for the whole column, so its fields stay aligned. In the
        // first column a caption 90 pixels wide gives 8 + 6 + 90 = 104 and moves nothing; one of
        // 120 moves all fields to 134.
        for (int i = 0; i < column.count; ++i)
            if (column.rows[i].kind == 'e')
                fieldX = std::max(fieldX, column.labelX + 6 +
                                              fontMetrics().horizontalAdvance(QString::fromLatin1(column.rows[i].caption)));
        for (int i = 0; i < column.count; ++i) {
            // Row 0 sits at 20 and row 23, the last of the longest columns, at 572.
            const int y = 20 + i * kRowHeight;
            const Row& row = column.rows[i];
            if (row.kind == 'e') {
                auto* label = new QLabel(QString::fromLatin1(row.caption), previewBox);
                label->setGeometry(column.labelX, y, fieldX - column.labelX - 4, 21);
                auto* edit = new QLineEdit(previewBox);  // a preview: empty
                edit->setObjectName(NameOfCaption(row.caption));
                edit->setGeometry(fieldX, y, column.fieldWidth, 21);
                label->setBuddy(edit);
                previewEdits.append(edit);
            } else {
                auto* box = new QCheckBox(QString::fromLatin1(row.caption), previewBox);
                box->setObjectName(NameOfCaption(row.caption));
                box->setLayoutDirection(Qt::RightToLeft);  // caption left of the box
                // The box ends 40 pixels past the field edge, so with the caption on its left the
                // check marks line up whatever the caption's length.
                box->setGeometry(column.labelX, y, fieldX - column.labelX + 40, 21);
                previewBoxes.append(box);
            }
        }
    }

    comingSoonNotice = new QLabel(QStringLiteral("Comming soon in the final release"), previewBox);
    comingSoonNotice->setObjectName("comingSoonNotice");
    QFont font = comingSoonNotice->font();
    font.setPixelSize(32);
    comingSoonNotice->setFont(font);
    comingSoonNotice->setWordWrap(true);
    comingSoonNotice->setAlignment(Qt::AlignCenter);
    // Placed below the third column, whose 16th row ends at 401, and right of the second, which
    // ends at 488 unless wide captions moved it.
    comingSoonNotice->setGeometry(504, 424, 292, 81);
    // The notice stays black inside the disabled box.
    QPalette black = comingSoonNotice->palette();
    black.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    comingSoonNotice->setPalette(black);
    // Disabling the group box disables every control inside it, while the other tab stays usable.
    previewBox->setEnabled(false);

}

void AdvancedGlobalsDialog::ShowAllParameters(const std::string& file, const std::string& section) {
    allParametersView->ShowSection(file, section);
    // The tab is switched before the focus is set, since a widget on a hidden page cannot take the
    // keyboard yet.
    tabs->setCurrentWidget(allParametersView);
    allParametersView->setFocus();
}

