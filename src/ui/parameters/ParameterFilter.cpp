#include "ParameterFilter.h"

#include "AllParametersModel.h"

ParameterFilter::ParameterFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

void ParameterFilter::SetWords(const QString& text) {
    const QStringList words = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words == words_) return;
    words_ = words;
    invalidateFilter();
}

void ParameterFilter::SetOnlySection(bool only) {
    if (only == onlySection_) return;
    onlySection_ = only;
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
