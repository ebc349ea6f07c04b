/*
 * Narrows and orders the model's rows for the table. Both the filtering and the order depend on
 * words_, which are held in lower case and compared with lower-case text.
 */
#include "ParameterFilter.h"

#include "AllParametersModel.h"

ParameterFilter::ParameterFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // One call is enough: the proxy sorts dynamically by default and keeps this column's order as
    // rows change.
    sort(AllParametersModel::NameColumn);
}

void ParameterFilter::SetWords(const QString& text) {
    const QStringList words = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A blank added at the end gives the same list, so the table is not sorted again.
    if (words == words_) return;
    words_ = words;
    invalidate();  // the order depends on the words too
}

void ParameterFilter::SetOnlySection(bool only) {
    if (only == onlySection_) return;
    onlySection_ = only;
    // The order does not depend on this flag, so filtering again is enough.
    invalidateFilter();
}

bool ParameterFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (onlySection_ && !index.data(AllParametersModel::FromSectionRole).toBool()) return false;
    if (words_.isEmpty()) return true;
    const QString text = index.data(AllParametersModel::SearchTextRole).toString();
    for (const QString& word : words_)
        if (!text.contains(word)) return false;
    return true;
}

bool ParameterFilter::NameHoldsWords(const QModelIndex& index) const {
    const QString name = index.sibling(index.row(), AllParametersModel::NameColumn).data().toString().toLower();
    for (const QString& word : words_)
        if (!name.contains(word)) return false;
    return true;
}

bool ParameterFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (!words_.isEmpty()) {
        const bool leftByName = NameHoldsWords(left), rightByName = NameHoldsWords(right);
        // With "guest" typed, "guest ok" comes before a parameter that mentions guest only in its
        // help. Two rows of the same kind fall through to the name order.
        if (leftByName != rightByName) return leftByName;
    }
    return QString::compare(left.data().toString(), right.data().toString(), Qt::CaseInsensitive) < 0;
}
