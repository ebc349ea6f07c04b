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

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    const QStringList captions = {QStringLiteral("Basics"), QStringLiteral("Printers"),
                                  QStringLiteral("Users / Restrictions"), QStringLiteral("Commands / Misc"),
                                  QStringLiteral("Toggles")};
    const char* const pageNames[] = {"basicsPage", "printersPage", "usersPage", "commandsPage", "togglesPage"};
    QWidget* pages[5];
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QString::fromLatin1(pageNames[i]));
    }
    BuildBasicsTab(pages[0]);
    BuildPrintersTab(pages[1]);
    BuildUsersTab(pages[2]);
    BuildCommandsTab(pages[3]);
    BuildTogglesTab(pages[4]);
    for (int i = 0; i < 5; ++i) tabs->addTab(ScrollingPage(pages[i]), captions[i]);  // a small screen scrolls
    BuildAllParametersTab();

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("buttonPanel"));
    okButton = new QPushButton(bottom);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    abortButton = new QPushButton(bottom);
    abortButton->setObjectName(QStringLiteral("abortButton"));
    connect(okButton, &QPushButton::clicked, this, [this] { done(vellicor::mrOk); });
    connect(abortButton, &QPushButton::clicked, this, [this] { done(vellicor::mrCancel); });
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(abortButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addWidget(bottom);

    connect(serviceNameEdit, &QLineEdit::textChanged, this, &SectionEditorDialog::ShowNameInTitle);
    GuardSingleLineEdits(this);
    resize(636, 421);
    FormCreate();
}

void SectionEditorDialog::FormCreate() {
    okButton->setText(vellicor::LoadStr(10100));
    abortButton->setText(vellicor::LoadStr(10101));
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

void SectionEditorDialog::AddButtonedFields(std::span<const ButtonedField> rows,
                                            const std::function<void(int, const ButtonedField&)>& place) {
    for (int i = 0; i < int(rows.size()); ++i) {
        const ButtonedField& row = rows[i];
        *row.edit = AddText(QString::fromLatin1(row.name), row.field);
        *row.button = MakeButton(QString::fromLatin1(row.buttonName));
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
    connect(button, &QToolButton::clicked, this, [this, button] { ComposeCommandClick(button); });
    edit->installEventFilter(this);
}

bool SectionEditorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched->property("Tag").isValid()) {
            ComposeCommandClick(watched);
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
    serviceNameEdit = AddText(QStringLiteral("serviceName"), &TServiceRecord::Name);
    pathEdit = AddText(QStringLiteral("path"), &TServiceRecord::Path);
    commentEdit = AddText(QStringLiteral("comment"), &TServiceRecord::Comment);
    usernameEdit = AddText(QStringLiteral("username"), &TServiceRecord::Username);
    choosePathButton = MakeButton(QStringLiteral("choosePathButton"));
    chooseUsernameButton = MakeButton(QStringLiteral("chooseUsernameButton"));
    WireButton(choosePathButton, pathEdit, &SectionEditorDialog::ChoosePathClick);
    WireButton(chooseUsernameButton, usernameEdit, &SectionEditorDialog::ChooseUsersClick);
    fields.Add(QStringLiteral("Service name"), serviceNameEdit);
    fields.Add(QStringLiteral("Path"), pathEdit, choosePathButton);
    fields.Add(QStringLiteral("Comment"), commentEdit);
    fields.Add(QStringLiteral("Username"), usernameEdit, chooseUsernameButton);

    createMaskUserList = MakeList(QStringLiteral("createMaskUser"), MaskItems);
    createMaskGroupList = MakeList(QStringLiteral("createMaskGroup"), MaskItems);
    createMaskAllList = MakeList(QStringLiteral("createMaskAll"), MaskItems);
    auto* mask = new QWidget;
    auto* maskGrid = new QGridLayout(mask);
    maskGrid->setContentsMargins(0, 0, 0, 0);
    const QStringList columns = {QStringLiteral("User"), QStringLiteral("Group"), QStringLiteral("All")};
    QComboBox* lists[] = {createMaskUserList, createMaskGroupList, createMaskAllList};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(columns[i]);
        label->setBuddy(lists[i]);
        maskGrid->addWidget(label, 0, i);
        maskGrid->addWidget(lists[i], 1, i);
        lists[i]->setMinimumContentsLength(6);
    }
    maskGrid->setColumnStretch(3, 1);
    auto* maskLabel = new QLabel(QStringLiteral("Create Mask"));
    maskLabel->setBuddy(createMaskUserList);
    fields.grid->addWidget(maskLabel, fields.row, 0, Qt::AlignBottom);
    fields.grid->addWidget(mask, fields.row++, 1, 1, 2);
    fields.Finish();

    auto* policy = MakeGroup(QStringLiteral("Path Right Policy"), page);
    guestOnlyBox = AddBool(QStringLiteral("guestOnly"), QStringLiteral("Guest only"), &TServiceRecord::GuestOnly);
    onlyUserBox = AddBool(QStringLiteral("onlyUser"), QStringLiteral("Only user"), &TServiceRecord::OnlyUser);
    guestOkBox = AddBool(QStringLiteral("guestOk"), QStringLiteral("Guest ok"), &TServiceRecord::GuestOk);
    readOnlyBox = AddBool(QStringLiteral("readOnly"), QStringLiteral("Read only"), &TServiceRecord::ReadOnly);
    availableBox = AddBool(QStringLiteral("available"), QStringLiteral("Available"), &TServiceRecord::Available);
    browseableBox = AddBool(QStringLiteral("browseable"), QStringLiteral("Browseable"), &TServiceRecord::Browseable);
    CheckColumns(policy, {guestOnlyBox, onlyUserBox, guestOkBox, readOnlyBox, availableBox, browseableBox}, 3);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(service);
    layout->addWidget(policy);
    layout->addStretch();
}

void SectionEditorDialog::BuildPrintersTab(QWidget* page) {
    auto* specs = MakeGroup(QStringLiteral("Print Specs"), page);
    FieldGrid fields(specs);
    printerEdit = AddText(QStringLiteral("printer"), &TServiceRecord::Printer);
    printerDriverEdit = AddText(QStringLiteral("printerDriver"), &TServiceRecord::PrinterDriver);
    fields.Add(QStringLiteral("Printer name"), printerEdit);
    fields.Add(QStringLiteral("Printer driver"), printerDriverEdit);
    const ButtonedField commands[] = {
        {&printCommandEdit, "printCommand", &composePrintCommandButton, "composePrintCommandButton", "Print command", &TServiceRecord::PrintCommand},
        {&lppauseCommandEdit, "lppauseCommand", &composeLppauseCommandButton, "composeLppauseCommandButton", "Lppause command", &TServiceRecord::LppauseCommand},
        {&lpqCommandEdit, "lpqCommand", &composeLpqCommandButton, "composeLpqCommandButton", "Lpq command", &TServiceRecord::LpqCommand},
        {&lpresumeCommandEdit, "lpresumeCommand", &composeLpresumeCommandButton, "composeLpresumeCommandButton", "Lpresume command", &TServiceRecord::LpresumeCommand},
        {&lprmCommandEdit, "lprmCommand", &composeLprmCommandButton, "composeLprmCommandButton", "Lprm command", &TServiceRecord::LprmCommand},
    };
    AddButtonedFields(commands, [&](int i, const ButtonedField& row) {
        WireCommand(*row.button, *row.edit, 101 + i);
        fields.Add(QString::fromLatin1(row.caption), *row.edit, *row.button);
    });
    fields.Finish();

    auto* options = MakeGroup(QStringLiteral("Print Options"), page);
    FieldGrid optionFields(options);
    minPrintSpaceSpin = AddNumber(QStringLiteral("minPrintSpace"), 1000000000, &TServiceRecord::MinPrintSpace);
    printOkBox = AddBool(QStringLiteral("printOk"), QStringLiteral("Print ok"), &TServiceRecord::PrintOk);
    postscriptBox = AddBool(QStringLiteral("postscript"), QStringLiteral("Postscript"), &TServiceRecord::Postscript);
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(minPrintSpaceSpin);
    optionRow->addSpacing(32);
    optionRow->addWidget(printOkBox);
    optionRow->addSpacing(32);
    optionRow->addWidget(postscriptBox);
    optionRow->addStretch();
    auto* spaceLabel = new QLabel(QStringLiteral("Min print space"));
    spaceLabel->setBuddy(minPrintSpaceSpin);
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
    hostsAllowEdit = AddText(QStringLiteral("hostsAllow"), &TServiceRecord::HostsAllow);
    hostsDenyEdit = AddText(QStringLiteral("hostsDeny"), &TServiceRecord::HostsDeny);
    composeHostsAllowButton = MakeButton(QStringLiteral("composeHostsAllowButton"));
    composeHostsDenyButton = MakeButton(QStringLiteral("composeHostsDenyButton"));
    WireButton(composeHostsAllowButton, hostsAllowEdit, &SectionEditorDialog::ComposeHostsClick);
    WireButton(composeHostsDenyButton, hostsDenyEdit, &SectionEditorDialog::ComposeHostsClick);
    hostFields.Add(QStringLiteral("Allow Hosts"), hostsAllowEdit, composeHostsAllowButton);
    hostFields.Add(QStringLiteral("Deny Hosts"), hostsDenyEdit, composeHostsDenyButton);

    auto* users = MakeGroup(QStringLiteral("Users Access Rights"), page);
    FieldGrid userFields(users);
    const ButtonedField lists[] = {
        {&readListEdit, "readList", &chooseReadListButton, "chooseReadListButton", "Read list", &TServiceRecord::ReadList},
        {&writeListEdit, "writeList", &chooseWriteListButton, "chooseWriteListButton", "Write list", &TServiceRecord::WriteList},
        {&invalidUsersEdit, "invalidUsers", &chooseInvalidUsersButton, "chooseInvalidUsersButton", "Invalid user", &TServiceRecord::InvalidUsers},
        {&validUsersEdit, "validUsers", &chooseValidUsersButton, "chooseValidUsersButton", "Valid users", &TServiceRecord::ValidUsers},
        {&adminUsersEdit, "adminUsers", &chooseAdminUsersButton, "chooseAdminUsersButton", "Admin users", &TServiceRecord::AdminUsers},
        {&guestAccountEdit, "guestAccount", &chooseGuestAccountButton, "chooseGuestAccountButton", "Guest account", &TServiceRecord::GuestAccount},
        {&forceUserEdit, "forceUser", &chooseForceUserButton, "chooseForceUserButton", "Force user", &TServiceRecord::ForceUser},
        {&forceGroupEdit, "forceGroup", &chooseForceGroupButton, "chooseForceGroupButton", "Force group", &TServiceRecord::ForceGroup},
        {&dontDescendEdit, "dontDescend", &chooseDontDescendButton, "chooseDontDescendButton", "Don't descend", &TServiceRecord::DontDescend},
    };
    // The last row, "Don't descend", names paths rather than users.
    AddButtonedFields(lists, [&](int i, const ButtonedField& row) {
        WireButton(*row.button, *row.edit,
                   i == 8 ? &SectionEditorDialog::ChoosePathClick : &SectionEditorDialog::ChooseUsersClick);
        userFields.Add(QString::fromLatin1(row.caption), *row.edit, *row.button);
    });
    maxConnectionsSpin = AddNumber(QStringLiteral("maxConnections"), 32000, &TServiceRecord::MaxConnections);
    if (auto* line = maxConnectionsSpin->findChild<QLineEdit*>()) line->setMaxLength(5);
    auto* spinRow = new QHBoxLayout;
    spinRow->addWidget(maxConnectionsSpin);
    spinRow->addStretch();
    auto* spinLabel = new QLabel(QStringLiteral("Max connects"));
    spinLabel->setBuddy(maxConnectionsSpin);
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
        {&preexecEdit, "preexec", &composePreexecButton, "composePreexecButton", "Preexec", &TServiceRecord::Exec},
        {&postexecEdit, "postexec", &composePostexecButton, "composePostexecButton", "Postexec", &TServiceRecord::Postexec},
        {&rootPreexecEdit, "rootPreexec", &composeRootPreexecButton, "composeRootPreexecButton", "Root preexec", &TServiceRecord::RootPreexec},
        {&rootPostexecEdit, "rootPostexec", &composeRootPostexecButton, "composeRootPostexecButton", "Root postexec", &TServiceRecord::RootPostexec},
        {&includeEdit, "include", &composeIncludeButton, "composeIncludeButton", "Include", &TServiceRecord::Include},
        {&magicScriptEdit, "magicScript", &composeMagicScriptButton, "composeMagicScriptButton", "Magic script", &TServiceRecord::MagicScript},
        {&magicOutputEdit, "magicOutput", &composeMagicOutputButton, "composeMagicOutputButton", "Magic output", &TServiceRecord::MagicOutput},
    };
    // The first four are the login and logout commands; the rest stand in the boxes below.
    AddButtonedFields(commands, [&](int i, const ButtonedField& row) {
        WireCommand(*row.button, *row.edit, 301 + i);
        if (i < 4) loginFields.Add(QString::fromLatin1(row.caption), *row.edit, *row.button);
    });

    auto* includes = MakeGroup(QStringLiteral("Includes"), page);
    FieldGrid includeFields(includes);
    includeFields.Add(QStringLiteral("Include"), includeEdit, composeIncludeButton);
    copyList = MakeList(QStringLiteral("copy"), {NoCopySource});
    copyList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    copyList->setMinimumContentsLength(20);
    includeFields.Add(QStringLiteral("Copy from"), copyList);

    auto* misc = MakeGroup(QStringLiteral("Misc"), page);
    FieldGrid miscFields(misc);
    miscFields.Add(QStringLiteral("Magic script"), magicScriptEdit, composeMagicScriptButton);
    miscFields.Add(QStringLiteral("Magic output"), magicOutputEdit, composeMagicOutputButton);
    mangledMapEdit = AddText(QStringLiteral("mangledMap"), &TServiceRecord::MangledMap);
    composeMangledMapButton = MakeButton(QStringLiteral("composeMangledMapButton"));
    WireButton(composeMangledMapButton, mangledMapEdit, &SectionEditorDialog::ComposeMangledMapClick);
    miscFields.Add(QStringLiteral("Mangled map"), mangledMapEdit, composeMangledMapButton);
    volumeEdit = AddText(QStringLiteral("volume"), &TServiceRecord::Volume);
    miscFields.Add(QStringLiteral("Volume Name"), volumeEdit);

    manglingCharButton = new QToolButton;
    manglingCharButton->setObjectName(QStringLiteral("manglingChar"));
    QFont bold = manglingCharButton->font();
    bold.setBold(true);
    manglingCharButton->setFont(bold);
    manglingCharButton->setMinimumWidth(28);
    connect(manglingCharButton, &QToolButton::clicked, this, &SectionEditorDialog::PickManglingCharClick);
    mangledNamesBox = AddBool(QStringLiteral("mangledNames"), QStringLiteral("Mangled names"),
                          &TServiceRecord::MangledNames);
    auto* charRow = new QHBoxLayout;
    charRow->addWidget(manglingCharButton);
    charRow->addSpacing(24);
    charRow->addWidget(mangledNamesBox);
    charRow->addStretch();
    auto* charLabel = new QLabel(QStringLiteral("Mangling char"));
    charLabel->setBuddy(manglingCharButton);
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
    mapArchiveBox = AddBool(QStringLiteral("mapArchive"), QStringLiteral("Map archive"), &TServiceRecord::MapArchive);
    mapHiddenBox = AddBool(QStringLiteral("mapHidden"), QStringLiteral("Map hidden"), &TServiceRecord::MapHidden);
    mapSystemBox = AddBool(QStringLiteral("mapSystem"), QStringLiteral("Map system"), &TServiceRecord::MapSystem);
    alternatePermissionsBox = AddBool(QStringLiteral("alternatePermissions"), QStringLiteral("Alternate permissions"),
                          &TServiceRecord::AlternatePermissions);
    hideDotFilesBox = AddBool(QStringLiteral("hideDotFiles"), QStringLiteral("Hide dot files"), &TServiceRecord::HideDotFiles);
    wideLinksBox = AddBool(QStringLiteral("wideLinks"), QStringLiteral("Wide links"), &TServiceRecord::WideLinks);
    deleteReadonlyBox = AddBool(QStringLiteral("deleteReadonly"), QStringLiteral("Delete read only"),
                          &TServiceRecord::DeleteReadonly);
    CheckColumns(mapping, {mapArchiveBox, mapHiddenBox, mapSystemBox, alternatePermissionsBox, hideDotFilesBox, wideLinksBox,
                           deleteReadonlyBox}, 3);

    auto* caseMapping = MakeGroup(QStringLiteral("Case Mapping"), page);
    defaultCaseList = MakeList(QStringLiteral("defaultCase"),
                           {QStringLiteral("lower case"), QStringLiteral("UPPER CASE")});
    mangleCaseBox = AddBool(QStringLiteral("mangleCase"), QStringLiteral("Mangle case"), &TServiceRecord::MangleCase);
    caseSensitiveBox = AddBool(QStringLiteral("caseSensitive"), QStringLiteral("Case sensitive"), &TServiceRecord::CaseSensitive);
    preserveCaseBox = AddBool(QStringLiteral("preserveCase"), QStringLiteral("Preserve case"), &TServiceRecord::PreserveCase);
    shortPreserveCaseBox = AddBool(QStringLiteral("shortPreserveCase"), QStringLiteral("Short preserve case"),
                          &TServiceRecord::ShortPreserveCase);
    auto* caseGrid = CheckColumns(caseMapping, {mangleCaseBox, caseSensitiveBox, preserveCaseBox, shortPreserveCaseBox}, 2);
    auto* caseRow = new QHBoxLayout;
    auto* caseLabel = new QLabel(QStringLiteral("Default case"));
    caseLabel->setBuddy(defaultCaseList);
    caseRow->addWidget(caseLabel);
    caseRow->addSpacing(6);
    caseRow->addWidget(defaultCaseList);
    caseRow->addStretch();
    caseGrid->addLayout(caseRow, 0, 2, 1, 1);

    auto* sharing = MakeGroup(QStringLiteral("File Sharing"), page);
    lockingBox = AddBool(QStringLiteral("locking"), QStringLiteral("Locking"), &TServiceRecord::Locking);
    strictLockingBox = AddBool(QStringLiteral("strictLocking"), QStringLiteral("Strict locking"), &TServiceRecord::StrictLocking);
    shareModesBox = AddBool(QStringLiteral("shareModes"), QStringLiteral("Share modes"), &TServiceRecord::ShareModes);
    CheckColumns(sharing, {lockingBox, strictLockingBox, shareModesBox}, 1);

    auto* restrictions = MakeGroup(QStringLiteral("Restrictions"), page);
    revalidateBox = AddBool(QStringLiteral("revalidate"), QStringLiteral("Revalidate"), &TServiceRecord::Revalidate);
    setDirectoryBox = AddBool(QStringLiteral("setDirectory"), QStringLiteral("Set directory"),
                          &TServiceRecord::NoSetDirectory, true);
    CheckColumns(restrictions, {revalidateBox, setDirectoryBox}, 1);

    auto* tuning = MakeGroup(QStringLiteral("Tuning / Other"), page);
    syncAlwaysBox = AddBool(QStringLiteral("syncAlways"), QStringLiteral("Sync always"), &TServiceRecord::SyncAlways);
    fakeOplocksBox = AddBool(QStringLiteral("fakeOplocks"), QStringLiteral("Fake oplocks"), &TServiceRecord::FakeOplocks);
    statusBox = AddBool(QStringLiteral("status"), QStringLiteral("Status"), &TServiceRecord::Status);
    CheckColumns(tuning, {syncAlwaysBox, fakeOplocksBox, statusBox}, 1);

    auto* layout = new QGridLayout(page);
    layout->addWidget(mapping, 0, 0, 1, 3);
    layout->addWidget(caseMapping, 1, 0, 1, 3);
    layout->addWidget(sharing, 2, 0);
    layout->addWidget(restrictions, 2, 1);
    layout->addWidget(tuning, 2, 2);
    layout->setRowStretch(3, 1);
}

void SectionEditorDialog::ShowNameInTitle(const QString& text) {
    setWindowTitle(QStringLiteral("Sections Configuration - [") + text + QStringLiteral("]"));
}

void SectionEditorDialog::SetManglingCode(unsigned char code) {
    const bool changed = code != manglingCode_;
    manglingCode_ = code;
    QString caption = AnsiCharText(code);
    if (caption == QStringLiteral("&")) caption = QStringLiteral("&&");  // not an access key
    manglingCharButton->setText(caption);
    if (changed && allParametersView) ShowFieldInTable(manglingRow_);
}

void SectionEditorDialog::ShowService(const TServiceRecord& service) {
    const QScopedValueRollback filling(syncing_, true);
    loaded_ = service;
    copyList->clear();
    copyList->addItem(NoCopySource);
    copyList->setCurrentIndex(0);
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
    QComboBox* lists[] = {createMaskUserList, createMaskGroupList, createMaskAllList};
    const int digits[] = {mask / 100 % 10, mask / 10 % 10, mask % 10};
    for (int i = 0; i < 3; ++i) {
        lists[i]->setCurrentIndex(MaskIndex(digits[i]));
        filledMask_[i] = lists[i]->currentIndex();
    }

    defaultCaseList->setCurrentIndex(service.DefaultCase == 0 || service.DefaultCase == 1 ? service.DefaultCase : -1);
    filledCase_ = defaultCaseList->currentIndex();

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
    copyList->addItem(QString::fromLocal8Bit(name), QByteArray::fromStdString(name));
    if (loaded_.Copy && vellicor::SameText(name, *loaded_.Copy)) {
        copyList->setCurrentIndex(copyList->count() - 1);
        filledCopy_ = copyList->currentIndex();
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

    const int indexes[] = {createMaskUserList->currentIndex(), createMaskGroupList->currentIndex(), createMaskAllList->currentIndex()};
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

    const int caseIndex = defaultCaseList->currentIndex();
    service.DefaultCase = caseIndex == filledCase_ || caseIndex < 0 ? loaded_.DefaultCase : caseIndex;

    service.ManglingChar = static_cast<char>(manglingCode_);

    const int copyIndex = copyList->currentIndex();
    service.Copy = copyIndex == filledCopy_ || copyIndex <= 0
                       ? loaded_.Copy
                       : Text(copyList->itemData(copyIndex).toByteArray().toStdString());
}

QLineEdit* SectionEditorDialog::CommandField(int tag) const {
    switch (tag) {
        case 101: return printCommandEdit;
        case 102: return lppauseCommandEdit;
        case 103: return lpqCommandEdit;
        case 104: return lpresumeCommandEdit;
        case 105: return lprmCommandEdit;
        case 301: return preexecEdit;
        case 302: return postexecEdit;
        case 303: return rootPreexecEdit;
        case 304: return rootPostexecEdit;
        case 305: return includeEdit;
        case 306: return magicScriptEdit;
        case 307: return magicOutputEdit;
        default: return nullptr;
    }
}

void SectionEditorDialog::ComposeCommandClick(QObject* sender) {
    QLineEdit* field = sender ? CommandField(sender->property("Tag").toInt()) : nullptr;
    if (field && CommandComposer) CommandComposer->ComposeCommandInto(field);
}

void SectionEditorDialog::ChoosePathClick() { SorryBox(NotImplemented); }
void SectionEditorDialog::ChooseUsersClick() { SorryBox(NotImplemented); }
void SectionEditorDialog::ComposeHostsClick() { SorryBox(NoComposer); }
void SectionEditorDialog::ComposeMangledMapClick() { SorryBox(NoComposer); }

void SectionEditorDialog::PickManglingCharClick() {
    ManglingCharDialog picker(this);
    if (picker.exec() == vellicor::mrOk) SetManglingCode(picker.CurrentCode());
}
