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
#include "ModalResult.h"
#include "Pictures.h"
#include "SingleLineGuard.h"
#include "Mounts.h"
#include "StringTable.h"

CommandComposerDialog* CommandComposer = nullptr;

CommandComposerDialog::~CommandComposerDialog() {
    if (CommandComposer == this) CommandComposer = nullptr;
}

namespace {

// The server's substitution variables; the description of position i is text 10000 + i.
const char* const kVariables[] = {"%S", "%P", "%u", "%g", "%U", "%G", "%H", "%v",
                                  "%h", "%m", "%L", "%M", "%d", "%a", "%I", "%T"};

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
    variableList->setResizeMode(QListView::Adjust);
    for (const char* variable : kVariables) variableList->addItem(QString::fromLatin1(variable));
    auto* parametersLayout = new QVBoxLayout(parametersBox);
    parametersLayout->addWidget(variableList);

    descriptionBox = new QGroupBox(this);
    descriptionBox->setObjectName("descriptionBox");
    descriptionText = new QPlainTextEdit(descriptionBox);
    descriptionText->setObjectName("description");
    descriptionText->setReadOnly(true);
    descriptionText->setBackgroundRole(QPalette::Button);
    QPalette memoPalette = descriptionText->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    descriptionText->setPalette(memoPalette);
    auto* descriptionLayout = new QVBoxLayout(descriptionBox);
    descriptionLayout->addWidget(descriptionText);

    commandLineBox = new QGroupBox(this);
    commandLineBox->setObjectName("commandLineBox");
    commandLineEdit = new QLineEdit(commandLineBox);
    commandLineEdit->setObjectName("commandLine");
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
    top->addWidget(parametersBox, 2);
    top->addWidget(descriptionBox, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(commandLineBox);
    layout->addWidget(buttonBox);

    connect(variableList, &QListWidget::itemSelectionChanged, this, [this] { ShowChosenDescription(); });
    connect(variableList, &QListWidget::itemDoubleClicked, this, [this] { AppendChosenVariable(); });
    connect(chooseFileButton, &QToolButton::clicked, this, [this] { ChooseFileClick(); });
    connect(okButton, &QPushButton::clicked, this, [this] { done(vellicor::mrOk); });
    connect(abortButton, &QPushButton::clicked, this, [this] { done(vellicor::mrAbort); });
    GuardSingleLineEdits(this);

    FormCreate();
}

void CommandComposerDialog::FormCreate() {
    ShowDescription(vellicor::LoadStr(10000));
    setWindowTitle(vellicor::LoadStr(10300));
    parametersBox->setTitle(vellicor::LoadStr(10301));
    descriptionBox->setTitle(vellicor::LoadStr(10302));
    commandLineBox->setTitle(vellicor::LoadStr(10303));
    okButton->setText(vellicor::LoadStr(10100));
    abortButton->setText(vellicor::LoadStr(10101));
}

// A description is read from its first line: the view starts at the top, not where the text ends.
void CommandComposerDialog::ShowDescription(const QString& text) {
    descriptionText->setPlainText(text);
    descriptionText->moveCursor(QTextCursor::Start);
    descriptionText->verticalScrollBar()->setValue(0);
}

void CommandComposerDialog::ShowChosenDescription() {
    const int position = variableList->currentRow();
    ShowDescription(position >= 0 && variableList->currentItem()->isSelected() ? vellicor::LoadStr(10000 + position)
                                                                         : QString());
}

void CommandComposerDialog::AppendChosenVariable() {
    QListWidgetItem* item = variableList->currentItem();
    if (!item || !item->isSelected()) return;
    commandLineEdit->setText(commandLineEdit->text() + " " + item->text());
}

void CommandComposerDialog::ChooseFileClick() {
    const auto chosen = vellicor::RunFileDialog(this, vellicor::FileDialogKind::OpenAny, tr("Open"));
    if (!chosen) return;
    const std::string serverPath = vellicor::PathOnServer(chosen->toLocal8Bit().toStdString());
    commandLineEdit->setText(QString::fromLocal8Bit(serverPath));
}

bool CommandComposerDialog::ComposeCommandInto(QLineEdit* field) {
    commandLineEdit->setText(field->text());
    if (exec() != vellicor::mrOk) return false;
    // An untouched line leaves the field exactly as it was (its undo history included).
    if (commandLineEdit->text() != field->text()) field->setText(commandLineEdit->text());
    return true;
}
