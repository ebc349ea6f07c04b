/*
 * Shows the global settings of the open document in three boxes of fields and writes them back.
 * Fill puts the settings into the fields and remembers, for each text field, the text shown and
 * the bytes it came from; Write gives those bytes back for a field whose text is the same and
 * encodes the others anew. The filling_ flag mutes the edited signal while either of them sets
 * fields, so only other changes are reported. Fill has to run before Write: with nothing
 * remembered, an empty field counts as an absent value.
 */
#include "GlobalPage.h"

#include <QCheckBox>
#include <QEvent>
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
#include <tuple>

#include "FieldValues.h"
#include "ParameterCatalogue.h"
#include "ParameterHelpText.h"
#include "RefusedValueMark.h"
#include "CommandComposerDialog.h"
#include "ErrorBox.h"
#include "FileDialogs.h"
#include "Model.h"
#include "Pictures.h"
#include "UpDownButtons.h"
#include "Mounts.h"
#include "TextHelpers.h"
#include "WorkingCopy.h"

using vellicor::RunCommand;

namespace {

// Typing is limited to one character; code may still set a longer number ("12").
class OneCharacterValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Invalid, not Intermediate, makes QLineEdit take back the keystroke that would make a
    // one-character text longer. Empty text is Acceptable, so the field can be cleared.
    State validate(QString& input, int&) const override { return input.size() <= 1 ? Acceptable : Invalid; }
};

// Each 0 takes a digit or stays unfilled, and the part after the semicolon makes a space the sign
// for an unfilled place. Groups may so be shorter than three digits, and a field without digits
// still has its dots as text.
const char* const kAddressMask = "000.000.000.000; ";

// The label has no parent yet; the box whose layout takes it in becomes its owner.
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
    // QLineEdit stops at 32767 characters by default: a longer value would be shown cut, and the
    // first edit would write the cut text back.
    edit->setMaxLength(std::numeric_limits<int>::max());  // values have no length limit
    if (!hint.isEmpty()) SetStatusHint(edit, hint);
    return edit;
}

QToolButton* FieldButton(const char* name, const QIcon& icon) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    return button;
}

// A labelled field with its button to the right.
struct ButtonedRow {
    const char* labelName;
    const char* caption;
    QLineEdit* edit;
    QToolButton* button;
};

// The rows land in the grid in the order given, label, field and button in columns 0, 1 and 2. The
// constructor finds single labels again by their row number, so the order matters there.
QGridLayout* ButtonedRows(QGroupBox* box, std::initializer_list<ButtonedRow> rows) {
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const ButtonedRow& field : rows) {
        grid->addWidget(FieldLabel(field.labelName, field.caption, field.edit), row, 0);
        grid->addWidget(field.edit, row, 1);
        grid->addWidget(field.button, row, 2);
        ++row;
    }
    // Only the field's column takes up spare width; labels and buttons keep theirs.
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
std::optional<std::string> DebugLevelWithClasses(const vellicor::DocumentSettings& settings) {
    // Looks through the rows of the key's group, First up to but not including End, and returns
    // the first text that names classes, with its bytes untouched.
    const auto row = vellicor::RowOfKey("log level");
    if (!row) return std::nullopt;
    const vellicor::RowGroup group = vellicor::GroupOf(*row);
    for (std::size_t r = group.First; r < group.End; ++r) {
        const auto& text = settings.Rows[r].ValueText;
        if (!text) continue;
        // Simplified first, so that blanks around a lone number do not count: " 3 " becomes "3"
        // and passes as a plain level, while "3 auth:5" has a space and "auth:5" a colon.
        const QString words = QString::fromLocal8Bit(*text).simplified();
        if (words.contains(' ') || words.contains(':')) return text;
    }
    return std::nullopt;
}

// Tells a filled address from a blank one, whose text is not empty but "...".
bool HasDigit(const std::string& text) {
    for (char c : text)
        if (c >= '0' && c <= '9') return true;
    return false;
}

} // namespace

// Builds the boxes and connects them but shows no values; that is left to Fill. The widgets must
// exist before the button table and WatchEdits, which take their pointers.
GlobalPage::GlobalPage(vellicor::Document& document, QWidget* parent) : QWidget(parent), document_(document) {
    setObjectName("GlobalFields");
    // Server-Configuration
    serverBox = new QGroupBox(QStringLiteral("Server-Configuration"), this);
    serverBox->setObjectName("serverBox");
    interfacesAddressEdit = Field("interfacesAddress", "This option allows you to setup multiple network interfaces, so that Samba can "
                                   "properly handle browsing on all interfaces.");
    interfacesMaskEdit = Field("interfacesMask", QString());
    for (QLineEdit* address : {interfacesAddressEdit, interfacesMaskEdit}) address->setInputMask(QString::fromLatin1(kAddressMask));
    workgroupEdit = Field("workgroup", "This controls what workgroup your server will appear to be in when queried by clients.");
    guestAccountEdit = Field("guest account", "This is a username which will be used for access to services which are specified as "
                           "`guest ok' (see below).");
    logLevelEdit = Field("log level", "The value of the parameter (an integer) allows the debug level (logging level) to be "
                           "specified in the smb.conf file.");
    logLevelEdit->setValidator(new OneCharacterValidator(logLevelEdit));
    logLevelEdit->setMaximumWidth(36);
    // The range 0 to 9 fits the single character the validator lets the user type.
    logLevelArrows = new UpDownButtons(logLevelEdit, 0, 9);
    logLevelArrows->setObjectName("logLevelArrows");
    loadPrintersCheck = new QCheckBox(QStringLiteral("Load Printers"));
    loadPrintersCheck->setObjectName("load printers");
    loadPrintersCheck->setLayoutDirection(Qt::RightToLeft);  // caption left of the box
    SetStatusHint(loadPrintersCheck, "A boolean variable that controls whether all printers in the printcap will be "
                                 "l oaded for browsing by default.");
    advancedGlobalsButton = new QPushButton(QStringLiteral("More to come"));
    advancedGlobalsButton->setObjectName("advancedGlobalsButton");

    auto* debugRow = new QHBoxLayout;
    debugRow->setSpacing(1);
    debugRow->addWidget(logLevelEdit);
    debugRow->addWidget(logLevelArrows);
    debugRow->addStretch(1);
    auto* server = new QGridLayout(serverBox);
    server->addWidget(FieldLabel("LabelAddress", "IP-Address", interfacesAddressEdit), 0, 0);
    server->addWidget(interfacesAddressEdit, 0, 1);
    server->addWidget(FieldLabel("LabelMask", "Subnet-Mask", interfacesMaskEdit), 1, 0);
    server->addWidget(interfacesMaskEdit, 1, 1);
    server->addWidget(FieldLabel("LabelWorkgroup", "Workgroup", workgroupEdit), 2, 0);
    server->addWidget(workgroupEdit, 2, 1);
    server->addWidget(FieldLabel("LabelGuest", "Guest Account", guestAccountEdit), 0, 3);
    server->addWidget(guestAccountEdit, 0, 4);
    server->addWidget(FieldLabel("LabelDebug", "Debug-Level", logLevelEdit), 1, 3);
    server->addLayout(debugRow, 1, 4);
    auto* printersRow = new QHBoxLayout;
    printersRow->addWidget(loadPrintersCheck);
    // The stretch keeps the check box at its own width. Spread over both columns, its
    // right-to-left layout would push the box to the far edge, away from the labels above.
    printersRow->addStretch(1);
    server->addLayout(printersRow, 2, 3, 1, 2);
    server->addWidget(advancedGlobalsButton, 3, 4, Qt::AlignRight);
    // Column 2 holds no widget: it is the gap between the left and the right half of the box.
    server->setColumnMinimumWidth(2, 12);
    server->setColumnStretch(1, 1);
    server->setColumnStretch(4, 1);

    // Configuration Files
    filesBox = new QGroupBox(QStringLiteral("Configuration Files"), this);
    filesBox->setObjectName("filesBox");
    configFileEdit = Field("config file", "This allows you to override the config file to use, instead of the default (usually "
                           "smb.conf).");
    logFileEdit = Field("log file", "This options allows you to override the name of the Samba log file (also known as the "
                           "debug file).");
    usernameMapEdit = Field("username map", "This option allows you to to specify a file containing a mapping of usernames from the "
                           "clients to the server.");
    printcapNameEdit = Field("printcap name", "This parameter may be used to override the compiled-in default printcap name used by the "
                           "server (usually /etc/printcap).");
    const QIcon folder = vellicor::FileButtonIcon();
    configFileButton = FieldButton("configFileButton", folder);
    logFileButton = FieldButton("logFileButton", folder);
    usernameMapButton = FieldButton("usernameMapButton", folder);
    printcapNameButton = FieldButton("printcapNameButton", folder);
    QGridLayout* files = ButtonedRows(filesBox, {{"LabelConfigFile", "Config-File", configFileEdit, configFileButton},
                                                      {"LabelLogFile", "Log-File", logFileEdit, logFileButton},
                                                      {"LabelUsernameMap", "Username Map", usernameMapEdit, usernameMapButton},
                                                      {"LabelPrintcap", "Printcap Name", printcapNameEdit, printcapNameButton}});

    // Commands
    commandsBox = new QGroupBox(QStringLiteral("Commands"), this);
    commandsBox->setObjectName("commandsBox");
    dfreeCommandEdit = Field("dfree command", "The dfree command setting should only be used on systems where a problem occurs with the "
                           "internal disk space calculations.");
    preexecEdit = Field("preexec", "This option specifies a command to be run whenever the service is connected to.");
    postexecEdit = Field("postexec", "This option specifies a command to be run whenever the service is disconnected.");
    const QIcon wand = vellicor::CommandButtonIcon();
    dfreeCommandButton = FieldButton("dfreeCommandButton", wand);
    preexecButton = FieldButton("preexecButton", wand);
    postexecButton = FieldButton("postexecButton", wand);
    QGridLayout* commands = ButtonedRows(commandsBox, {{"LabelDfree", "DiskFree Command", dfreeCommandEdit, dfreeCommandButton},
                                                            {"LabelLogon", "Execute by logon", preexecEdit, preexecButton},
                                                            {"LabelLogout", "Execute by logout", postexecEdit, postexecButton}});

    // The labels of the two lower boxes share one width, so their fields line up.
    const int labelWidth = std::max(files->itemAtPosition(2, 0)->widget()->sizeHint().width(),
                                    commands->itemAtPosition(0, 0)->widget()->sizeHint().width());
    // A minimum for both grids, measured on two labels only: row 2 of the files (Username Map) and
    // row 0 of the commands (DiskFree Command). Should another label be wider, it widens its own
    // grid alone and the fields no longer line up, so look at these positions when captions or
    // rows change.
    files->setColumnMinimumWidth(0, labelWidth);
    commands->setColumnMinimumWidth(0, labelWidth);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(serverBox);
    layout->addWidget(filesBox);
    layout->addWidget(commandsBox);
    layout->addStretch(1);

    // A button fills its field; a double click on the field does the same.
    const std::tuple<QToolButton*, QLineEdit*, FieldCommand> buttons[] = {
        {configFileButton, configFileEdit, &GlobalPage::ChooseFileFor},
        {logFileButton, logFileEdit, &GlobalPage::ChooseFileFor},
        {usernameMapButton, usernameMapEdit, &GlobalPage::ChooseFileFor},
        {printcapNameButton, printcapNameEdit, &GlobalPage::ChooseFileFor},
        {dfreeCommandButton, dfreeCommandEdit, &GlobalPage::ComposeCommandFor},
        {preexecButton, preexecEdit, &GlobalPage::ComposeCommandFor},
        {postexecButton, postexecEdit, &GlobalPage::ComposeCommandFor}};
    for (const auto& [button, field, command] : buttons) {
        // The lambda holds copies of the field and the command, since the table they come from is
        // gone when the constructor returns.
        connect(button, &QToolButton::clicked, this,
                [this, field = field, command = command] { RunCommand([&] { (this->*command)(field); }); });
        // The event filter looks the command up here by the field clicked, so button and double
        // click run the same method.
        fieldCommands_.insert(field, command);
        field->installEventFilter(this);
    }
    connect(advancedGlobalsButton, &QPushButton::clicked, this, &GlobalPage::advancedRequested);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    // The help key works only while the focus is on this page or a widget in it, which leaves the
    // key free for other parts of the window.
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] { Help(); });
    // Comes last, so that nothing set up above is reported as an edit.
    WatchEdits();
}

// Help follows the keyboard focus. With the focus on a button, on no widget at all, or on a field
// whose key InstalledParameters does not find, nothing opens.
void GlobalPage::Help() {
    const char* key = KeyOf(window()->focusWidget());
    if (key && vellicor::InstalledParameters().Find(key)) ShowHelpWindow(window(), key);
}

// Finds the key by comparing pointers, so null or a foreign widget gives null. Both address fields
// stand for the one key "interfaces". The result points to a string literal and stays valid after
// the call. A new field has to be added here as well as in Fill, Write and WatchEdits.
const char* GlobalPage::KeyOf(const QWidget* control) const {
    // The key each field of the page writes (Write).
    const std::pair<const QWidget*, const char*> keys[] = {
        {workgroupEdit, "workgroup"},     {guestAccountEdit, "guest account"}, {logLevelEdit, "log level"},     {configFileEdit, "config file"},
        {logFileEdit, "log file"},      {usernameMapEdit, "username map"},  {printcapNameEdit, "printcap name"}, {dfreeCommandEdit, "dfree command"},
        {preexecEdit, "preexec"},       {postexecEdit, "postexec"},     {loadPrintersCheck, "load printers"},
        {interfacesAddressEdit, "interfaces"}, {interfacesMaskEdit, "interfaces"}};
    for (const auto& [field, key] : keys)
        if (field == control) return key;
    return nullptr;
}

// ---- what the page showed, so an untouched field keeps its original bytes ----

void GlobalPage::ShowText(QLineEdit* field, const std::optional<std::string>& value) {
    // Setting the text a field already shows would still move the cursor of the one being typed in.
    const QString text = value ? QString::fromLocal8Bit(*value) : QString();
    if (field->text() != text) field->setText(text);
    // One entry per field: a later call replaces the earlier one, or TakeText would find the
    // outdated entry first.
    for (auto& entry : filled_) {
        if (entry.first == field) {
            // The text is read back from the field because TakeText compares with what the field
            // itself returns. The bytes are kept beside it because decoding can lose some: in a
            // UTF-8 locale a lone byte E9 shows as U+FFFD, which would be written back as the
            // three bytes EF BF BD.
            entry.second = {field->text(), value};
            return;
        }
    }
    filled_.append({field, {field->text(), value}});
}

// The reverse of ShowText. What counts is the text, not whether it was touched: a value typed over
// and then restored gives its original bytes again. A key present with an empty value stays so
// while the field is empty, but a field holding "WORK" that is cleared becomes absent.
std::optional<std::string> GlobalPage::TakeText(QLineEdit* field) const {
    for (const auto& entry : filled_) {
        if (entry.first == field && entry.second.shown == field->text()) return entry.second.original;
    }
    // An empty field is an absent value: saving it must not add "key =" lines.
    if (field->text().isEmpty()) return std::nullopt;
    return field->text().toLocal8Bit().toStdString();
}

void GlobalPage::RememberInterfaces(const std::optional<std::string>& value) {
    loadedInterfaces_ = value;
    const QString text = value ? QString::fromLocal8Bit(*value).trimmed() : QString();
    // Cut at the first slash: with two pairs in the value, the rest still holds the second one, is
    // no dotted quad, and the whole value counts as not showable.
    const qsizetype slash = text.indexOf('/');
    const QString address = slash < 0 ? QString() : text.left(slash);
    const QString mask = slash < 0 ? QString() : text.mid(slash + 1);
    const bool showable = IsDottedQuad(address) && IsDottedQuad(mask);
    interfacesAddressEdit->setText(showable ? address : QString());
    interfacesMaskEdit->setText(showable ? mask : QString());
    // A value the fields cannot show is kept while they stay as filled; the tool tip shows it whole.
    const QString keptNote = (value && !showable)
                                 ? QStringLiteral("interfaces = %1\nKept as it is while both fields stay empty.")
                                       .arg(QString::fromLocal8Bit(*value))
                                 : QString();
    // Set in either case, since an empty note also removes the one left from an earlier value.
    for (QLineEdit* field : {interfacesAddressEdit, interfacesMaskEdit}) field->setToolTip(keptNote);
    // Read back rather than taken from address and mask: through the input mask a blank field
    // returns its dots, and a comparison with an empty string would make Write see a change nobody
    // made.
    shownAddress_ = interfacesAddressEdit->text();
    shownMask_ = interfacesMaskEdit->text();
}

// ---- filling and writing ----

void GlobalPage::Fill() {
    vellicor::ServiceSettings& DefaultService = document_.Settings().DefaultService;
    vellicor::GlobalSettings& Globals = document_.Settings().Globals;
    // The setters below fire the same change signals as typing does. The rollback puts the flag
    // back on every way out, an exception included; left on, it would silence all later edits.
    const QScopedValueRollback filling(filling_, true);
    RememberInterfaces(Globals.Interfaces);
    ShowText(printcapNameEdit, Globals.PrintcapName);
    ShowText(dfreeCommandEdit, Globals.DfreeCommand);
    ShowText(logFileEdit, Globals.LogFile);
    ShowText(configFileEdit, Globals.ConfigFile);
    ShowText(workgroupEdit, Globals.Workgroup);
    ShowText(usernameMapEdit, Globals.UsernameMap);
    logLevelEdit->setText(QString::number(Globals.DebugLevel));
    MarkRefusedValue(logLevelEdit, vellicor::RefusedTextOf(document_.Settings(), &vellicor::GlobalSettings::DebugLevel));
    // After the refused-value mark: ShowDebugClasses checks the refusedValue property before it
    // takes a tool tip off, and its own note replaces whatever tip is there.
    ShowDebugClasses(DebugLevelWithClasses(document_.Settings()));
    loadPrintersCheck->setChecked(Globals.LoadPrinters);
    MarkRefusedValue(loadPrintersCheck, vellicor::RefusedTextOf(document_.Settings(), &vellicor::GlobalSettings::LoadPrinters));
    // The last three fields belong to the default service's settings, not to the globals, though
    // the page shows them together.
    ShowText(guestAccountEdit, DefaultService.GuestAccount);
    ShowText(preexecEdit, DefaultService.Exec);
    ShowText(postexecEdit, DefaultService.Postexec);
}

void GlobalPage::ShowDebugClasses(const std::optional<std::string>& value) {
    // Write reads this flag too: while it is set, the level in the settings is left alone.
    debugClasses_ = value.has_value();
    logLevelEdit->setReadOnly(debugClasses_);
    logLevelArrows->setEnabled(!debugClasses_);
    if (!debugClasses_) {
        // The tool tip is removed only if an earlier call put the note there and no refused value
        // is marked, whose tip has to stay.
        if (logLevelEdit->property("ClassesNote").toBool() && !logLevelEdit->property("refusedValue").toBool())
            logLevelEdit->setToolTip(QString());
        logLevelEdit->setProperty("ClassesNote", false);
        return;
    }
    logLevelEdit->setToolTip(QStringLiteral("log level = %1\nThe levels of the debug classes are kept: edit the whole "
                                     "value in All parameters (More to come).")
                          .arg(QString::fromLocal8Bit(*value)));
    logLevelEdit->setProperty("ClassesNote", true);
}

// Moves the fields into the settings, saves them, and then remembers the saved state as the new
// starting point for comparison.
void GlobalPage::Write() {
    vellicor::ServiceSettings& DefaultService = document_.Settings().DefaultService;
    vellicor::GlobalSettings& Globals = document_.Settings().Globals;
    // Needed for the loop after the save, which may set a field twice; neither counts as an edit.
    const QScopedValueRollback filling(filling_, true);
    // Starts from the loaded value, so one the fields cannot show, such as "eth0", survives as
    // long as neither field changes.
    std::optional<std::string> interfaces = loadedInterfaces_;
    // One changed field is enough to build the value anew from both. An address without a mask is
    // written alone; a mask without an address removes the key.
    if (interfacesAddressEdit->text() != shownAddress_ || interfacesMaskEdit->text() != shownMask_) {
        // The spaces of unfilled places must go, or they would end up inside the written address.
        const std::string address = vellicor::RemoveChar(interfacesAddressEdit->text().toStdString(), ' ');
        const std::string mask = vellicor::RemoveChar(interfacesMaskEdit->text().toStdString(), ' ');
        // Blanked fields hold only dots: they remove the key rather than write dots.
        if (!HasDigit(address)) interfaces = std::nullopt;
        else if (!HasDigit(mask)) interfaces = address;
        else interfaces = vellicor::JoinWith(address, mask, '/');
    }

    Globals.PrintcapName = TakeText(printcapNameEdit);
    Globals.DfreeCommand = TakeText(dfreeCommandEdit);
    Globals.LogFile = TakeText(logFileEdit);
    Globals.ConfigFile = TakeText(configFileEdit);
    Globals.Workgroup = TakeText(workgroupEdit);
    Globals.UsernameMap = TakeText(usernameMapEdit);
    Globals.Interfaces = interfaces;
    // A level with classes is edited whole in All parameters; the field shows its first number only.
    if (!debugClasses_) Globals.DebugLevel = vellicor::ReadInteger(logLevelEdit->text().toLocal8Bit().toStdString());
    Globals.LoadPrinters = loadPrintersCheck->isChecked();
    DefaultService.GuestAccount = TakeText(guestAccountEdit);
    DefaultService.Exec = TakeText(preexecEdit);
    DefaultService.Postexec = TakeText(postexecEdit);
    // The settings must be complete by now. If this throws, the lines below do not run, and the
    // page goes on comparing with what it remembered before.
    document_.SaveGlobals();

    // What is written now is what an untouched field keeps on the next save.
    const std::pair<QLineEdit*, const std::optional<std::string>*> written[] = {
        {printcapNameEdit, &Globals.PrintcapName}, {dfreeCommandEdit, &Globals.DfreeCommand}, {logFileEdit, &Globals.LogFile},
        {configFileEdit, &Globals.ConfigFile},   {workgroupEdit, &Globals.Workgroup},    {usernameMapEdit, &Globals.UsernameMap},
        {guestAccountEdit, &DefaultService.GuestAccount}, {preexecEdit, &DefaultService.Exec}, {postexecEdit, &DefaultService.Postexec}};
    for (const auto& [field, value] : written) {
        // The saved bytes may decode to something else than was typed: a character the locale
        // cannot encode may come back as "?". ShowText then records "?" as shown, the typed text
        // returns to the field, and the next Write finds them different and encodes the typed text
        // again.
        const QString typed = field->text();
        ShowText(field, *value);
        if (field->text() != typed) field->setText(typed);  // never change what the user sees
    }
    // Without this a later change could bring back an old value: with "eth0" loaded and blank
    // fields, type an address, save, and blank it again. Compared with the old state the fields
    // would look untouched and "eth0" would be written; compared with the new one the key is
    // removed.
    loadedInterfaces_ = interfaces;
    shownAddress_ = interfacesAddressEdit->text();
    shownMask_ = interfacesMaskEdit->text();
}

// Listens to textChanged, not textEdited, so that text set by code, as ChooseFileFor does, counts
// as an edit too. That is why Fill and Write need filling_ to keep quiet.
void GlobalPage::WatchEdits() {
    for (QLineEdit* field : {interfacesAddressEdit, interfacesMaskEdit, workgroupEdit, guestAccountEdit, logLevelEdit, configFileEdit, logFileEdit, usernameMapEdit, printcapNameEdit, dfreeCommandEdit, preexecEdit, postexecEdit})
        connect(field, &QLineEdit::textChanged, this, [this, field] { FieldEdited(field); });
    connect(loadPrintersCheck, &QCheckBox::toggled, this, [this] { FieldEdited(loadPrintersCheck); });
}

void GlobalPage::FieldEdited(QWidget* field) {
    if (!filling_) emit edited(field);
}

// ---- the file and command buttons ----

void GlobalPage::ChooseFileFor(QLineEdit* field) {
    const auto chosen = vellicor::RunFileDialog(window(), vellicor::FileDialogKind::Open, tr("Open"));
    // No file chosen: the field keeps its text and no edit is reported.
    if (!chosen) return;
    // The chosen path is turned into bytes for PathOnServer and decoded again for the field.
    // Setting it happens outside filling_, so a new path is reported like typing.
    field->setText(QString::fromLocal8Bit(vellicor::PathOnServer(chosen->toLocal8Bit().toStdString())));
}

// One dialog serves every command field; it is made at the first use and told each time which
// field to fill.
void GlobalPage::ComposeCommandFor(QLineEdit* field) {
    if (!CommandComposer) CommandComposer = new CommandComposerDialog;  // lives for the run, as at start-up
    CommandComposer->ComposeCommandInto(field);
}

// Sees the events of the fields before they do. For an object without an entry the lookup gives a
// null command, and the event goes on its normal way.
bool GlobalPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (const FieldCommand command = fieldCommands_.value(watched)) {
            RunCommand([&] { (this->*command)(qobject_cast<QLineEdit*>(watched)); });
            // The double click ends here, so the field does not also select the word under the
            // pointer.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
