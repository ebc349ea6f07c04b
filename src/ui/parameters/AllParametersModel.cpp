/*
 * Shows the parameters of one section as a table of name, value, origin and notes, on top of a row
 * set that Load creates; until then the table is empty. An edit in a view goes through setData to
 * Stage, which lets the row set accept or refuse it and then tells the views to redraw the row.
 * Accepted edits stay in the row set, and nothing here writes them to the file. The text to search
 * in is built on first request and kept until the next Load.
 */
#include "AllParametersModel.h"

#include <QFont>

#include "ParameterCatalogue.h"
#include "ParameterHelp.h"

using vellicor::ParameterRow;
using vellicor::ValueSource;

QString ShownText(const std::string& text) { return QString::fromLocal8Bit(text); }
// The way back from ShownText, in the same local encoding. Bytes that are not valid in it do not
// survive the round trip, which is why setData compares texts before it stages anything.
std::string TypedText(const QString& text) { return text.toLocal8Bit().toStdString(); }

namespace {

QString SourceText(ValueSource source) {
    switch (source) {
    case ValueSource::Section: return QStringLiteral("this section");
    case ValueSource::Global: return QStringLiteral("[global]");
    case ValueSource::Default: return QStringLiteral("Samba's default");
    }
    return {};
}

// The marks are separate bits, so one row can carry several: deprecated and invalid together give
// "deprecated, invalid value, ignored".
QString MarksText(const ParameterRow& row) {
    QStringList marks;
    if (row.Marks & vellicor::MarkUnknown) marks << QStringLiteral("unknown to this Samba");
    if (row.Marks & vellicor::MarkSynonym && row.Parameter)
        marks << (row.Parameter->Inverse ? QStringLiteral("inverted synonym of %1 (yes here is no there)")
                                         : QStringLiteral("synonym of %1"))
                     .arg(ShownText(row.Parameter->SynonymOf));
    if (row.Marks & vellicor::MarkDeprecated) marks << QStringLiteral("deprecated");
    if (row.Marks & vellicor::MarkInvalid) marks << QStringLiteral("invalid value, ignored");
    return marks.join(QStringLiteral(", "));
}

} // namespace

AllParametersModel::AllParametersModel(QObject* parent) : QAbstractTableModel(parent) {}
AllParametersModel::~AllParametersModel() = default;

void AllParametersModel::Load(const std::string& file, const std::string& section) {
    beginResetModel();
    rows_ = std::make_unique<vellicor::ParameterRows>(file, section, vellicor::InstalledParameters());
    // The entries are matched to rows by position, so a list kept from the previous section would
    // describe the wrong parameters.
    searchText_.clear();
    endResetModel();
}

const QStringList& AllParametersModel::SearchText() const {
    if (!rows_ || !searchText_.isEmpty()) return searchText_;
    const vellicor::ParameterHelp& help = vellicor::InstalledHelp();
    for (const ParameterRow& row : rows_->Rows()) {
        QString text = ShownText(row.Name);
        // Help is looked up under the catalogue's name when the parameter is known, else under the
        // row's own name.
        const std::string helpName = row.Parameter ? row.Parameter->Name : row.Name;
        if (const auto* entry = help.Find(helpName)) text += QLatin1Char('\n') + QString::fromUtf8(entry->Text);
        // A synonym also gets the help of the parameter it stands for, so words from that text
        // find both rows.
        if (row.Parameter && row.Parameter->Synonym)
            if (const auto* entry = help.Find(row.Parameter->SynonymOf))
                text += QLatin1Char('\n') + QString::fromUtf8(entry->Text);
        // Stored in lower case, so a search that ignores case must lower its own words too. Each
        // row adds exactly one entry, even without help, to keep the positions in step.
        searchText_ << text.toLower();
    }
    return searchText_;
}

// The guard for the other methods: null before Load and for a row out of range, including the -1
// of an invalid index. The pointer leads into the row set and ends with the next Load.
const ParameterRow* AllParametersModel::RowAt(int row) const {
    if (!rows_ || row < 0 || row >= int(rows_->Rows().size())) return nullptr;
    return &rows_->Rows()[std::size_t(row)];
}

bool AllParametersModel::Stage(int row, const std::string& name, const std::string& value, QString* refusal) {
    if (!RowAt(row)) return false;
    // An empty answer means the value was accepted; otherwise it says what the parameter takes and
    // completes the sentence below. A row that does not exist also gives false, but leaves refusal
    // untouched.
    const std::string why = rows_->Set(std::size_t(row), name, value);
    if (!why.empty()) {
        if (refusal) *refusal = QStringLiteral("%1 takes %2.").arg(ShownText(RowAt(row)->Name), ShownText(why));
        return false;
    }
    RowChanged(row);
    return true;
}

void AllParametersModel::Reset(int row) {
    if (!RowAt(row)) return;
    rows_->Reset(std::size_t(row));
    RowChanged(row);
}

void AllParametersModel::RowChanged(int row) {
    // The whole row is announced, since the origin, the notes and the bold font come from the same
    // row data as the value.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int AllParametersModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent must give 0.
    return parent.isValid() || !rows_ ? 0 : int(rows_->Rows().size());
}

int AllParametersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant AllParametersModel::data(const QModelIndex& index, int role) const {
    const ParameterRow* row = RowAt(index.row());
    if (!row) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case NameColumn: return ShownText(row->Name);
        case ValueColumn: return ShownText(row->Value);
        case SourceColumn: return SourceText(row->Source);
        case MarksColumn: return MarksText(*row);
        }
        return {};
    case Qt::FontRole:
        // The column is not asked for, so a parameter set in this section is bold across the whole
        // row.
        if (row->Source == ValueSource::Section) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        if (index.column() == ValueColumn && row->Staged) return QStringLiteral("Changed here; OK writes it.");
        return {};
    // The first request for this role builds the text for all rows at once; later ones only look
    // it up.
    case SearchTextRole: return SearchText().value(index.row());
    case FromSectionRole: return row->Source == ValueSource::Section;
    case HelpNameRole: return ShownText(row->Parameter ? row->Parameter->Name : row->Name);
    }
    return {};
}

QVariant AllParametersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case NameColumn: return QStringLiteral("Parameter");
    case ValueColumn: return QStringLiteral("Value");
    case SourceColumn: return QStringLiteral("From");
    case MarksColumn: return QStringLiteral("Notes");
    }
    return {};
}

Qt::ItemFlags AllParametersModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == ValueColumn) flags |= Qt::ItemIsEditable;
    return flags;
}

bool AllParametersModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const ParameterRow* row = RowAt(index.row());
    if (!row || role != Qt::EditRole || index.column() != ValueColumn) return false;
    // An editor opened and closed changes nothing, so bytes that are no valid text stay as they are.
    if (value.toString() == ShownText(row->Value)) return true;
    QString refusal;
    if (!Stage(index.row(), row->Name, TypedText(value.toString()), &refusal)) {
        // The false tells the view that the edit was not taken; the signal carries the reason,
        // which the return value cannot.
        emit Refused(refusal);
        return false;
    }
    // Sent after Stage has announced the new data. An unchanged text returned true above without
    // this signal, so listeners hear only of edits that were staged.
    emit Edited(index.row());
    return true;
}
