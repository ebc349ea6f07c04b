/*
 * Holds the list's rows in a plain vector and answers Qt's views from it: texts, picture index,
 * greying, and which cells can be edited. The setters change the vector and then signal the views.
 * Every change that can alter a text or a row number also goes through Changed(), which drops the
 * widest-row results and the details cache together. Both caches fill again on demand from const
 * methods, so reading the model may call the details source.
 */
#include "ServiceListModel.h"

#include <QColor>
#include <utility>

#include "CaptionWidths.h"
#include "ProfileDocument.h"

ServiceListModel::ServiceListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ServiceListModel::SetIconSource(std::function<QIcon(int, bool)> IconOf) { iconOf_ = std::move(IconOf); }

// Answers cached from an earlier source are dropped, but no signal is sent, so the source belongs
// in place before a view shows rows.
void ServiceListModel::SetDetailsSource(std::function<Details(const std::string&)> DetailsOf) {
    detailsOf_ = std::move(DetailsOf);
    Changed();
}

void ServiceListModel::Reset(std::vector<Row> Rows) {
    beginResetModel();
    rows_ = std::move(Rows);
    // The caches are dropped before endResetModel, because the views may ask for texts as soon as
    // that call signals them.
    Changed();
    endResetModel();
}

void ServiceListModel::Append(Row Added) {
    // The old row count is the new row's number: with 3 rows present, the row is announced as 3 to
    // 3.
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at);
    rows_.push_back(std::move(Added));
    Changed();
    endInsertRows();
}

bool ServiceListModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
    // Qt takes an inclusive last row while erase takes an exclusive end: row 3, count 2 announces
    // 3 to 4 and erases up to 5.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    Changed();
    endRemoveRows();
    return true;
}

void ServiceListModel::SetName(int RowNumber, const std::string& Name) {
    if (RowNumber < 0 || RowNumber >= rowCount()) return;
    rows_[static_cast<size_t>(RowNumber)].name = Name;
    Changed();
    // The whole row, not the one cell: a caption of another width lays the views out again.
    emit dataChanged(index(RowNumber, NameColumn), index(RowNumber, ColumnCount - 1));
}

void ServiceListModel::SetImage(int RowNumber, int Image) {
    if (RowNumber < 0 || RowNumber >= rowCount()) return;
    rows_[static_cast<size_t>(RowNumber)].image = Image;
    // A picture affects neither text widths nor details, so the caches stay and the views hear of
    // the two picture roles alone.
    const QModelIndex cell = index(RowNumber, NameColumn);
    emit dataChanged(cell, cell, {Qt::DecorationRole, ImageIndexRole});
}

// With either text non-empty the row answers for itself from now on; with both empty, a row of the
// document's own asks the details source again.
void ServiceListModel::SetDetails(int RowNumber, const QString& Path, const QString& Comment) {
    if (RowNumber < 0 || RowNumber >= rowCount()) return;
    Row& row = rows_[static_cast<size_t>(RowNumber)];
    row.path = Path;
    row.comment = Comment;
    Changed();
    emit dataChanged(index(RowNumber, PathColumn), index(RowNumber, CommentColumn));
}

int ServiceListModel::RowOf(const std::string& Name) const {
    const std::string wanted = vellicor::NormalSection(Name);
    for (size_t at = 0; at < rows_.size(); ++at)
        if (!InRegistry(rows_[at]) && vellicor::NormalSection(rows_[at].name) == wanted) return static_cast<int>(at);
    return -1;
}

// RowNumber must be valid. The reference points into the cache and lasts until the rows change or
// another row takes the slot: rows 3 and 515 share slot 3, since 515 % 512 is 3.
const ServiceListModel::Details& ServiceListModel::DetailsOf(int RowNumber) const {
    const Row& row = rows_[static_cast<size_t>(RowNumber)];
    if (cached_.empty()) cached_.resize(CacheSize);
    Cached& slot = cached_[static_cast<size_t>(RowNumber) % CacheSize];
    if (slot.row != RowNumber) {
        slot.row = RowNumber;
        // A row with a source counts as given even when both texts are empty: asked by name, the
        // details source could answer for a document section of the same name.
        const bool given = !row.path.isEmpty() || !row.comment.isEmpty() || !row.source.isEmpty();
        slot.details = given || !detailsOf_ ? Details{row.path, row.comment} : detailsOf_(row.name);
    }
    return slot.details;
}

QString ServiceListModel::Text(int RowNumber, int Column) const {
    const Row& row = rows_[static_cast<size_t>(RowNumber)];
    if (Column == SourceColumn) return row.source.isEmpty() ? QStringLiteral("file") : row.source;
    if (Column == NameColumn) return QString::fromLocal8Bit(row.name);
    const Details& details = DetailsOf(RowNumber);
    return Column == PathColumn ? details.path : details.comment;
}

int ServiceListModel::WidestRow(int Column, CaptionWidths& Widths) const {
    if (Column < 0 || Column >= ColumnCount) return -1;
    Widest& widest = widest_[static_cast<size_t>(Column)];
    if (widest.known && widest.font == Widths.Font()) return widest.row;
    // The result is recorded before the search, so an empty list is remembered as -1 too. Equal
    // widths keep the first row: 40, 72, 72 gives row 1.
    widest = {true, Widths.Font(), -1};
    int most = -1;
    for (int at = 0; at < rowCount(); ++at)
        if (const int width = Widths.Of(Text(at, Column)); width > most) {
            most = width;
            widest.row = at;
        }
    return widest.row;
}

int ServiceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ServiceListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ServiceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = rows_[static_cast<size_t>(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text(index.row(), column);
    case Qt::DecorationRole:
        if (column == NameColumn && iconOf_) return iconOf_(row.image, InRegistry(row));
        return {};
    case Qt::ForegroundRole:
        if (!row.source.isEmpty()) return QColor(Qt::gray);
        return {};
    case Qt::ToolTipRole:
        if (InRegistry(row)) return QStringLiteral("Read from Samba's registry (net conf)");
        if (!row.source.isEmpty()) return QStringLiteral("Read from the included file %1").arg(row.source);
        return {};
    // The undecoded bytes, for callers that look the section up: decoding to a QString need not be
    // reversible.
    case ServiceNameRole:
        if (column == NameColumn) return QByteArray::fromStdString(row.name);
        return {};
    case ImageIndexRole:
        if (column == NameColumn) return row.image;
        return {};
    default: return {};
    }
}

QVariant ServiceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case NameColumn: return QStringLiteral("Name");
    case PathColumn: return QStringLiteral("Path");
    case CommentColumn: return QStringLiteral("Comment");
    case SourceColumn: return QStringLiteral("Source");
    default: return {};
    }
}

Qt::ItemFlags ServiceListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // An empty source marks a section of the document's own, the kind whose caption may be edited
    // in place.
    const bool own = rows_[static_cast<size_t>(index.row())].source.isEmpty();
    return index.column() == NameColumn && own ? shown | Qt::ItemIsEditable : shown;
}
