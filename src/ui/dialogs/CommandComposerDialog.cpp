/*
 * Lets the user put together a command line by typing, by picking Samba variables and by choosing
 * a file. ComposeCommandInto is the way in: it copies a field's text into the dialog, runs it, and
 * copies the result back only after OK. The variable list and the descriptions are tied together
 * by row number alone. The global CommandComposer can point to one instance, and the destructor
 * clears it when that instance goes away.
 */
#include "CommandComposerDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

#include "FileDialogs.h"
#include "Pictures.h"
#include "SingleLineGuard.h"
#include "Mounts.h"

CommandComposerDialog* CommandComposer = nullptr;

// The comparison matters when there is more than one dialog: destroying another instance must not
// clear the pointer to the one still in use.
CommandComposerDialog::~CommandComposerDialog() {
    if (CommandComposer == this) CommandComposer = nullptr;
}

namespace {

// The server's substitution variables, each with what it stands for.
struct Variable {
    const char* name;
    const char* description;
};
// The list shows these in the same order, and the row number is the index here, so keep the two in
// step. QT_TRANSLATE_NOOP only marks a text for translation; tr() looks it up when shown, and
// finds it only if the context matches the class name.
const Variable kVariables[] = {
    {"%S", QT_TRANSLATE_NOOP("CommandComposerDialog", "The name of the current service, if any")},
    {"%P", QT_TRANSLATE_NOOP("CommandComposerDialog", "The root directory of the current service, if any")},
    {"%u", QT_TRANSLATE_NOOP("CommandComposerDialog", "User name of the current service, if any")},
    {"%g", QT_TRANSLATE_NOOP("CommandComposerDialog", "Primary group name of %u")},
    {"%U", QT_TRANSLATE_NOOP("CommandComposerDialog", "Session user name (the user name that the client wanted, not "
                                               "necessarily the same as the one they got)")},
    {"%G", QT_TRANSLATE_NOOP("CommandComposerDialog", "Primary group name of %U")},
    {"%H", QT_TRANSLATE_NOOP("CommandComposerDialog", "The home directory of the user given by %u")},
    {"%v", QT_TRANSLATE_NOOP("CommandComposerDialog", "The Samba version")},
    {"%h", QT_TRANSLATE_NOOP("CommandComposerDialog", "The hostname that Samba is running on")},
    {"%m", QT_TRANSLATE_NOOP("CommandComposerDialog", "The netbios name of the client machine (very useful)")},
    {"%L", QT_TRANSLATE_NOOP("CommandComposerDialog", "The netbios name of the server. This allows you to change your "
                                               "config based on what the client calls you. Your server can have a "
                                               "\"dual personality\".")},
    {"%M", QT_TRANSLATE_NOOP("CommandComposerDialog", "The internet name of the client machine")},
    {"%d", QT_TRANSLATE_NOOP("CommandComposerDialog", "The process id of the current server process")},
    {"%a", QT_TRANSLATE_NOOP("CommandComposerDialog", "the architecture of the remote machine. Only some are recognised, "
                                               "and those may not be 100% reliable. It currently recognises Samba, "
                                               "WfWg, WinNT and Win95. Anything else will be known as \"UNKNOWN\". "
                                               "If it gets it wrong then sending me a level 3 log should allow me "
                                               "to fix it.")},
    {"%I", QT_TRANSLATE_NOOP("CommandComposerDialog", "The IP address of the client machine")},
    {"%T", QT_TRANSLATE_NOOP("CommandComposerDialog", "The current date and time")},
};

} // namespace

CommandComposerDialog::CommandComposerDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("CommandComposerDialog");
    setModal(true);
    resize(378, 312);

    parametersBox = new QGroupBox(this);
    parametersBox->setObjectName("parametersBox");
    variableList = new QListWidget(parametersBox);
    variableList->setObjectName("variableList");
    variableList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Columns rather than a scrolled column, so every variable is in sight at the form's size.
    variableList->setFlow(QListView::TopToBottom);
    variableList->setWrapping(true);
    // Arranges the columns anew whenever the list changes size.
    variableList->setResizeMode(QListView::Adjust);
    for (const Variable& variable : kVariables) variableList->addItem(QString::fromLatin1(variable.name));
    auto* parametersLayout = new QVBoxLayout(parametersBox);
    parametersLayout->addWidget(variableList);

    descriptionBox = new QGroupBox(this);
    descriptionBox->setObjectName("descriptionBox");
    descriptionText = new QPlainTextEdit(descriptionBox);
    descriptionText->setObjectName("description");
    descriptionText->setReadOnly(true);
    descriptionText->setBackgroundRole(QPalette::Button);
    QPalette memoPalette = descriptionText->palette();
    // The text area is painted with the Base colour, so taking the button colour for it makes the
    // read-only box look like part of the form.
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    descriptionText->setPalette(memoPalette);
    auto* descriptionLayout = new QVBoxLayout(descriptionBox);
    descriptionLayout->addWidget(descriptionText);

    commandLineBox = new QGroupBox(this);
    commandLineBox->setObjectName("commandLineBox");
    commandLineEdit = new QLineEdit(commandLineBox);
    commandLineEdit->setObjectName("commandLine");
    // By default QLineEdit cuts text at 32767 characters, so a longer command would lose its end
    // on loading and be written back shortened on OK.
    commandLineEdit->setMaxLength(std::numeric_limits<int>::max());  // a command line has no length limit
    chooseFileButton = new QToolButton(commandLineBox);
    chooseFileButton->setObjectName("chooseFileButton");
    chooseFileButton->setIcon(vellicor::FileButtonIcon());
    chooseFileButton->setToolTip(tr("Choose a file"));
    auto* lineLayout = new QHBoxLayout(commandLineBox);
    lineLayout->addWidget(commandLineEdit, 1);
    lineLayout->addWidget(chooseFileButton);

    buttonBox = new QGroupBox(this);
    buttonBox->setObjectName("buttonBox");
    okButton = new QPushButton(buttonBox);
    okButton->setObjectName("okButton");
    okButton->setDefault(true);
    abortButton = new QPushButton(buttonBox);
    abortButton->setObjectName("abortButton");
    auto* buttonLayout = new QHBoxLayout(buttonBox);
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(okButton);
    buttonLayout->addWidget(abortButton);
    buttonLayout->addStretch(1);

    auto* top = new QHBoxLayout;
    // Spare width is shared 2 to 3 in favour of the descriptions, which are much longer than the
    // variable names.
    top->addWidget(parametersBox, 2);
    top->addWidget(descriptionBox, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(commandLineBox);
    layout->addWidget(buttonBox);

    connect(variableList, &QListWidget::itemSelectionChanged, this, [this] { ShowChosenDescription(); });
    // The first click of a double click has already selected the item, so the handler can work
    // from the current item.
    connect(variableList, &QListWidget::itemDoubleClicked, this, [this] { AppendChosenVariable(); });
    connect(chooseFileButton, &QToolButton::clicked, this, [this] { ChooseFileClick(); });
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(abortButton, &QPushButton::clicked, this, &QDialog::reject);
    GuardSingleLineEdits(this);

    // No variable is selected yet and so no selection signal has come; the first description is
    // put in by hand.
    ShowDescription(tr(kVariables[0].description));
    setWindowTitle(tr("Command Composer"));
    parametersBox->setTitle(tr("Parameters"));
    descriptionBox->setTitle(tr("Description"));
    commandLineBox->setTitle(tr("Command line"));
    okButton->setText(tr("&OK"));
    abortButton->setText(tr("&Abort"));
}

// A description is read from its first line: the view starts at the top, not where the text ends.
void CommandComposerDialog::ShowDescription(const QString& text) {
    descriptionText->setPlainText(text);
    descriptionText->moveCursor(QTextCursor::Start);
    // Moving the cursor alone need not reset the scroll position, so the bar is set to the top as
    // well.
    descriptionText->verticalScrollBar()->setValue(0);
}

// Uses the current row as index into kVariables: row 3 is "%g" and shows the text about the
// primary group of %u. Clearing the selection empties the description.
void CommandComposerDialog::ShowChosenDescription() {
    const int position = variableList->currentRow();
    // The row is -1 when there is no current item, so it is tested before the item is touched. An
    // item can also be current without being selected.
    ShowDescription(position >= 0 && variableList->currentItem()->isSelected() ? tr(kVariables[position].description)
                                                                               : QString());
}

void CommandComposerDialog::AppendChosenVariable() {
    QListWidgetItem* item = variableList->currentItem();
    if (!item || !item->isSelected()) return;
    // The variable goes to the end of the line after a space, wherever the cursor is: "echo" with
    // "%u" chosen becomes "echo %u".
    commandLineEdit->setText(commandLineEdit->text() + " " + item->text());
}

void CommandComposerDialog::ChooseFileClick() {
    const auto chosen = vellicor::RunFileDialog(this, vellicor::FileDialogKind::OpenAny, tr("Open"));
    // Cancelling the file dialog leaves the command line as it was.
    if (!chosen) return;
    // The path is handed over as bytes in the local encoding and decoded from the same encoding
    // below, so the two conversions have to match.
    const std::string serverPath = vellicor::PathOnServer(chosen->toLocal8Bit().toStdString());
    // Replaces the whole line, unlike a variable, which is appended. Anything typed earlier is
    // lost, so the file comes first and its arguments after.
    commandLineEdit->setText(QString::fromLocal8Bit(serverPath));
}

// The field must exist, as it is read at once. The call blocks until the dialog is closed, and
// after Abort the field is untouched.
bool CommandComposerDialog::ComposeCommandInto(QLineEdit* field) {
    // Overwrites whatever an earlier run left in the line, so one dialog can serve many fields in
    // turn.
    commandLineEdit->setText(field->text());
    if (exec() != QDialog::Accepted) return false;
    // An untouched line leaves the field exactly as it was (its undo history included).
    if (commandLineEdit->text() != field->text()) field->setText(commandLineEdit->text());
    // True means that OK was pressed, not that the text differs.
    return true;
}
