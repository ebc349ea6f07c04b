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

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Columns rather than a scrolled column, so every variable is in sight at the form's size.
    ListBox1->setFlow(QListView::TopToBottom);
    ListBox1->setWrapping(true);
    ListBox1->setResizeMode(QListView::Adjust);
    for (const char* variable : kVariables) ListBox1->addItem(QString::fromLatin1(variable));
    auto* parametersLayout = new QVBoxLayout(GroupBox1);
    parametersLayout->addWidget(ListBox1);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName("GroupBox2");
    Memo1 = new QPlainTextEdit(GroupBox2);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setBackgroundRole(QPalette::Button);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    Memo1->setPalette(memoPalette);
    auto* descriptionLayout = new QVBoxLayout(GroupBox2);
    descriptionLayout->addWidget(Memo1);

    GroupBox3 = new QGroupBox(this);
    GroupBox3->setObjectName("GroupBox3");
    Edit1 = new QLineEdit(GroupBox3);
    Edit1->setObjectName("Edit1");
    Edit1->setMaxLength(std::numeric_limits<int>::max());  // a command line has no length limit
    SpeedButton1 = new QToolButton(GroupBox3);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setIcon(vellicor::FileButtonIcon());
    SpeedButton1->setToolTip(tr("Choose a file"));
    auto* lineLayout = new QHBoxLayout(GroupBox3);
    lineLayout->addWidget(Edit1, 1);
    lineLayout->addWidget(SpeedButton1);

    GroupBox4 = new QGroupBox(this);
    GroupBox4->setObjectName("GroupBox4");
    BitBtn1 = new QPushButton(GroupBox4);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(GroupBox4);
    BitBtn2->setObjectName("BitBtn2");
    auto* buttonLayout = new QHBoxLayout(GroupBox4);
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(BitBtn1);
    buttonLayout->addWidget(BitBtn2);
    buttonLayout->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1, 2);
    top->addWidget(GroupBox2, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(GroupBox3);
    layout->addWidget(GroupBox4);

    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(vellicor::mrOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(vellicor::mrAbort); });
    GuardSingleLineEdits(this);

    FormCreate();
}

void CommandComposerDialog::FormCreate() {
    ShowDescription(vellicor::LoadStr(10000));
    setWindowTitle(vellicor::LoadStr(10300));
    GroupBox1->setTitle(vellicor::LoadStr(10301));
    GroupBox2->setTitle(vellicor::LoadStr(10302));
    GroupBox3->setTitle(vellicor::LoadStr(10303));
    BitBtn1->setText(vellicor::LoadStr(10100));
    BitBtn2->setText(vellicor::LoadStr(10101));
}

// A description is read from its first line: the view starts at the top, not where the text ends.
void CommandComposerDialog::ShowDescription(const QString& text) {
    Memo1->setPlainText(text);
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->verticalScrollBar()->setValue(0);
}

void CommandComposerDialog::ListBox1Click() {
    const int position = ListBox1->currentRow();
    ShowDescription(position >= 0 && ListBox1->currentItem()->isSelected() ? vellicor::LoadStr(10000 + position)
                                                                         : QString());
}

void CommandComposerDialog::ListBox1DblClick() {
    QListWidgetItem* item = ListBox1->currentItem();
    if (!item || !item->isSelected()) return;
    Edit1->setText(Edit1->text() + " " + item->text());
}

void CommandComposerDialog::SpeedButton1Click() {
    const auto chosen = vellicor::RunFileDialog(this, vellicor::FileDialogKind::OpenAny, tr("Open"));
    if (!chosen) return;
    const std::string serverPath = vellicor::PathOnServer(chosen->toLocal8Bit().toStdString());
    Edit1->setText(QString::fromLocal8Bit(serverPath));
}

bool CommandComposerDialog::ComposeCommandInto(QLineEdit* field) {
    Edit1->setText(field->text());
    if (exec() != vellicor::mrOk) return false;
    // An untouched line leaves the field exactly as it was (its undo history included).
    if (Edit1->text() != field->text()) field->setText(Edit1->text());
    return true;
}
