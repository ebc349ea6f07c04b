#include "SectionEditorDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "ManglingCharDialog.h"
#include "FieldValues.h"
#include "SingleLineGuard.h"
#include "RefusedValueMark.h"
#include "CommandComposerDialog.h"
#include "MessageBox.h"
#include "ModalResult.h"
#include "Model.h"
#include "ParameterCatalogue.h"
#include "ParmTable.h"
#include "StringTable.h"
#include "TextHelpers.h"
#include "WindowFit.h"

using vellicor::Text;
using vellicor::TServiceRecord;

SectionEditorDialog* SectionEditor = nullptr;

SectionEditorDialog::~SectionEditorDialog() {
    if (SectionEditor == this) SectionEditor = nullptr;
}

namespace {

const QStringList MaskItems = {QStringLiteral("(none)"), QStringLiteral("x"),  QStringLiteral("w"),
                               QStringLiteral("wx"),     QStringLiteral("r"),  QStringLiteral("rx"),
                               QStringLiteral("rw"),     QStringLiteral("rwx")};
const QString NoCopySource = QStringLiteral("(none)");
const QString NotImplemented = QStringLiteral("This function isn't implemented yet!");
const QString NoComposer = QStringLiteral("This composer isn't implemented yet!");

QString Shown(const Text& text) { return text ? QString::fromLocal8Bit(*text) : QString(); }
std::string Typed(const QString& text) { return text.toLocal8Bit().toStdString(); }

// One octal digit as a list index; a digit the lists cannot show selects nothing.
int MaskIndex(int digit) { return digit >= 0 && digit <= 7 ? digit : -1; }

void SorryBox(const QString& text) {
    vellicor::MessageBox(QStringLiteral("Sorry"), text, vellicor::MsgButtons::Ok,
                         vellicor::MsgIcon::Information);
}

// A grid for one group box: label, field and an optional button per row.
struct FieldGrid {
    QGridLayout* grid;
    int row = 0;

    explicit FieldGrid(QGroupBox* box) : grid(new QGridLayout(box)) {
        grid->setColumnStretch(1, 1);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(4);
    }
    void Add(const QString& caption, QWidget* field, QWidget* button = nullptr) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (button) grid->addWidget(button, row, 2);
        ++row;
    }
    void AddWide(QWidget* widget) { grid->addWidget(widget, row++, 0, 1, 3); }
    void Finish() { grid->setRowStretch(row, 1); }
};

QGroupBox* MakeGroup(const QString& caption, QWidget* page) {
    auto* box = new QGroupBox(caption, page);
    return box;
}

// Check boxes in columns, captions on the left of their boxes.
QGridLayout* CheckColumns(QGroupBox* box, const std::vector<QCheckBox*>& checks, int columns) {
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(24);
    const int rows = int(checks.size() + columns - 1) / columns;
    // The boxes sit right of their captions, so a column's boxes line up only when its check boxes are
    // equally wide: each takes the width of the column's widest.
    std::vector<int> widths(size_t(columns), 0);
    for (size_t i = 0; i < checks.size(); ++i)
        widths[i / size_t(rows)] = std::max(widths[i / size_t(rows)], checks[i]->sizeHint().width());
    for (size_t i = 0; i < checks.size(); ++i) {
        checks[i]->setMinimumWidth(widths[i / size_t(rows)]);
        grid->addWidget(checks[i], int(i) % rows, int(i) / rows, Qt::AlignLeft);
    }
    grid->setRowStretch(rows, 1);
    grid->setColumnStretch(columns, 1);
    return grid;
}

} // namespace

SectionEditorDialog::SectionEditorDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SectionEditorDialog"));
    setWindowTitle(QStringLiteral("Sections Configuration"));
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const QStringList tabs = {QStringLiteral("Basics"), QStringLiteral("Printers"),
                              QStringLiteral("Users / Restrictions"), QStringLiteral("Commands / Misc"),
                              QStringLiteral("Toggles")};
    QWidget* pages[5];
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
    }
    BuildBasicsTab(pages[0]);
    BuildPrintersTab(pages[1]);
    BuildUsersTab(pages[2]);
    BuildCommandsTab(pages[3]);
    BuildTogglesTab(pages[4]);
    for (int i = 0; i < 5; ++i) PageControl1->addTab(ScrollingPage(pages[i]), tabs[i]);  // a small screen scrolls
    BuildAllParametersTab();

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    BitBtn1 = new QPushButton(bottom);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(bottom);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(vellicor::mrOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(vellicor::mrCancel); });
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(bottom);

    connect(Edit1, &QLineEdit::textChanged, this, &SectionEditorDialog::Edit1Change);
    GuardSingleLineEdits(this);
    resize(636, 421);
    FormCreate();
}

void SectionEditorDialog::FormCreate() {
    BitBtn1->setText(vellicor::LoadStr(10100));
    BitBtn2->setText(vellicor::LoadStr(10101));
}

QLineEdit* SectionEditorDialog::AddText(const QString& name, Text TServiceRecord::*field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaxLength(std::numeric_limits<int>::max());  // values have no length limit
    texts_.push_back({edit, field, {}});
    return edit;
}

QCheckBox* SectionEditorDialog::AddBool(const QString& name, const QString& caption,
                                 bool TServiceRecord::*field, bool inverted) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    box->setLayoutDirection(Qt::RightToLeft);  // caption on the left of the box
    bools_.push_back({box, field, inverted});
    return box;
}

QSpinBox* SectionEditorDialog::AddNumber(const QString& name, int maximum, int32_t TServiceRecord::*field) {
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(0, maximum);
    spin->setMinimumWidth(110);
    numbers_.push_back({spin, field, {}});
    return spin;
}

QToolButton* SectionEditorDialog::MakeButton(const QString& name) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    return button;
}

void SectionEditorDialog::AddButtonedFields(std::span<const ButtonedField> rows, int firstEdit, int firstButton,
                                     const std::function<void(int, const ButtonedField&)>& place) {
    for (int i = 0; i < int(rows.size()); ++i) {
        const ButtonedField& row = rows[i];
        *row.edit = AddText(QStringLiteral("Edit%1").arg(firstEdit + i), row.field);
        *row.button = MakeButton(QStringLiteral("SpeedButton%1").arg(firstButton + i));
        place(i, row);
    }
}

QComboBox* SectionEditorDialog::MakeList(const QString& name, const QStringList& items) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->setEditable(false);
    list->addItems(items);
    return list;
}

void SectionEditorDialog::WireButton(QToolButton* button, QLineEdit* edit, void (SectionEditorDialog::*handler)()) {
    connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    if (edit) fieldButtons_.push_back({edit, button});
    if (edit) {
        edit->installEventFilter(this);
        doubleClickHandlers_.push_back({edit, handler});
    }
}

void SectionEditorDialog::WireCommand(QToolButton* button, QLineEdit* edit, int tag) {
    fieldButtons_.push_back({edit, button});
    button->setProperty("Tag", tag);
    edit->setProperty("Tag", tag);
    connect(button, &QToolButton::clicked, this, [this, button] { CommandBtnClick(button); });
    edit->installEventFilter(this);
}

bool SectionEditorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched->property("Tag").isValid()) {
            CommandBtnClick(watched);
            return true;
        }
        for (const auto& [edit, handler] : doubleClickHandlers_) {
            if (edit == watched) {
                (this->*handler)();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SectionEditorDialog::BuildBasicsTab(QWidget* page) {
    auto* service = MakeGroup(QStringLiteral("Service Configuration"), page);
    FieldGrid fields(service);
    Edit1 = AddText(QStringLiteral("Edit1"), &TServiceRecord::Name);
    Edit2 = AddText(QStringLiteral("Edit2"), &TServiceRecord::Path);
    Edit3 = AddText(QStringLiteral("Edit3"), &TServiceRecord::Comment);
    Edit4 = AddText(QStringLiteral("Edit4"), &TServiceRecord::Username);
    SpeedButton1 = MakeButton(QStringLiteral("SpeedButton1"));
    SpeedButton2 = MakeButton(QStringLiteral("SpeedButton2"));
    WireButton(SpeedButton1, Edit2, &SectionEditorDialog::PathBtnClick);
    WireButton(SpeedButton2, Edit4, &SectionEditorDialog::UsersBtnClick);
    fields.Add(QStringLiteral("Service name"), Edit1);
    fields.Add(QStringLiteral("Path"), Edit2, SpeedButton1);
    fields.Add(QStringLiteral("Comment"), Edit3);
    fields.Add(QStringLiteral("Username"), Edit4, SpeedButton2);

    ComboBox1 = MakeList(QStringLiteral("ComboBox1"), MaskItems);
    ComboBox2 = MakeList(QStringLiteral("ComboBox2"), MaskItems);
    ComboBox3 = MakeList(QStringLiteral("ComboBox3"), MaskItems);
    auto* mask = new QWidget;
    auto* maskGrid = new QGridLayout(mask);
    maskGrid->setContentsMargins(0, 0, 0, 0);
    const QStringList columns = {QStringLiteral("User"), QStringLiteral("Group"), QStringLiteral("All")};
    QComboBox* lists[] = {ComboBox1, ComboBox2, ComboBox3};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(columns[i]);
        label->setBuddy(lists[i]);
        maskGrid->addWidget(label, 0, i);
        maskGrid->addWidget(lists[i], 1, i);
        lists[i]->setMinimumContentsLength(6);
    }
    maskGrid->setColumnStretch(3, 1);
    auto* maskLabel = new QLabel(QStringLiteral("Create Mask"));
    maskLabel->setBuddy(ComboBox1);
    fields.grid->addWidget(maskLabel, fields.row, 0, Qt::AlignBottom);
    fields.grid->addWidget(mask, fields.row++, 1, 1, 2);
    fields.Finish();

    auto* policy = MakeGroup(QStringLiteral("Path Right Policy"), page);
    CheckBox1 = AddBool(QStringLiteral("CheckBox1"), QStringLiteral("Guest only"), &TServiceRecord::GuestOnly);
    CheckBox2 = AddBool(QStringLiteral("CheckBox2"), QStringLiteral("Only user"), &TServiceRecord::OnlyUser);
    CheckBox3 = AddBool(QStringLiteral("CheckBox3"), QStringLiteral("Guest ok"), &TServiceRecord::GuestOk);
    CheckBox4 = AddBool(QStringLiteral("CheckBox4"), QStringLiteral("Read only"), &TServiceRecord::ReadOnly);
    CheckBox5 = AddBool(QStringLiteral("CheckBox5"), QStringLiteral("Available"), &TServiceRecord::Available);
    CheckBox6 = AddBool(QStringLiteral("CheckBox6"), QStringLiteral("Browseable"), &TServiceRecord::Browseable);
    CheckColumns(policy, {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6}, 3);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(service);
    layout->addWidget(policy);
    layout->addStretch();
}

void SectionEditorDialog::BuildPrintersTab(QWidget* page) {
    auto* specs = MakeGroup(QStringLiteral("Print Specs"), page);
    FieldGrid fields(specs);
    Edit101 = AddText(QStringLiteral("Edit101"), &TServiceRecord::Printer);
    Edit102 = AddText(QStringLiteral("Edit102"), &TServiceRecord::PrinterDriver);
    fields.Add(QStringLiteral("Printer name"), Edit101);
    fields.Add(QStringLiteral("Printer driver"), Edit102);
    const ButtonedField commands[] = {
        {&Edit103, &SpeedButton101, "Print command", &TServiceRecord::PrintCommand},
        {&Edit104, &SpeedButton102, "Lppause command", &TServiceRecord::LppauseCommand},
        {&Edit105, &SpeedButton103, "Lpq command", &TServiceRecord::LpqCommand},
        {&Edit106, &SpeedButton104, "Lpresume command", &TServiceRecord::LpresumeCommand},
        {&Edit107, &SpeedButton105, "Lprm command", &TServiceRecord::LprmCommand},
    };
    AddButtonedFields(commands, 103, 101, [&](int i, const ButtonedField& row) {
        WireCommand(*row.button, *row.edit, 101 + i);
        fields.Add(QString::fromLatin1(row.caption), *row.edit, *row.button);
    });
    fields.Finish();

    auto* options = MakeGroup(QStringLiteral("Print Options"), page);
    FieldGrid optionFields(options);
    SpinEdit101 = AddNumber(QStringLiteral("SpinEdit101"), 1000000000, &TServiceRecord::MinPrintSpace);
    CheckBox101 = AddBool(QStringLiteral("CheckBox101"), QStringLiteral("Print ok"), &TServiceRecord::PrintOk);
    CheckBox102 = AddBool(QStringLiteral("CheckBox102"), QStringLiteral("Postscript"), &TServiceRecord::Postscript);
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(SpinEdit101);
    optionRow->addSpacing(32);
    optionRow->addWidget(CheckBox101);
    optionRow->addSpacing(32);
    optionRow->addWidget(CheckBox102);
    optionRow->addStretch();
    auto* spaceLabel = new QLabel(QStringLiteral("Min print space"));
    spaceLabel->setBuddy(SpinEdit101);
    optionFields.grid->addWidget(spaceLabel, 0, 0);
    optionFields.grid->addLayout(optionRow, 0, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(specs);
    layout->addWidget(options);
    layout->addStretch();
}

void SectionEditorDialog::BuildUsersTab(QWidget* page) {
    auto* hosts = MakeGroup(QStringLiteral("Hosts Restrictions"), page);
    FieldGrid hostFields(hosts);
    Edit201 = AddText(QStringLiteral("Edit201"), &TServiceRecord::HostsAllow);
    Edit202 = AddText(QStringLiteral("Edit202"), &TServiceRecord::HostsDeny);
    SpeedButton201 = MakeButton(QStringLiteral("SpeedButton201"));
    SpeedButton202 = MakeButton(QStringLiteral("SpeedButton202"));
    WireButton(SpeedButton201, Edit201, &SectionEditorDialog::HostsBtnClick);
    WireButton(SpeedButton202, Edit202, &SectionEditorDialog::HostsBtnClick);
    hostFields.Add(QStringLiteral("Allow Hosts"), Edit201, SpeedButton201);
    hostFields.Add(QStringLiteral("Deny Hosts"), Edit202, SpeedButton202);

    auto* users = MakeGroup(QStringLiteral("Users Access Rights"), page);
    FieldGrid userFields(users);
    const ButtonedField lists[] = {
        {&Edit203, &SpeedButton203, "Read list", &TServiceRecord::ReadList},
        {&Edit204, &SpeedButton204, "Write list", &TServiceRecord::WriteList},
        {&Edit205, &SpeedButton205, "Invalid user", &TServiceRecord::InvalidUsers},
        {&Edit206, &SpeedButton206, "Valid users", &TServiceRecord::ValidUsers},
        {&Edit207, &SpeedButton207, "Admin users", &TServiceRecord::AdminUsers},
        {&Edit208, &SpeedButton208, "Guest account", &TServiceRecord::GuestAccount},
        {&Edit209, &SpeedButton209, "Force user", &TServiceRecord::ForceUser},
        {&Edit210, &SpeedButton210, "Force group", &TServiceRecord::ForceGroup},
        {&Edit211, &SpeedButton211, "Don't descend", &TServiceRecord::DontDescend},
    };
    // The last row, "Don't descend", names paths rather than users.
    AddButtonedFields(lists, 203, 203, [&](int i, const ButtonedField& row) {
        WireButton(*row.button, *row.edit,
                   i == 8 ? &SectionEditorDialog::PathBtnClick : &SectionEditorDialog::UsersBtnClick);
        userFields.Add(QString::fromLatin1(row.caption), *row.edit, *row.button);
    });
    SpinEdit201 = AddNumber(QStringLiteral("SpinEdit201"), 32000, &TServiceRecord::MaxConnections);
    if (auto* line = SpinEdit201->findChild<QLineEdit*>()) line->setMaxLength(5);
    auto* spinRow = new QHBoxLayout;
    spinRow->addWidget(SpinEdit201);
    spinRow->addStretch();
    auto* spinLabel = new QLabel(QStringLiteral("Max connects"));
    spinLabel->setBuddy(SpinEdit201);
    userFields.grid->addWidget(spinLabel, userFields.row, 0);
    userFields.grid->addLayout(spinRow, userFields.row++, 1);
    userFields.Finish();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(hosts);
    layout->addWidget(users);
    layout->addStretch();
}

void SectionEditorDialog::BuildCommandsTab(QWidget* page) {
    auto* login = MakeGroup(QStringLiteral("Login / Logout Commands"), page);
    FieldGrid loginFields(login);
    const ButtonedField commands[] = {
        {&Edit301, &SpeedButton301, "Preexec", &TServiceRecord::Exec},
        {&Edit302, &SpeedButton302, "Postexec", &TServiceRecord::Postexec},
        {&Edit303, &SpeedButton303, "Root preexec", &TServiceRecord::RootPreexec},
        {&Edit304, &SpeedButton304, "Root postexec", &TServiceRecord::RootPostexec},
        {&Edit305, &SpeedButton305, "Include", &TServiceRecord::Include},
        {&Edit306, &SpeedButton306, "Magic script", &TServiceRecord::MagicScript},
        {&Edit307, &SpeedButton307, "Magic output", &TServiceRecord::MagicOutput},
    };
    // The first four are the login and logout commands; the rest stand in the boxes below.
    AddButtonedFields(commands, 301, 301, [&](int i, const ButtonedField& row) {
        WireCommand(*row.button, *row.edit, 301 + i);
        if (i < 4) loginFields.Add(QString::fromLatin1(row.caption), *row.edit, *row.button);
    });

    auto* includes = MakeGroup(QStringLiteral("Includes"), page);
    FieldGrid includeFields(includes);
    includeFields.Add(QStringLiteral("Include"), Edit305, SpeedButton305);
    ComboBox301 = MakeList(QStringLiteral("ComboBox301"), {NoCopySource});
    ComboBox301->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox301->setMinimumContentsLength(20);
    includeFields.Add(QStringLiteral("Copy from"), ComboBox301);

    auto* misc = MakeGroup(QStringLiteral("Misc"), page);
    FieldGrid miscFields(misc);
    miscFields.Add(QStringLiteral("Magic script"), Edit306, SpeedButton306);
    miscFields.Add(QStringLiteral("Magic output"), Edit307, SpeedButton307);
    Edit308 = AddText(QStringLiteral("Edit308"), &TServiceRecord::MangledMap);
    SpeedButton308 = MakeButton(QStringLiteral("SpeedButton308"));
    WireButton(SpeedButton308, Edit308, &SectionEditorDialog::MangledMapClick);
    miscFields.Add(QStringLiteral("Mangled map"), Edit308, SpeedButton308);
    Edit309 = AddText(QStringLiteral("Edit309"), &TServiceRecord::Volume);
    miscFields.Add(QStringLiteral("Volume Name"), Edit309);

    SpeedButton309 = new QToolButton;
    SpeedButton309->setObjectName(QStringLiteral("SpeedButton309"));
    QFont bold = SpeedButton309->font();
    bold.setBold(true);
    SpeedButton309->setFont(bold);
    SpeedButton309->setMinimumWidth(28);
    connect(SpeedButton309, &QToolButton::clicked, this, &SectionEditorDialog::MagicCharClick);
    CheckBox301 = AddBool(QStringLiteral("CheckBox301"), QStringLiteral("Mangled names"),
                          &TServiceRecord::MangledNames);
    auto* charRow = new QHBoxLayout;
    charRow->addWidget(SpeedButton309);
    charRow->addSpacing(24);
    charRow->addWidget(CheckBox301);
    charRow->addStretch();
    auto* charLabel = new QLabel(QStringLiteral("Mangling char"));
    charLabel->setBuddy(SpeedButton309);
    miscFields.grid->addWidget(charLabel, miscFields.row, 0);
    miscFields.grid->addLayout(charRow, miscFields.row++, 1, 1, 2);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(login);
    layout->addWidget(includes);
    layout->addWidget(misc);
    layout->addStretch();
}

void SectionEditorDialog::BuildTogglesTab(QWidget* page) {
    auto* mapping = MakeGroup(QStringLiteral("DOS / UNIX Attributes and Files Mapping"), page);
    CheckBox401 = AddBool(QStringLiteral("CheckBox401"), QStringLiteral("Map archive"), &TServiceRecord::MapArchive);
    CheckBox402 = AddBool(QStringLiteral("CheckBox402"), QStringLiteral("Map hidden"), &TServiceRecord::MapHidden);
    CheckBox403 = AddBool(QStringLiteral("CheckBox403"), QStringLiteral("Map system"), &TServiceRecord::MapSystem);
    CheckBox404 = AddBool(QStringLiteral("CheckBox404"), QStringLiteral("Alternate permissions"),
                          &TServiceRecord::AlternatePermissions);
    CheckBox405 = AddBool(QStringLiteral("CheckBox405"), QStringLiteral("Hide dot files"), &TServiceRecord::HideDotFiles);
    CheckBox406 = AddBool(QStringLiteral("CheckBox406"), QStringLiteral("Wide links"), &TServiceRecord::WideLinks);
    CheckBox407 = AddBool(QStringLiteral("CheckBox407"), QStringLiteral("Delete read only"),
                          &TServiceRecord::DeleteReadonly);
    CheckColumns(mapping, {CheckBox401, CheckBox402, CheckBox403, CheckBox404, CheckBox405, CheckBox406,
                           CheckBox407}, 3);

    auto* caseMapping = MakeGroup(QStringLiteral("Case Mapping"), page);
    ComboBox401 = MakeList(QStringLiteral("ComboBox401"),
                           {QStringLiteral("lower case"), QStringLiteral("UPPER CASE")});
    CheckBox408 = AddBool(QStringLiteral("CheckBox408"), QStringLiteral("Mangle case"), &TServiceRecord::MangleCase);
    CheckBox409 = AddBool(QStringLiteral("CheckBox409"), QStringLiteral("Case sensitive"), &TServiceRecord::CaseSensitive);
    CheckBox410 = AddBool(QStringLiteral("CheckBox410"), QStringLiteral("Preserve case"), &TServiceRecord::PreserveCase);
    CheckBox411 = AddBool(QStringLiteral("CheckBox411"), QStringLiteral("Short preserve case"),
                          &TServiceRecord::ShortPreserveCase);
    auto* caseGrid = CheckColumns(caseMapping, {CheckBox408, CheckBox409, CheckBox410, CheckBox411}, 2);
    auto* caseRow = new QHBoxLayout;
    auto* caseLabel = new QLabel(QStringLiteral("Default case"));
    caseLabel->setBuddy(ComboBox401);
    caseRow->addWidget(caseLabel);
    caseRow->addSpacing(6);
    caseRow->addWidget(ComboBox401);
    caseRow->addStretch();
    caseGrid->addLayout(caseRow, 0, 2, 1, 1);

    auto* sharing = MakeGroup(QStringLiteral("File Sharing"), page);
    CheckBox412 = AddBool(QStringLiteral("CheckBox412"), QStringLiteral("Locking"), &TServiceRecord::Locking);
    CheckBox413 = AddBool(QStringLiteral("CheckBox413"), QStringLiteral("Strict locking"), &TServiceRecord::StrictLocking);
    CheckBox414 = AddBool(QStringLiteral("CheckBox414"), QStringLiteral("Share modes"), &TServiceRecord::ShareModes);
    CheckColumns(sharing, {CheckBox412, CheckBox413, CheckBox414}, 1);

    auto* restrictions = MakeGroup(QStringLiteral("Restrictions"), page);
    CheckBox415 = AddBool(QStringLiteral("CheckBox415"), QStringLiteral("Revalidate"), &TServiceRecord::Revalidate);
    CheckBox416 = AddBool(QStringLiteral("CheckBox416"), QStringLiteral("Set directory"),
                          &TServiceRecord::NoSetDirectory, true);
    CheckColumns(restrictions, {CheckBox415, CheckBox416}, 1);

    auto* tuning = MakeGroup(QStringLiteral("Tuning / Other"), page);
    CheckBox417 = AddBool(QStringLiteral("CheckBox417"), QStringLiteral("Sync always"), &TServiceRecord::SyncAlways);
    CheckBox418 = AddBool(QStringLiteral("CheckBox418"), QStringLiteral("Fake oplocks"), &TServiceRecord::FakeOplocks);
    CheckBox419 = AddBool(QStringLiteral("CheckBox419"), QStringLiteral("Status"), &TServiceRecord::Status);
    CheckColumns(tuning, {CheckBox417, CheckBox418, CheckBox419}, 1);

    auto* layout = new QGridLayout(page);
    layout->addWidget(mapping, 0, 0, 1, 3);
    layout->addWidget(caseMapping, 1, 0, 1, 3);
    layout->addWidget(sharing, 2, 0);
    layout->addWidget(restrictions, 2, 1);
    layout->addWidget(tuning, 2, 2);
    layout->setRowStretch(3, 1);
}

void SectionEditorDialog::Edit1Change(const QString& text) {
    setWindowTitle(QStringLiteral("Sections Configuration - [") + text + QStringLiteral("]"));
}

void SectionEditorDialog::SetManglingCode(unsigned char code) {
    const bool changed = code != manglingCode_;
    manglingCode_ = code;
    QString caption = AnsiCharText(code);
    if (caption == QStringLiteral("&")) caption = QStringLiteral("&&");  // not an access key
    SpeedButton309->setText(caption);
    if (changed && AllParameters) ShowFieldInTable(manglingRow_);
}

void SectionEditorDialog::ShowService(const TServiceRecord& service) {
    const QScopedValueRollback filling(syncing_, true);
    loaded_ = service;
    ComboBox301->clear();
    ComboBox301->addItem(NoCopySource);
    ComboBox301->setCurrentIndex(0);
    filledCopy_ = 0;

    for (auto& binding : texts_) {
        binding.edit->setText(Shown(service.*binding.field));
        binding.edit->setCursorPosition(0);
        binding.filled = binding.edit->text();
    }
    for (const auto& binding : bools_) {
        binding.box->setChecked(binding.inverted ? !(service.*binding.field) : service.*binding.field);
        MarkRefusedValue(binding.box, vellicor::RefusedTextOf(binding.field));
    }
    for (auto& binding : numbers_) {
        binding.spin->setValue(service.*binding.field);
        binding.filled = binding.spin->text();
        MarkRefusedValue(binding.spin, vellicor::RefusedTextOf(binding.field));
    }

    // The mask's octal digits are held as a decimal number (0744 as 744); the lists show the last three.
    const int mask = service.CreateMask;
    QComboBox* lists[] = {ComboBox1, ComboBox2, ComboBox3};
    const int digits[] = {mask / 100 % 10, mask / 10 % 10, mask % 10};
    for (int i = 0; i < 3; ++i) {
        lists[i]->setCurrentIndex(MaskIndex(digits[i]));
        filledMask_[i] = lists[i]->currentIndex();
    }

    ComboBox401->setCurrentIndex(service.DefaultCase == 0 || service.DefaultCase == 1 ? service.DefaultCase : -1);
    filledCase_ = ComboBox401->currentIndex();

    SetManglingCode(static_cast<unsigned char>(service.ManglingChar));
    MarkFieldsSambaIgnores();
}

namespace {

// "4.17" of "4.17.12-Debian": the version as the user names it.
QString MajorMinor(const std::string& version) {
    const QStringList parts = QString::fromStdString(version).split('.');
    if (parts.size() < 2) return QString::fromStdString(version);
    QString minor;
    for (const QChar c : parts[1]) {
        if (!c.isDigit()) break;
        minor += c;
    }
    return parts[0] + '.' + (minor.isEmpty() ? parts[1] : minor);
}

// Whether the installed Samba knows a name of the group that starts at the row; with no Samba
// installed every field counts as known.
bool SambaKnowsGroup(std::size_t parmRow) {
    if (vellicor::InstalledParameters().Empty()) return true;
    const vellicor::TRowGroup group = vellicor::GroupOf(parmRow);
    for (std::size_t row = group.First; row < group.End; ++row)
        if (vellicor::SambaParameterOf(vellicor::ParmTable[row])) return true;
    return false;
}

// A control of a parameter Samba ignores shows the file's value, disabled, with a note saying why;
// another is enabled, and loses the note should it have had one.
void MarkIgnored(QWidget* control, bool ignored, const QString& note) {
    if (!control) return;
    control->setEnabled(!ignored);
    if (ignored) {
        control->setToolTip(note);
        control->setProperty("ignoredBySamba", true);
    } else if (control->property("ignoredBySamba").toBool()) {
        control->setProperty("ignoredBySamba", false);
        if (!control->property("refusedValue").toBool()) control->setToolTip(QString());
    }
}

} // namespace

void SectionEditorDialog::MarkFieldsSambaIgnores() {
    const QString note = QStringLiteral("not known to Samba %1; Samba ignores it")
                             .arg(MajorMinor(vellicor::InstalledParameters().Version()));
    for (const auto& binding : texts_) {
        const bool ignored = binding.parmRow && !SambaKnowsGroup(binding.parmRow);
        MarkIgnored(binding.edit, ignored, note);
        for (const auto& [edit, button] : fieldButtons_)
            if (edit == binding.edit) MarkIgnored(button, ignored, note);
    }
    for (const auto& binding : bools_) MarkIgnored(binding.box, binding.parmRow && !SambaKnowsGroup(binding.parmRow), note);
    for (const auto& binding : numbers_)
        MarkIgnored(binding.spin, binding.parmRow && !SambaKnowsGroup(binding.parmRow), note);
    for (const auto& binding : others_)
        MarkIgnored(binding.control, binding.parmRow && !SambaKnowsGroup(binding.parmRow), note);
}

void SectionEditorDialog::AddCopySource(const std::string& name) {
    ComboBox301->addItem(QString::fromLocal8Bit(name), QByteArray::fromStdString(name));
    if (loaded_.Copy && vellicor::SameText(name, *loaded_.Copy)) {
        ComboBox301->setCurrentIndex(ComboBox301->count() - 1);
        filledCopy_ = ComboBox301->currentIndex();
    }
}

void SectionEditorDialog::StoreService(TServiceRecord& service) const {
    for (const auto& binding : texts_) {
        const QString text = binding.edit->text();
        service.*binding.field =
            text == binding.filled || !binding.edit->isEnabled() ? loaded_.*binding.field : Text(Typed(text));
    }
    for (const auto& binding : bools_) {
        const bool checked = binding.box->isChecked();
        // A parameter Samba ignores keeps what the file gives it: the editor never writes one.
        service.*binding.field = !binding.box->isEnabled() ? loaded_.*binding.field
                                 : binding.inverted        ? !checked
                                                           : checked;
    }
    for (const auto& binding : numbers_) {
        const QString text = binding.spin->text();
        int32_t value = 0;
        service.*binding.field = text != binding.filled && vellicor::TryReadInteger(Typed(binding.spin->cleanText()), value)
                                     ? value
                                     : loaded_.*binding.field;
    }

    const int indexes[] = {ComboBox1->currentIndex(), ComboBox2->currentIndex(), ComboBox3->currentIndex()};
    if (indexes[0] == filledMask_[0] && indexes[1] == filledMask_[1] && indexes[2] == filledMask_[2]) {
        service.CreateMask = loaded_.CreateMask;
    } else {
        // A list the user did not touch keeps the file's digit, and a leading digit no list shows stays.
        const int loaded = loaded_.CreateMask;
        const int loadedDigits[] = {loaded / 100 % 10, loaded / 10 % 10, loaded % 10};
        int masked = loaded / 1000 * 1000;
        const int weights[] = {100, 10, 1};
        for (int i = 0; i < 3; ++i) {
            const int digit = indexes[i] == filledMask_[i] ? loadedDigits[i] : std::max(indexes[i], 0);
            masked += weights[i] * digit;
        }
        service.CreateMask = masked;
    }

    const int caseIndex = ComboBox401->currentIndex();
    service.DefaultCase = caseIndex == filledCase_ || caseIndex < 0 ? loaded_.DefaultCase : caseIndex;

    service.ManglingChar = static_cast<char>(manglingCode_);

    const int copyIndex = ComboBox301->currentIndex();
    service.Copy = copyIndex == filledCopy_ || copyIndex <= 0
                       ? loaded_.Copy
                       : Text(ComboBox301->itemData(copyIndex).toByteArray().toStdString());
}

QLineEdit* SectionEditorDialog::CommandField(int tag) const {
    switch (tag) {
        case 101: return Edit103;
        case 102: return Edit104;
        case 103: return Edit105;
        case 104: return Edit106;
        case 105: return Edit107;
        case 301: return Edit301;
        case 302: return Edit302;
        case 303: return Edit303;
        case 304: return Edit304;
        case 305: return Edit305;
        case 306: return Edit306;
        case 307: return Edit307;
        default: return nullptr;
    }
}

void SectionEditorDialog::CommandBtnClick(QObject* sender) {
    QLineEdit* field = sender ? CommandField(sender->property("Tag").toInt()) : nullptr;
    if (field && CommandComposer) CommandComposer->ComposeCommandInto(field);
}

void SectionEditorDialog::PathBtnClick() { SorryBox(NotImplemented); }
void SectionEditorDialog::UsersBtnClick() { SorryBox(NotImplemented); }
void SectionEditorDialog::HostsBtnClick() { SorryBox(NoComposer); }
void SectionEditorDialog::MangledMapClick() { SorryBox(NoComposer); }

void SectionEditorDialog::MagicCharClick() {
    ManglingCharDialog picker(this);
    if (picker.exec() == vellicor::mrOk) SetManglingCode(picker.CurrentCode());
}
