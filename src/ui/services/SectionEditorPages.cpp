// The section editor's five tabs of fields: each control made, bound to its field of the record,
// wired to the button beside it and laid out in its group box.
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
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

using vellicor::Text;
using vellicor::ServiceSettings;

namespace {

// The position of an entry is the octal permission digit it stands for: x adds 1, w adds 2 and r
// adds 4, so "rx" stands at 5 and "rwx" at 7. Sorting or regrouping the entries would break that
// match.
const QStringList MaskItems = {QStringLiteral("(none)"), QStringLiteral("x"),  QStringLiteral("w"),
                               QStringLiteral("wx"),     QStringLiteral("r"),  QStringLiteral("rx"),
                               QStringLiteral("rw"),     QStringLiteral("rwx")};

// A grid for one group box: label, field and an optional button per row.
struct FieldGrid {
    QGridLayout* grid;
    // The next free row. Code that puts something straight into the grid has to advance it itself
    // before a later Add or Finish, or the two would share a row.
    int row = 0;

    // A layout built with the box as its parent becomes the box's layout, and widgets added to it
    // become children of the box. That is why the controls can be made without a parent. Column 1,
    // the field, takes the spare width, while captions and buttons keep their own.
    explicit FieldGrid(QGroupBox* box) : grid(new QGridLayout(box)) {
        grid->setColumnStretch(1, 1);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(4);
    }
    // Without a button, column 2 of the row stays empty, so the fields of all rows still end at
    // the same edge. The buddy link ties the caption to its control for keyboard mnemonics and
    // accessibility tools.
    void Add(const QString& caption, QWidget* field, QWidget* button = nullptr) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (button) grid->addWidget(button, row, 2);
        ++row;
    }
    void AddWide(QWidget* widget) { grid->addWidget(widget, row++, 0, 1, 3); }
    // Gives the spare height to the empty row below the last one, which keeps the fields packed at
    // the top. It has to come after the last row is added; called earlier, the stretch would fall
    // on a row that a later field then occupies.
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
    // Rounds up, so a last column that is not full still gets its place: 7 boxes in 3 columns give
    // (7 + 3 - 1) / 3 = 3 rows. The boxes run down a column before going on to the next, so those
    // 7 split into 3, 3 and 1. The column count must be above zero.
    const int rows = int(checks.size() + columns - 1) / columns;
    // The boxes sit right of their captions, so a column's boxes line up only when its check boxes are
    // equally wide: each takes the width of the column's widest.
    std::vector<int> widths(size_t(columns), 0);
    // The widths are gathered in a pass of their own because the widest box of a column is known
    // only once the whole column has been measured.
    for (size_t i = 0; i < checks.size(); ++i)
        widths[i / size_t(rows)] = std::max(widths[i / size_t(rows)], checks[i]->sizeHint().width());
    for (size_t i = 0; i < checks.size(); ++i) {
        checks[i]->setMinimumWidth(widths[i / size_t(rows)]);
        // The left alignment keeps a check box at its own width instead of letting it fill the
        // cell. Stretched, it would carry its mark to the far edge of the cell, away from the
        // caption. With 3 rows, box 4 goes to row 1, column 1.
        grid->addWidget(checks[i], int(i) % rows, int(i) / rows, Qt::AlignLeft);
    }
    // The stretch goes to the first row and the first column past the boxes, so spare room gathers
    // below and to the right. A caller may still put something into that extra column through the
    // returned grid.
    grid->setRowStretch(rows, 1);
    grid->setColumnStretch(columns, 1);
    return grid;
}
} // namespace

// The member pointer says which field of a record the edit stands for, so code that walks texts_
// can handle any ServiceSettings without naming its fields. The filled text starts empty and
// parmRow keeps its default of 0. The edit has no parent until a layout takes it in, so the caller
// has to place it.
QLineEdit* SectionEditorDialog::AddText(const QString& name, Text ServiceSettings::*field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    // QLineEdit stops at 32767 characters by default and would cut a longer value as it is filled
    // in.
    edit->setMaxLength(std::numeric_limits<int>::max());  // values have no length limit
    texts_.push_back({edit, field, {}});
    return edit;
}

// With inverted set, the box shows the opposite of its field, for fields that are worded as a
// negative. The flag is just recorded here; whoever moves values between box and record has to
// apply it in both directions.
QCheckBox* SectionEditorDialog::AddBool(const QString& name, const QString& caption,
                                 bool ServiceSettings::*field, bool inverted) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    box->setLayoutDirection(Qt::RightToLeft);  // caption on the left of the box
    bools_.push_back({box, field, inverted});
    return box;
}

QSpinBox* SectionEditorDialog::AddNumber(const QString& name, int maximum, int32_t ServiceSettings::*field) {
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    // QSpinBox pulls a value set outside its range to the nearest end, so a record's -1 would show
    // as 0. The binding's filled text lets a control left alone be told from an edited one, so
    // that such a value need not be lost.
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

// The rows hold addresses of the dialog's pointer members, so one table can both name the controls
// and receive them. The span and the callback are used during the call alone, which lets callers
// pass a local array and a lambda that captures locals by reference.
void SectionEditorDialog::AddButtonedFields(std::span<const ButtonedField> rows,
                                            const std::function<void(int, const ButtonedField&)>& place) {
    for (int i = 0; i < int(rows.size()); ++i) {
        const ButtonedField& row = rows[i];
        *row.edit = AddText(QString::fromLatin1(row.name), row.field);
        *row.button = MakeButton(QString::fromLatin1(row.buttonName));
        // This comes after both members are set, because the callbacks read the new controls
        // through *row.edit and *row.button, which are null until then.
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

// The handler takes no argument, and several fields share one, as the user lists share
// ChooseUsersClick. It is therefore not told which field it was started for; the pair kept in
// fieldButtons_ records which edit belongs to which button.
void SectionEditorDialog::WireButton(QToolButton* button, QLineEdit* edit, void (SectionEditorDialog::*handler)()) {
    const auto react = [this, handler] { (this->*handler)(); };
    connect(button, &QToolButton::clicked, this, react);
    fieldButtons_.push_back({edit, button});
    // QLineEdit has no signal for a double click, so the dialog watches the edit's events itself.
    // The filter and the entry in doubleClickHandlers_ belong together: without either one, the
    // double click would do nothing but select text.
    edit->installEventFilter(this);
    doubleClickHandlers_.push_back({edit, react});
}

// Unlike WireButton, this hands the edit on to the handler, so ComposeCommandClick knows its
// target whichever way it was started. The edit is captured as a plain pointer and has to live as
// long as the button's connection and the stored handler.
void SectionEditorDialog::WireCommand(QToolButton* button, QLineEdit* edit) {
    const auto compose = [this, edit] { ComposeCommandClick(edit); };
    connect(button, &QToolButton::clicked, this, compose);
    fieldButtons_.push_back({edit, button});
    edit->installEventFilter(this);
    doubleClickHandlers_.push_back({edit, compose});
}

bool SectionEditorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Finds the handler by comparing the watched object with each wired edit. The handler runs
        // from inside the vector, so it must not add to doubleClickHandlers_: growing the vector
        // could destroy the function while it is running.
        for (const auto& [edit, react] : doubleClickHandlers_) {
            if (edit == watched) {
                react();
                // Returning true ends the event here, so the edit does not also select the word
                // under the pointer. Other events, and double clicks on objects that are not in
                // the list, go on to QDialog.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SectionEditorDialog::BuildBasicsTab(QWidget* page) {
    auto* service = MakeGroup(QStringLiteral("Service Configuration"), page);
    FieldGrid fields(service);
    serviceNameEdit = AddText(QStringLiteral("serviceName"), &ServiceSettings::Name);
    pathEdit = AddText(QStringLiteral("path"), &ServiceSettings::Path);
    commentEdit = AddText(QStringLiteral("comment"), &ServiceSettings::Comment);
    usernameEdit = AddText(QStringLiteral("username"), &ServiceSettings::Username);
    choosePathButton = MakeButton(QStringLiteral("choosePathButton"));
    chooseUsernameButton = MakeButton(QStringLiteral("chooseUsernameButton"));
    WireButton(choosePathButton, pathEdit, &SectionEditorDialog::ChoosePathClick);
    WireButton(chooseUsernameButton, usernameEdit, &SectionEditorDialog::ChooseUsersClick);
    fields.Add(QStringLiteral("Service name"), serviceNameEdit);
    fields.Add(QStringLiteral("Path"), pathEdit, choosePathButton);
    fields.Add(QStringLiteral("Comment"), commentEdit);
    fields.Add(QStringLiteral("Username"), usernameEdit, chooseUsernameButton);

    // One list per permission digit, in the order user, group, all: a mask of 0744 reads as "rwx",
    // "r", "r". Three lists stand for one value, so they cannot go through the one-control
    // bindings that AddText and its siblings make.
    createMaskUserList = MakeList(QStringLiteral("createMaskUser"), MaskItems);
    createMaskGroupList = MakeList(QStringLiteral("createMaskGroup"), MaskItems);
    createMaskAllList = MakeList(QStringLiteral("createMaskAll"), MaskItems);
    // The three lists with their headings sit in a widget of their own, so that together they take
    // up a single row of the outer grid. The zero margins keep the first list in line with the
    // edits above it.
    auto* mask = new QWidget;
    auto* maskGrid = new QGridLayout(mask);
    maskGrid->setContentsMargins(0, 0, 0, 0);
    const QStringList columns = {QStringLiteral("User"), QStringLiteral("Group"), QStringLiteral("All")};
    // Runs parallel to the headings in columns: the loop pairs them by index, so both need the
    // same order and length.
    QComboBox* lists[] = {createMaskUserList, createMaskGroupList, createMaskAllList};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(columns[i]);
        label->setBuddy(lists[i]);
        maskGrid->addWidget(label, 0, i);
        maskGrid->addWidget(lists[i], 1, i);
        lists[i]->setMinimumContentsLength(6);
    }
    // The empty fourth column takes the spare width and keeps the lists together at the left.
    maskGrid->setColumnStretch(3, 1);
    auto* maskLabel = new QLabel(QStringLiteral("Create Mask"));
    maskLabel->setBuddy(createMaskUserList);
    // The bottom alignment puts the caption level with the lists rather than with the headings
    // above them.
    fields.grid->addWidget(maskLabel, fields.row, 0, Qt::AlignBottom);
    // Spans the field and button columns. The row advances here and not at the label, because both
    // belong in the same row: the four fields above fill rows 0 to 3, this is row 4, and Finish
    // then stretches row 5.
    fields.grid->addWidget(mask, fields.row++, 1, 1, 2);
    fields.Finish();

    auto* policy = MakeGroup(QStringLiteral("Path Right Policy"), page);
    guestOnlyBox = AddBool(QStringLiteral("guestOnly"), QStringLiteral("Guest only"), &ServiceSettings::GuestOnly);
    onlyUserBox = AddBool(QStringLiteral("onlyUser"), QStringLiteral("Only user"), &ServiceSettings::OnlyUser);
    guestOkBox = AddBool(QStringLiteral("guestOk"), QStringLiteral("Guest ok"), &ServiceSettings::GuestOk);
    readOnlyBox = AddBool(QStringLiteral("readOnly"), QStringLiteral("Read only"), &ServiceSettings::ReadOnly);
    availableBox = AddBool(QStringLiteral("available"), QStringLiteral("Available"), &ServiceSettings::Available);
    browseableBox = AddBool(QStringLiteral("browseable"), QStringLiteral("Browseable"), &ServiceSettings::Browseable);
    // Six boxes in three columns make two rows, filled downwards: "Guest only" stands above "Only
    // user", "Guest ok" above "Read only" and "Available" above "Browseable".
    CheckColumns(policy, {guestOnlyBox, onlyUserBox, guestOkBox, readOnlyBox, availableBox, browseableBox}, 3);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(service);
    layout->addWidget(policy);
    layout->addStretch();
}

void SectionEditorDialog::BuildPrintersTab(QWidget* page) {
    auto* specs = MakeGroup(QStringLiteral("Print Specs"), page);
    FieldGrid fields(specs);
    printerEdit = AddText(QStringLiteral("printer"), &ServiceSettings::Printer);
    printerDriverEdit = AddText(QStringLiteral("printerDriver"), &ServiceSettings::PrinterDriver);
    fields.Add(QStringLiteral("Printer name"), printerEdit);
    fields.Add(QStringLiteral("Printer driver"), printerDriverEdit);
    // The order of the rows is the order on screen. The first string of a row becomes the edit's
    // object name, by which the control is looked up, while the caption is free text for the
    // label.
    const ButtonedField commands[] = {
        {&printCommandEdit, "printCommand", &composePrintCommandButton, "composePrintCommandButton", "Print command", &ServiceSettings::PrintCommand},
        {&lppauseCommandEdit, "lppauseCommand", &composeLppauseCommandButton, "composeLppauseCommandButton", "Lppause command", &ServiceSettings::LppauseCommand},
        {&lpqCommandEdit, "lpqCommand", &composeLpqCommandButton, "composeLpqCommandButton", "Lpq command", &ServiceSettings::LpqCommand},
        {&lpresumeCommandEdit, "lpresumeCommand", &composeLpresumeCommandButton, "composeLpresumeCommandButton", "Lpresume command", &ServiceSettings::LpresumeCommand},
        {&lprmCommandEdit, "lprmCommand", &composeLprmCommandButton, "composeLprmCommandButton", "Lprm command", &ServiceSettings::LprmCommand},
    };
    AddButtonedFields(commands, [&](int, const ButtonedField& row) {
        WireCommand(*row.button, *row.edit);
        fields.Add(QString::fromLatin1(row.caption), *row.edit, *row.button);
    });
    fields.Finish();

    auto* options = MakeGroup(QStringLiteral("Print Options"), page);
    FieldGrid optionFields(options);
    minPrintSpaceSpin = AddNumber(QStringLiteral("minPrintSpace"), 1000000000, &ServiceSettings::MinPrintSpace);
    printOkBox = AddBool(QStringLiteral("printOk"), QStringLiteral("Print ok"), &ServiceSettings::PrintOk);
    postscriptBox = AddBool(QStringLiteral("postscript"), QStringLiteral("Postscript"), &ServiceSettings::Postscript);
    // The number and the two check boxes share one line, so they go into a row layout that fills
    // the field column as a unit.
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(minPrintSpaceSpin);
    optionRow->addSpacing(32);
    optionRow->addWidget(printOkBox);
    optionRow->addSpacing(32);
    optionRow->addWidget(postscriptBox);
    optionRow->addStretch();
    auto* spaceLabel = new QLabel(QStringLiteral("Min print space"));
    spaceLabel->setBuddy(minPrintSpaceSpin);
    // Placed by hand in row 0 without advancing optionFields.row, which is enough for a group of
    // one row. A further Add would land on this same row unless the counter is moved first.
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
    hostsAllowEdit = AddText(QStringLiteral("hostsAllow"), &ServiceSettings::HostsAllow);
    hostsDenyEdit = AddText(QStringLiteral("hostsDeny"), &ServiceSettings::HostsDeny);
    composeHostsAllowButton = MakeButton(QStringLiteral("composeHostsAllowButton"));
    composeHostsDenyButton = MakeButton(QStringLiteral("composeHostsDenyButton"));
    // Both host fields share one handler, so it has to work out for itself whether the allow or
    // the deny list is meant.
    WireButton(composeHostsAllowButton, hostsAllowEdit, &SectionEditorDialog::ComposeHostsClick);
    WireButton(composeHostsDenyButton, hostsDenyEdit, &SectionEditorDialog::ComposeHostsClick);
    hostFields.Add(QStringLiteral("Allow Hosts"), hostsAllowEdit, composeHostsAllowButton);
    hostFields.Add(QStringLiteral("Deny Hosts"), hostsDenyEdit, composeHostsDenyButton);

    auto* users = MakeGroup(QStringLiteral("Users Access Rights"), page);
    FieldGrid userFields(users);
    const ButtonedField lists[] = {
        {&readListEdit, "readList", &chooseReadListButton, "chooseReadListButton", "Read list", &ServiceSettings::ReadList},
        {&writeListEdit, "writeList", &chooseWriteListButton, "chooseWriteListButton", "Write list", &ServiceSettings::WriteList},
        {&invalidUsersEdit, "invalidUsers", &chooseInvalidUsersButton, "chooseInvalidUsersButton", "Invalid user", &ServiceSettings::InvalidUsers},
        {&validUsersEdit, "validUsers", &chooseValidUsersButton, "chooseValidUsersButton", "Valid users", &ServiceSettings::ValidUsers},
        {&adminUsersEdit, "adminUsers", &chooseAdminUsersButton, "chooseAdminUsersButton", "Admin users", &ServiceSettings::AdminUsers},
        {&guestAccountEdit, "guestAccount", &chooseGuestAccountButton, "chooseGuestAccountButton", "Guest account", &ServiceSettings::GuestAccount},
        {&forceUserEdit, "forceUser", &chooseForceUserButton, "chooseForceUserButton", "Force user", &ServiceSettings::ForceUser},
        {&forceGroupEdit, "forceGroup", &chooseForceGroupButton, "chooseForceGroupButton", "Force group", &ServiceSettings::ForceGroup},
        {&dontDescendEdit, "dontDescend", &chooseDontDescendButton, "chooseDontDescendButton", "Don't descend", &ServiceSettings::DontDescend},
    };
    // The last row, "Don't descend", names paths rather than users.
    AddButtonedFields(lists, [&](int i, const ButtonedField& row) {
        // The choice goes by position in the table above. A row added, removed or moved before the
        // last one has to change the 8 too, or "Don't descend" would open the choice of users and
        // some other field the choice of a path.
        WireButton(*row.button, *row.edit,
                   i == 8 ? &SectionEditorDialog::ChoosePathClick : &SectionEditorDialog::ChooseUsersClick);
        userFields.Add(QString::fromLatin1(row.caption), *row.edit, *row.button);
    });
    maxConnectionsSpin = AddNumber(QStringLiteral("maxConnections"), 32000, &ServiceSettings::MaxConnections);
    // The spin box types into an inner line edit, reached here as its child. Five characters are
    // just enough for the maximum of 32000; a maximum of six digits would need a longer limit
    // here, or it could not be typed in full.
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
    // The seven edits are made and wired together, although they end up in three group boxes. The
    // edit named "preexec" is bound to the field Exec; in Samba "exec" is another name for
    // "preexec".
    const ButtonedField commands[] = {
        {&preexecEdit, "preexec", &composePreexecButton, "composePreexecButton", "Preexec", &ServiceSettings::Exec},
        {&postexecEdit, "postexec", &composePostexecButton, "composePostexecButton", "Postexec", &ServiceSettings::Postexec},
        {&rootPreexecEdit, "rootPreexec", &composeRootPreexecButton, "composeRootPreexecButton", "Root preexec", &ServiceSettings::RootPreexec},
        {&rootPostexecEdit, "rootPostexec", &composeRootPostexecButton, "composeRootPostexecButton", "Root postexec", &ServiceSettings::RootPostexec},
        {&includeEdit, "include", &composeIncludeButton, "composeIncludeButton", "Include", &ServiceSettings::Include},
        {&magicScriptEdit, "magicScript", &composeMagicScriptButton, "composeMagicScriptButton", "Magic script", &ServiceSettings::MagicScript},
        {&magicOutputEdit, "magicOutput", &composeMagicOutputButton, "composeMagicOutputButton", "Magic output", &ServiceSettings::MagicOutput},
    };
    // The first four are the login and logout commands; the rest stand in the boxes below.
    AddButtonedFields(commands, [&](int i, const ButtonedField& row) {
        WireCommand(*row.button, *row.edit);
        // Rows 4 to 6 leave this loop wired but not yet placed; the Add calls for the two boxes
        // below take them in. Their labels come from those calls, so changing a caption in the
        // last three table rows changes nothing on screen. A new login command has to go before
        // "include", and the 4 has to grow with it.
        if (i < 4) loginFields.Add(QString::fromLatin1(row.caption), *row.edit, *row.button);
    });

    auto* includes = MakeGroup(QStringLiteral("Includes"), page);
    FieldGrid includeFields(includes);
    includeFields.Add(QStringLiteral("Include"), includeEdit, composeIncludeButton);
    // Starts with the single entry for "copies nothing", which has to stay at index 0;
    // AddCopySource appends the section names after it.
    copyList = MakeList(QStringLiteral("copy"), {NoCopySource});
    // Sizes the list for about 20 characters whatever it contains. Names are appended later, and a
    // long one would otherwise widen the list and with it the dialog.
    copyList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    copyList->setMinimumContentsLength(20);
    includeFields.Add(QStringLiteral("Copy from"), copyList);

    auto* misc = MakeGroup(QStringLiteral("Misc"), page);
    FieldGrid miscFields(misc);
    miscFields.Add(QStringLiteral("Magic script"), magicScriptEdit, composeMagicScriptButton);
    miscFields.Add(QStringLiteral("Magic output"), magicOutputEdit, composeMagicOutputButton);
    mangledMapEdit = AddText(QStringLiteral("mangledMap"), &ServiceSettings::MangledMap);
    composeMangledMapButton = MakeButton(QStringLiteral("composeMangledMapButton"));
    WireButton(composeMangledMapButton, mangledMapEdit, &SectionEditorDialog::ComposeMangledMapClick);
    miscFields.Add(QStringLiteral("Mangled map"), mangledMapEdit, composeMangledMapButton);
    volumeEdit = AddText(QStringLiteral("volume"), &ServiceSettings::Volume);
    miscFields.Add(QStringLiteral("Volume Name"), volumeEdit);

    // The button is itself the control for the mangling character, so it enters none of the
    // binding vectors here and its click goes straight to the picker. Its text is not set at this
    // point, as the character belongs to the record being shown.
    manglingCharButton = new QToolButton;
    manglingCharButton->setObjectName(QStringLiteral("manglingChar"));
    // font() gives read access only, so a copy is made bold and set back.
    QFont bold = manglingCharButton->font();
    bold.setBold(true);
    manglingCharButton->setFont(bold);
    manglingCharButton->setMinimumWidth(28);
    connect(manglingCharButton, &QToolButton::clicked, this, &SectionEditorDialog::PickManglingCharClick);
    mangledNamesBox = AddBool(QStringLiteral("mangledNames"), QStringLiteral("Mangled names"),
                          &ServiceSettings::MangledNames);
    auto* charRow = new QHBoxLayout;
    charRow->addWidget(manglingCharButton);
    charRow->addSpacing(24);
    charRow->addWidget(mangledNamesBox);
    charRow->addStretch();
    auto* charLabel = new QLabel(QStringLiteral("Mangling char"));
    charLabel->setBuddy(manglingCharButton);
    miscFields.grid->addWidget(charLabel, miscFields.row, 0);
    // The row reaches over the button column as well, and the counter advances after the label has
    // used the same row.
    miscFields.grid->addLayout(charRow, miscFields.row++, 1, 1, 2);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(login);
    layout->addWidget(includes);
    layout->addWidget(misc);
    layout->addStretch();
}

void SectionEditorDialog::BuildTogglesTab(QWidget* page) {
    auto* mapping = MakeGroup(QStringLiteral("DOS / UNIX Attributes and Files Mapping"), page);
    mapArchiveBox = AddBool(QStringLiteral("mapArchive"), QStringLiteral("Map archive"), &ServiceSettings::MapArchive);
    mapHiddenBox = AddBool(QStringLiteral("mapHidden"), QStringLiteral("Map hidden"), &ServiceSettings::MapHidden);
    mapSystemBox = AddBool(QStringLiteral("mapSystem"), QStringLiteral("Map system"), &ServiceSettings::MapSystem);
    alternatePermissionsBox = AddBool(QStringLiteral("alternatePermissions"), QStringLiteral("Alternate permissions"),
                          &ServiceSettings::AlternatePermissions);
    hideDotFilesBox = AddBool(QStringLiteral("hideDotFiles"), QStringLiteral("Hide dot files"), &ServiceSettings::HideDotFiles);
    wideLinksBox = AddBool(QStringLiteral("wideLinks"), QStringLiteral("Wide links"), &ServiceSettings::WideLinks);
    deleteReadonlyBox = AddBool(QStringLiteral("deleteReadonly"), QStringLiteral("Delete read only"),
                          &ServiceSettings::DeleteReadonly);
    // Seven boxes in three columns give three rows: the three "Map" boxes fill the first column,
    // the next three the second, and "Delete read only" stands alone at the top of the third. The
    // order in this list therefore decides the layout.
    CheckColumns(mapping, {mapArchiveBox, mapHiddenBox, mapSystemBox, alternatePermissionsBox, hideDotFilesBox, wideLinksBox,
                           deleteReadonlyBox}, 3);

    auto* caseMapping = MakeGroup(QStringLiteral("Case Mapping"), page);
    // Not entered in a binding vector here, because a choice between two entries fits none of the
    // text, check box and number bindings.
    defaultCaseList = MakeList(QStringLiteral("defaultCase"),
                           {QStringLiteral("lower case"), QStringLiteral("UPPER CASE")});
    mangleCaseBox = AddBool(QStringLiteral("mangleCase"), QStringLiteral("Mangle case"), &ServiceSettings::MangleCase);
    caseSensitiveBox = AddBool(QStringLiteral("caseSensitive"), QStringLiteral("Case sensitive"), &ServiceSettings::CaseSensitive);
    preserveCaseBox = AddBool(QStringLiteral("preserveCase"), QStringLiteral("Preserve case"), &ServiceSettings::PreserveCase);
    shortPreserveCaseBox = AddBool(QStringLiteral("shortPreserveCase"), QStringLiteral("Short preserve case"),
                          &ServiceSettings::ShortPreserveCase);
    auto* caseGrid = CheckColumns(caseMapping, {mangleCaseBox, caseSensitiveBox, preserveCaseBox, shortPreserveCaseBox}, 2);
    auto* caseRow = new QHBoxLayout;
    auto* caseLabel = new QLabel(QStringLiteral("Default case"));
    caseLabel->setBuddy(defaultCaseList);
    caseRow->addWidget(caseLabel);
    caseRow->addSpacing(6);
    caseRow->addWidget(defaultCaseList);
    caseRow->addStretch();
    // Four boxes in two columns fill columns 0 and 1, which leaves column 2, the one CheckColumns
    // gave the stretch, free for the case list. With three columns of check boxes the list would
    // land on top of one of them, so the 2 here has to follow the column count passed above.
    caseGrid->addLayout(caseRow, 0, 2, 1, 1);

    auto* sharing = MakeGroup(QStringLiteral("File Sharing"), page);
    lockingBox = AddBool(QStringLiteral("locking"), QStringLiteral("Locking"), &ServiceSettings::Locking);
    strictLockingBox = AddBool(QStringLiteral("strictLocking"), QStringLiteral("Strict locking"), &ServiceSettings::StrictLocking);
    shareModesBox = AddBool(QStringLiteral("shareModes"), QStringLiteral("Share modes"), &ServiceSettings::ShareModes);
    CheckColumns(sharing, {lockingBox, strictLockingBox, shareModesBox}, 1);

    auto* restrictions = MakeGroup(QStringLiteral("Restrictions"), page);
    revalidateBox = AddBool(QStringLiteral("revalidate"), QStringLiteral("Revalidate"), &ServiceSettings::Revalidate);
    // Bound inverted, since the field says the opposite of the caption: NoSetDirectory true shows
    // as an unticked box, and ticking the box means false in the record.
    setDirectoryBox = AddBool(QStringLiteral("setDirectory"), QStringLiteral("Set directory"),
                          &ServiceSettings::NoSetDirectory, true);
    CheckColumns(restrictions, {revalidateBox, setDirectoryBox}, 1);

    auto* tuning = MakeGroup(QStringLiteral("Tuning / Other"), page);
    syncAlwaysBox = AddBool(QStringLiteral("syncAlways"), QStringLiteral("Sync always"), &ServiceSettings::SyncAlways);
    fakeOplocksBox = AddBool(QStringLiteral("fakeOplocks"), QStringLiteral("Fake oplocks"), &ServiceSettings::FakeOplocks);
    statusBox = AddBool(QStringLiteral("status"), QStringLiteral("Status"), &ServiceSettings::Status);
    CheckColumns(tuning, {syncAlwaysBox, fakeOplocksBox, statusBox}, 1);

    // The two larger groups span all three columns, and the three small ones share the row below
    // them. Row 3 holds nothing and takes the spare height, as addStretch does on the other tabs.
    auto* layout = new QGridLayout(page);
    layout->addWidget(mapping, 0, 0, 1, 3);
    layout->addWidget(caseMapping, 1, 0, 1, 3);
    layout->addWidget(sharing, 2, 0);
    layout->addWidget(restrictions, 2, 1);
    layout->addWidget(tuning, 2, 2);
    layout->setRowStretch(3, 1);
}
