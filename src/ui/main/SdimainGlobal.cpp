// The "Global-Config" page: its fields, filling them from the model and writing them back.
#include <QCheckBox>
#include <QScopedValueRollback>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>
#include <limits>

#include "FieldValues.h"
#include "ParameterCatalogue.h"
#include "ParameterHelpText.h"
#include "RefusedValueMark.h"
#include "Command.h"
#include "EditHistory.h"
#include "ErrorBox.h"
#include "FileDialogs.h"
#include "Model.h"
#include "Pictures.h"
#include "Sdimain.h"
#include "SdimainWidgets.h"
#include "Mounts.h"
#include "TextHelpers.h"
#include "WorkingCopy.h"

using vellicor::RunCommand;

namespace {

// Typing is limited to one character; code may still set a longer number ("12").
class OneCharacterValidator : public QValidator {
public:
    using QValidator::QValidator;
    // An empty text is accepted so that the field can be cleared. Invalid, unlike Intermediate,
    // makes the line edit refuse the keystroke at once. Letters pass too, as only the length is
    // tested.
    State validate(QString& input, int&) const override { return input.size() <= 1 ? Acceptable : Invalid; }
};

// Each 0 allows a digit without requiring one, and the space after the semicolon is the blank
// character. text() drops the blanks but keeps the dots, so an empty field reads as "..." and not
// as an empty string.
const char* const kAddressMask = "000.000.000.000; ";

QLabel* FieldLabel(const char* name, const QString& caption, QWidget* buddy) {
    auto* label = new QLabel(caption);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    return label;
}

// The page's hints go to the status bar only; tool tips are the toolbar's.
void SetStatusHint(QWidget* widget, const QString& hint) {
    widget->setProperty("Hint", hint);
    widget->setStatusTip(hint);
}

QLineEdit* Field(const char* name, const QString& hint) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    // QLineEdit otherwise cuts a text at 32767 characters, and editing such a cut text would write
    // the loss back to the model.
    edit->setMaxLength(std::numeric_limits<int>::max());  // values have no length limit
    if (!hint.isEmpty()) SetStatusHint(edit, hint);
    return edit;
}

QToolButton* FieldButton(const char* name, const QIcon& icon, int tag) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    // The click handlers choose the target field by this number, not by the button's name or
    // address.
    button->setProperty("Tag", tag);
    return button;
}

// A labelled field with its button to the right; the field carries the button's tag, so a double
// click on it acts like the button.
struct ButtonedRow {
    const char* labelName;
    const char* caption;
    QLineEdit* edit;
    QToolButton* button;
};

QGridLayout* ButtonedRows(QGroupBox* box, std::initializer_list<ButtonedRow> rows) {
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const ButtonedRow& field : rows) {
        // FileBtnClick and CommandBtnClick read nothing but the Tag of their sender, so the field
        // can stand in for its button. Edit5, for example, gets 201 from SpeedButton2.
        field.edit->setProperty("Tag", field.button->property("Tag"));
        grid->addWidget(FieldLabel(field.labelName, field.caption, field.edit), row, 0);
        grid->addWidget(field.edit, row, 1);
        grid->addWidget(field.button, row, 2);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return grid;
}

// Four groups of one to three digits, the form the address fields can show.
bool IsDottedQuad(const QString& text) {
    static const QRegularExpression quad(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    return quad.match(text).hasMatch();
}

// The file's text of the debug level when it names levels of debug classes as well ("3 auth:5"):
// the field shows only the first number, so it must not write the value back. None otherwise.
std::optional<std::string> DebugLevelWithClasses() {
    const auto row = vellicor::RowOfKey("log level");
    if (!row) return std::nullopt;
    const vellicor::TRowGroup group = vellicor::GroupOf(*row);
    for (std::size_t r = group.First; r < group.End; ++r) {
        const auto& text = vellicor::ParmTable[r].ValueText;
        if (!text) continue;
        // Trims the ends and folds inner white space, so " 3 " is still a single word. "3 auth:5"
        // is then found by its space and "auth:5" by its colon.
        const QString words = QString::fromLocal8Bit(*text).simplified();
        if (words.contains(' ') || words.contains(':')) return text;
    }
    return std::nullopt;
}

// Tells a filled address field from a blank one, where testing for an empty string would fail
// because the mask's dots remain.
bool HasDigit(const std::string& text) {
    for (char c : text)
        if (c >= '0' && c <= '9') return true;
    return false;
}

} // namespace

// Builds the widgets without parents; the layouts hand them to their group boxes. No values are
// set here: FillGlobalPage does that, and edits are followed only after WatchPageEdits has
// connected the fields.
void TSDIAppForm::BuildGlobalPage(QWidget* page) {
    // Server-Configuration
    GroupBoxServer = new QGroupBox(QStringLiteral("Server-Configuration"), page);
    GroupBoxServer->setObjectName("GroupBoxServer");
    MaskEdit1 = Field("MaskEdit1", "This option allows you to setup multiple network interfaces, so that Samba can "
                                   "properly handle browsing on all interfaces.");
    MaskEdit2 = Field("MaskEdit2", QString());
    for (QLineEdit* address : {MaskEdit1, MaskEdit2}) address->setInputMask(QString::fromLatin1(kAddressMask));
    Edit1 = Field("Edit1", "This controls what workgroup your server will appear to be in when queried by clients.");
    Edit2 = Field("Edit2", "This is a username which will be used for access to services which are specified as "
                           "`guest ok' (see below).");
    Edit3 = Field("Edit3", "The value of the parameter (an integer) allows the debug level (logging level) to be "
                           "specified in the smb.conf file.");
    // setValidator does not take ownership, so Edit3 is given as the parent to delete the
    // validator with the field.
    Edit3->setValidator(new OneCharacterValidator(Edit3));
    Edit3->setMaximumWidth(36);
    UpDown1 = new TUpDown(Edit3, 0, 9);
    UpDown1->setObjectName("UpDown1");
    CheckBox1 = new QCheckBox(QStringLiteral("Load Printers"));
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setLayoutDirection(Qt::RightToLeft);  // caption left of the box
    SetStatusHint(CheckBox1, "A boolean variable that controls whether all printers in the printcap will be "
                                 "l oaded for browsing by default.");
    Button1 = new QPushButton(QStringLiteral("More to come"));
    Button1->setObjectName("Button1");

    auto* debugRow = new QHBoxLayout;
    debugRow->setSpacing(1);
    debugRow->addWidget(Edit3);
    debugRow->addWidget(UpDown1);
    debugRow->addStretch(1);
    auto* server = new QGridLayout(GroupBoxServer);
    server->addWidget(FieldLabel("LabelAddress", "IP-Address", MaskEdit1), 0, 0);
    server->addWidget(MaskEdit1, 0, 1);
    server->addWidget(FieldLabel("LabelMask", "Subnet-Mask", MaskEdit2), 1, 0);
    server->addWidget(MaskEdit2, 1, 1);
    server->addWidget(FieldLabel("LabelWorkgroup", "Workgroup", Edit1), 2, 0);
    server->addWidget(Edit1, 2, 1);
    server->addWidget(FieldLabel("LabelGuest", "Guest Account", Edit2), 0, 3);
    server->addWidget(Edit2, 0, 4);
    server->addWidget(FieldLabel("LabelDebug", "Debug-Level", Edit3), 1, 3);
    server->addLayout(debugRow, 1, 4);
    auto* printersRow = new QHBoxLayout;
    printersRow->addWidget(CheckBox1);
    printersRow->addStretch(1);
    server->addLayout(printersRow, 2, 3, 1, 2);
    server->addWidget(Button1, 3, 4, Qt::AlignRight);
    // Column 2 holds no widget. It is the gap between the left pair of label and field (columns 0
    // and 1) and the right pair (3 and 4).
    server->setColumnMinimumWidth(2, 12);
    server->setColumnStretch(1, 1);
    server->setColumnStretch(4, 1);

    // Configuration Files
    GroupBoxFiles = new QGroupBox(QStringLiteral("Configuration Files"), page);
    GroupBoxFiles->setObjectName("GroupBoxFiles");
    Edit4 = Field("Edit4", "This allows you to override the config file to use, instead of the default (usually "
                           "smb.conf).");
    Edit5 = Field("Edit5", "This options allows you to override the name of the Samba log file (also known as the "
                           "debug file).");
    Edit6 = Field("Edit6", "This option allows you to to specify a file containing a mapping of usernames from the "
                           "clients to the server.");
    Edit7 = Field("Edit7", "This parameter may be used to override the compiled-in default printcap name used by the "
                           "server (usually /etc/printcap).");
    const QIcon folder = vellicor::FileButtonIcon();
    // These tags must match the cases in FileBtnClick, as those of the command buttons below must
    // match CommandBtnClick. With an unlisted number the handler returns without touching a field.
    SpeedButton1 = FieldButton("SpeedButton1", folder, 200);
    SpeedButton2 = FieldButton("SpeedButton2", folder, 201);
    SpeedButton3 = FieldButton("SpeedButton3", folder, 202);
    SpeedButton4 = FieldButton("SpeedButton4", folder, 203);
    QGridLayout* files = ButtonedRows(GroupBoxFiles, {{"LabelConfigFile", "Config-File", Edit4, SpeedButton1},
                                                      {"LabelLogFile", "Log-File", Edit5, SpeedButton2},
                                                      {"LabelUsernameMap", "Username Map", Edit6, SpeedButton3},
                                                      {"LabelPrintcap", "Printcap Name", Edit7, SpeedButton4}});

    // Commands
    GroupBoxCommands = new QGroupBox(QStringLiteral("Commands"), page);
    GroupBoxCommands->setObjectName("GroupBoxCommands");
    Edit8 = Field("Edit8", "The dfree command setting should only be used on systems where a problem occurs with the "
                           "internal disk space calculations.");
    Edit9 = Field("Edit9", "This option specifies a command to be run whenever the service is connected to.");
    Edit10 = Field("Edit10", "This option specifies a command to be run whenever the service is disconnected.");
    const QIcon wand = vellicor::CommandButtonIcon();
    SpeedButton5 = FieldButton("SpeedButton5", wand, 1);
    SpeedButton6 = FieldButton("SpeedButton6", wand, 2);
    SpeedButton7 = FieldButton("SpeedButton7", wand, 3);
    QGridLayout* commands = ButtonedRows(GroupBoxCommands, {{"LabelDfree", "DiskFree Command", Edit8, SpeedButton5},
                                                            {"LabelLogon", "Execute by logon", Edit9, SpeedButton6},
                                                            {"LabelLogout", "Execute by logout", Edit10, SpeedButton7}});

    // The labels of the two lower boxes share one width, so their fields line up.
    const int labelWidth = std::max(files->itemAtPosition(2, 0)->widget()->sizeHint().width(),
                                    commands->itemAtPosition(0, 0)->widget()->sizeHint().width());
    files->setColumnMinimumWidth(0, labelWidth);
    commands->setColumnMinimumWidth(0, labelWidth);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(GroupBoxServer);
    layout->addWidget(GroupBoxFiles);
    layout->addWidget(GroupBoxCommands);
    layout->addStretch(1);

    // The button is captured by value because the loop variable is long gone when the click
    // arrives.
    for (QToolButton* button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        connect(button, &QToolButton::clicked, this, [this, button] { RunCommand([&] { FileBtnClick(button); }); });
    for (QToolButton* button : {SpeedButton5, SpeedButton6, SpeedButton7})
        connect(button, &QToolButton::clicked, this, [this, button] { RunCommand([&] { CommandBtnClick(button); }); });
    // These seven are the fields that ButtonedRows gave a Tag; the other fields of the page have
    // no button to act for.
    for (QLineEdit* edit : {Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10}) edit->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, [this] { RunCommand([this] { Button1Click(); }); });
    auto* help = new QShortcut(QKeySequence::HelpContents, page);
    // Limits the help key to times when the focus is inside this page, so it does not claim the
    // key for the rest of the window.
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] { GlobalPageHelp(); });
}

// Does nothing when the focus is on a control without a key, such as a button, or when the
// catalogue does not know the key.
void TSDIAppForm::GlobalPageHelp() {
    const char* key = GlobalPageKey(focusWidget());
    if (key && vellicor::InstalledParameters().Find(key)) ShowHelpWindow(this, key);
}

// Serves both the help and the step names in PageEdited. The two address fields share one key
// because they are halves of one value. A field added to WatchPageEdits needs a pair here too, or
// its step is named without a key. Returns null for other controls.
const char* TSDIAppForm::GlobalPageKey(const QWidget* control) const {
    // The key each field of the page writes (WriteGlobalPage).
    const std::pair<const QWidget*, const char*> keys[] = {
        {Edit1, "workgroup"},     {Edit2, "guest account"}, {Edit3, "log level"},     {Edit4, "config file"},
        {Edit5, "log file"},      {Edit6, "username map"},  {Edit7, "printcap name"}, {Edit8, "dfree command"},
        {Edit9, "preexec"},       {Edit10, "postexec"},     {CheckBox1, "load printers"},
        {MaskEdit1, "interfaces"}, {MaskEdit2, "interfaces"}};
    for (const auto& [field, key] : keys)
        if (field == control) return key;
    return nullptr;
}

// ---- what the page showed, so an untouched field keeps its original bytes ----

void TSDIAppForm::ShowText(QLineEdit* field, const std::optional<std::string>& value) {
    // Setting the text a field already shows would still move the cursor of the one being typed in.
    const QString text = value ? QString::fromLocal8Bit(*value) : QString();
    if (field->text() != text) field->setText(text);
    for (auto& entry : filled_) {
        if (entry.first == field) {
            // The text is read back from the field, so the later comparison is with what the field
            // really holds, not with what it was given.
            entry.second = {field->text(), value};
            return;
        }
    }
    filled_.append({field, {field->text(), value}});
}

// Returns the original when the field shows what it was filled with, even if it was edited and
// changed back. So bytes that do not survive the conversion to QString stay intact, and a key
// present with an empty value stays present. Clearing a field that showed "OFFICE" gives no value
// at all.
std::optional<std::string> TSDIAppForm::TakeText(QLineEdit* field) const {
    for (const auto& entry : filled_) {
        if (entry.first == field && entry.second.shown == field->text()) return entry.second.original;
    }
    // An empty field is an absent value: saving it must not add "key =" lines.
    if (field->text().isEmpty()) return std::nullopt;
    return field->text().toLocal8Bit().toStdString();
}

void TSDIAppForm::RememberInterfaces(const std::optional<std::string>& value) {
    loadedInterfaces_ = value;
    const QString text = value ? QString::fromLocal8Bit(*value).trimmed() : QString();
    const qsizetype slash = text.indexOf('/');
    const QString address = slash < 0 ? QString() : text.left(slash);
    const QString mask = slash < 0 ? QString() : text.mid(slash + 1);
    const bool showable = IsDottedQuad(address) && IsDottedQuad(mask);
    MaskEdit1->setText(showable ? address : QString());
    MaskEdit2->setText(showable ? mask : QString());
    // A value the fields cannot show is kept while they stay as filled; the tool tip shows it whole.
    const QString keptNote = (value && !showable)
                                 ? QStringLiteral("interfaces = %1\nKept as it is while both fields stay empty.")
                                       .arg(QString::fromLocal8Bit(*value))
                                 : QString();
    for (QLineEdit* field : {MaskEdit1, MaskEdit2}) field->setToolTip(keptNote);
    // Read back because a masked field returns "..." when blank. Comparing with the empty string
    // that was set would make untouched fields look edited.
    shownAddress_ = MaskEdit1->text();
    shownMask_ = MaskEdit2->text();
}

// ---- filling and writing ----

void TSDIAppForm::FillGlobalPage() {
    using vellicor::DefaultService;
    using vellicor::Globals;
    // setText emits textChanged, which leads to PageEdited. Without the flag, the first field
    // filled would write a half-filled page back over the model. The rollback restores the earlier
    // value even when an exception leaves the method.
    const QScopedValueRollback filling(fillingPage_, true);
    RememberInterfaces(Globals.Interfaces);
    ShowText(Edit7, Globals.PrintcapName);
    ShowText(Edit8, Globals.DfreeCommand);
    ShowText(Edit5, Globals.LogFile);
    ShowText(Edit4, Globals.ConfigFile);
    ShowText(Edit1, Globals.Workgroup);
    ShowText(Edit6, Globals.UsernameMap);
    Edit3->setText(QString::number(Globals.DebugLevel));
    MarkRefusedValue(Edit3, vellicor::RefusedTextOf(&vellicor::TGlobalSettings::DebugLevel));
    // Comes after MarkRefusedValue because it looks at the refusedValue property to decide whether
    // the tool tip may be cleared.
    ShowDebugClasses(DebugLevelWithClasses());
    CheckBox1->setChecked(Globals.LoadPrinters);
    MarkRefusedValue(CheckBox1, vellicor::RefusedTextOf(&vellicor::TGlobalSettings::LoadPrinters));
    ShowText(Edit2, DefaultService.GuestAccount);
    ShowText(Edit9, DefaultService.Exec);
    ShowText(Edit10, DefaultService.Postexec);
}

// With a value such as "3 auth:5" the field shows only a part, so typing and the up-down control
// are both blocked. debugClasses_ also tells WriteGlobalPage to leave Globals.DebugLevel alone.
void TSDIAppForm::ShowDebugClasses(const std::optional<std::string>& value) {
    debugClasses_ = value.has_value();
    Edit3->setReadOnly(debugClasses_);
    UpDown1->setEnabled(!debugClasses_);
    if (!debugClasses_) {
        // Clears the tool tip only if an earlier call here set it and no refused value is marked,
        // since that mark's tip must stay.
        if (Edit3->property("ClassesNote").toBool() && !Edit3->property("refusedValue").toBool())
            Edit3->setToolTip(QString());
        Edit3->setProperty("ClassesNote", false);
        return;
    }
    Edit3->setToolTip(QStringLiteral("log level = %1\nThe levels of the debug classes are kept: edit the whole "
                                     "value in All parameters (More to come).")
                          .arg(QString::fromLocal8Bit(*value)));
    Edit3->setProperty("ClassesNote", true);
}

// Carries the whole page into Globals and DefaultService, has the document store them, and then
// takes the result as the new baseline for TakeText. It runs for both kinds of save and for each
// recorded edit, so it must leave the visible texts unchanged.
void TSDIAppForm::WriteGlobalPage() {
    using vellicor::DefaultService;
    using vellicor::Globals;
    // The ShowText and setText calls near the end can emit textChanged; the flag keeps them from
    // starting another recorded edit from inside this one.
    const QScopedValueRollback filling(fillingPage_, true);
    std::optional<std::string> interfaces = loadedInterfaces_;
    if (MaskEdit1->text() != shownAddress_ || MaskEdit2->text() != shownMask_) {
        const std::string address = vellicor::RemoveChar(MaskEdit1->text().toStdString(), ' ');
        const std::string mask = vellicor::RemoveChar(MaskEdit2->text().toStdString(), ' ');
        // Blanked fields hold only dots: they remove the key rather than write dots.
        if (!HasDigit(address)) interfaces = std::nullopt;
        else if (!HasDigit(mask)) interfaces = address;
        else interfaces = vellicor::JoinWith(address, mask, '/');
    }

    Globals.PrintcapName = TakeText(Edit7);
    Globals.DfreeCommand = TakeText(Edit8);
    Globals.LogFile = TakeText(Edit5);
    Globals.ConfigFile = TakeText(Edit4);
    Globals.Workgroup = TakeText(Edit1);
    Globals.UsernameMap = TakeText(Edit6);
    Globals.Interfaces = interfaces;
    // A level with classes is edited whole in All parameters; the field shows its first number only.
    if (!debugClasses_) Globals.DebugLevel = vellicor::ReadInteger(Edit3->text().toLocal8Bit().toStdString());
    Globals.LoadPrinters = CheckBox1->isChecked();
    DefaultService.GuestAccount = TakeText(Edit2);
    DefaultService.Exec = TakeText(Edit9);
    DefaultService.Postexec = TakeText(Edit10);
    // Needs all the assignments above. If it throws, the baseline below is not renewed, and the
    // edited fields still count as edited on the next attempt.
    document_.SaveGlobals();

    // What is written now is what an untouched field keeps on the next save.
    const std::pair<QLineEdit*, const std::optional<std::string>*> written[] = {
        {Edit7, &Globals.PrintcapName}, {Edit8, &Globals.DfreeCommand}, {Edit5, &Globals.LogFile},
        {Edit4, &Globals.ConfigFile},   {Edit1, &Globals.Workgroup},    {Edit6, &Globals.UsernameMap},
        {Edit2, &DefaultService.GuestAccount}, {Edit9, &DefaultService.Exec}, {Edit10, &DefaultService.Postexec}};
    for (const auto& [field, value] : written) {
        const QString typed = field->text();
        // Renews the baseline from the stored bytes. A character outside the local 8-bit encoding
        // comes back changed, so ShowText would alter the field. The next line restores the typed
        // text, which then differs from the baseline and is converted afresh next time.
        ShowText(field, *value);
        if (field->text() != typed) field->setText(typed);  // never change what the user sees
    }
    // Set directly, not through RememberInterfaces, which would blank both fields while an address
    // is half typed and not yet four groups of digits.
    loadedInterfaces_ = interfaces;
    shownAddress_ = MaskEdit1->text();
    shownMask_ = MaskEdit2->text();
}

// textChanged, unlike textEdited, also reports texts set by code, so a path chosen through
// FileBtnClick is recorded like typing. That is also why filling needs fillingPage_. To be called
// once: a second call would connect each field twice and handle each edit twice.
void TSDIAppForm::WatchPageEdits() {
    for (QLineEdit* field : {MaskEdit1, MaskEdit2, Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10})
        connect(field, &QLineEdit::textChanged, this, [this, field] { PageEdited(field); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { PageEdited(CheckBox1); });
}

void TSDIAppForm::PageEdited(QWidget* field) {
    // Ignores changes made while the page is filled or written, and those made before there is a
    // document to hold them.
    if (fillingPage_ || !DocumentPresent) return;
    // Each edit reaches the working copy at once, as a step that typing on in the same field extends.
    RunCommand([&] {
        // The step writes the whole page, not just this field. That is harmless to the others,
        // because TakeText returns their original bytes.
        History->Record(tr("Edit of %1").arg(QString::fromLatin1(GlobalPageKey(field))), [this] { WriteGlobalPage(); },
                        field);
    });
    // Follows the step because the modified sign in the title depends on document_.Modified().
    UpdateCaption();
}

// ---- the file and command buttons ----

void TSDIAppForm::FileBtnClick(QObject* Sender) {
    const auto chosen = vellicor::RunFileDialog(this, vellicor::FileDialogKind::Open, tr("Open"));
    if (!chosen) return;
    // The dialog gives the path as this computer sees it, but the configuration needs the path as
    // the server sees it.
    const std::string serverPath = vellicor::PathOnServer(chosen->toLocal8Bit().toStdString());
    QLineEdit* field = nullptr;
    switch (Sender->property("Tag").toInt()) {
    case 200: field = Edit4; break;
    case 201: field = Edit5; break;
    case 202: field = Edit6; break;
    case 203: field = Edit7; break;
    default: return;
    }
    // This emits textChanged, so PageEdited records the choice and nothing has to be saved here.
    field->setText(QString::fromLocal8Bit(serverPath));
}

// Picks the field by the sender's Tag, so 2 means Edit9, the logon command. An unlisted number
// returns before the form is created.
void TSDIAppForm::CommandBtnClick(QObject* Sender) {
    QLineEdit* field = nullptr;
    switch (Sender->property("Tag").toInt()) {
    case 1: field = Edit8; break;
    case 2: field = Edit9; break;
    case 3: field = Edit10; break;
    default: return;
    }
    if (!CommandForm) CommandForm = new TCommandForm;  // lives for the run, as at start-up
    // The form gets the field itself, so a text it sets there reaches the document through
    // textChanged, just as typing does.
    CommandForm->ComposeCommandInto(field);
}
