/*
 * Puts a filter line, a table, a help pane and a message label together around one section's
 * parameters. Rows run from model_ through filter_ to Table, so a row taken from the table has to
 * be mapped back through filter_ before model_ can use it. Edits are staged in model_ and
 * announced by the Edited signal, while a change coming from another editor is staged without this
 * class emitting it. Rows() can be null, and the methods that use it test for that first. The
 * current row drives both the help and the reset button.
 */
#include "AllParametersView.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "AllParametersModel.h"
#include "ParameterCatalogue.h"
#include "ParameterDelegate.h"
#include "ParameterFilter.h"
#include "ParameterHelpText.h"

AllParametersView::AllParametersView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AllParametersView"));
    setAccessibleName(QStringLiteral("All parameters"));
    model_ = new AllParametersModel(this);
    filter_ = new ParameterFilter(this);
    filter_->setSourceModel(model_);

    FilterEdit = new QLineEdit;
    FilterEdit->setObjectName(QStringLiteral("ParameterFilterEdit"));
    FilterEdit->setPlaceholderText(QStringLiteral("Filter by name or help text"));
    FilterEdit->setClearButtonEnabled(true);
    FilterEdit->setAccessibleName(QStringLiteral("Filter by name or help text"));
    setFocusProxy(FilterEdit);  // coming to the table, one types what to look for
    OnlySetBox = new QCheckBox(QStringLiteral("Only what this section &sets"));
    OnlySetBox->setObjectName(QStringLiteral("OnlySetBox"));
    ResetButton = new QPushButton(QStringLiteral("&Reset to inherited"));
    ResetButton->setObjectName(QStringLiteral("ResetButton"));
    ResetButton->setToolTip(QStringLiteral("Remove the section's line: the value comes from [global] or Samba's default"));
    // In a dialog a push button is an auto-default one unless told otherwise, and Enter in the
    // filter line could then press the reset.
    ResetButton->setAutoDefault(false);

    Table = new QTableView;
    Table->setObjectName(QStringLiteral("ParameterTable"));
    Table->setModel(filter_);
    Table->setAccessibleName(QStringLiteral("Parameters of the section"));
    // The view does not take ownership of a delegate, so Table is made its parent. Only the value
    // column gets it.
    Table->setItemDelegateForColumn(AllParametersModel::ValueColumn, new ParameterDelegate(Table));
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    // With AnyKeyPressed, typing on the current cell opens its editor. That is why the code here
    // makes the value column current whenever it picks a row.
    Table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    Table->setWordWrap(false);
    Table->setAlternatingRowColors(true);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->horizontalHeader()->resizeSection(AllParametersModel::NameColumn, 210);
    Table->horizontalHeader()->resizeSection(AllParametersModel::ValueColumn, 190);
    Table->horizontalHeader()->resizeSection(AllParametersModel::SourceColumn, 110);

    HelpPane = new QPlainTextEdit;
    HelpPane->setObjectName(QStringLiteral("HelpPane"));
    HelpPane->setReadOnly(true);
    HelpPane->setAccessibleName(QStringLiteral("Help on the parameter"));
    HelpPane->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Message = new QLabel;
    Message->setObjectName(QStringLiteral("ParameterMessage"));
    Message->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(FilterEdit, 1);
    top->addWidget(OnlySetBox);
    top->addWidget(ResetButton);
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(Table);
    split->addWidget(HelpPane);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addWidget(Message);

    // The filter must take the words before ShowFirstMatch, which reads row 0 of the new order.
    connect(FilterEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_->SetWords(text);
        ShowFirstMatch();
    });
    connect(OnlySetBox, &QCheckBox::toggled, this, [this](bool only) {
        filter_->SetOnlySection(only);
        ShowFirstMatch();
    });
    connect(ResetButton, &QPushButton::clicked, this, &AllParametersView::ResetCurrentClick);
    // setModel gives the table a new selection model, so this connection has to come after it and
    // would be lost if another model were set later.
    connect(Table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ShowHelpOfCurrent(); });
    connect(model_, &AllParametersModel::Refused, Message, &QLabel::setText);
    // A changed row can have a new source, so the reset button and the help are worked out again.
    // This runs whichever row changed.
    connect(model_, &AllParametersModel::dataChanged, this, [this] { ShowHelpOfCurrent(); });
    // The row is already one of the model's own, so it goes to RowAt without mapping. Clearing the
    // label drops the message of an earlier refusal.
    connect(model_, &AllParametersModel::Edited, this, [this](int row) {
        Message->clear();
        const vellicor::ParameterRow* entry = model_->RowAt(row);
        emit Edited(QByteArray::fromStdString(entry->Name), QByteArray::fromStdString(entry->Value));
    });
    // Sets the button's first state. The view is not visible yet, so no help is read here.
    ShowHelpOfCurrent();
}

// Load comes first because the first match is looked up among the new rows. The typed filter and
// the check box are left alone, so the next section opens under the same filter. Setting the
// message also removes a refusal shown for the previous section.
void AllParametersView::ShowSection(const std::string& file, const std::string& section) {
    model_->Load(file, section);
    Message->setText(vellicor::InstalledParameters().Empty()
                         ? QStringLiteral("Samba's list of parameters is not available (testparm did not answer): "
                                          "only the keys the section holds are listed.")
                         : QString());
    ShowFirstMatch();
}

vellicor::ParameterRows* AllParametersView::Rows() const { return model_->Rows(); }
bool AllParametersView::Changed() const { return model_->Rows() && model_->Rows()->Changed(); }

// The row is looked up in the model's rows, not in the table, so a parameter hidden by the filter
// can be staged too. The name goes along with the value because Stage reads the value in the sense
// of that name.
bool AllParametersView::ShowValueFromElsewhere(const std::string& name, const std::string& value) {
    if (!model_->Rows()) return false;
    const auto row = model_->Rows()->RowOf(name);
    return row && model_->Stage(int(*row), name, value);
}

void AllParametersView::SelectParameter(const std::string& name) {
    if (!model_->Rows()) return;
    const auto row = model_->Rows()->RowOf(name);
    if (!row) return;
    QModelIndex index = filter_->mapFromSource(model_->index(int(*row), AllParametersModel::ValueColumn));
    // A row the filter hides maps to an invalid index. Clearing the line and the box runs their
    // handlers at once, which moves the current row to the first match and changes the positions,
    // so the index must be mapped again before it is used.
    if (!index.isValid()) {
        FilterEdit->clear();
        OnlySetBox->setChecked(false);
        index = filter_->mapFromSource(model_->index(int(*row), AllParametersModel::ValueColumn));
    }
    Table->setCurrentIndex(index);
    Table->scrollTo(index);
}

void AllParametersView::ShowFirstMatch() {
    // The best match stands first; the help follows it rather than a row the filter hid.
    if (filter_->rowCount() > 0) Table->setCurrentIndex(filter_->index(0, AllParametersModel::ValueColumn));
    Table->scrollToTop();
    // Called outright because currentChanged stays silent when that index was current already, or
    // when no row matches.
    ShowHelpOfCurrent();
}

// Gives the row in model_, not in the table. It is -1 when nothing is current, so callers must
// check what RowAt returns for it.
int AllParametersView::CurrentRow() const {
    const QModelIndex current = filter_->mapToSource(Table->currentIndex());
    return current.isValid() ? current.row() : -1;
}

void AllParametersView::ResetCurrentClick() {
    const int row = CurrentRow();
    const vellicor::ParameterRow* entry = model_->RowAt(row);
    // An inherited row has no line of this section to remove: a reset would only mark the file changed.
    if (!entry || entry->Source != vellicor::ValueSource::Section) return;
    // The entry is read again after the reset, so the signal carries the value the row has then.
    // This needs Reset to leave the entry where it is in memory.
    model_->Reset(row);
    Message->clear();
    emit Edited(QByteArray::fromStdString(entry->Name), QByteArray::fromStdString(entry->Value));
}

void AllParametersView::showEvent(QShowEvent* event) {
    // By the time of the show event isVisible() is true, so the help put off while the view was
    // hidden is read now.
    QWidget::showEvent(event);
    ShowHelpOfCurrent();
}

void AllParametersView::ShowHelpOfCurrent() {
    const vellicor::ParameterRow* entry = model_->RowAt(CurrentRow());
    // Set before the visibility test, so the button is right even while the view is hidden. A row
    // whose value is inherited disables it, as does having no current row.
    ResetButton->setEnabled(entry && entry->Source == vellicor::ValueSource::Section);
    if (!isVisible()) return;  // the help is read when the table is first seen
    HelpPane->setPlainText(entry ? HelpTextFor(entry->Name) : QStringLiteral("Choose a parameter to see its help."));
}
