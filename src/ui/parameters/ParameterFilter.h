#pragma once
// The filter of the parameter table: rows whose name or help holds the typed words, and, when asked,
// only those the section itself sets. Rows stand in the order of their names, those whose name holds
// the words before those where only the help does.
#include <QSortFilterProxyModel>
#include <QStringList>

class ParameterFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ParameterFilter(QObject* parent = nullptr);
    // Every blank-separated word must appear, without regard to case.
    void SetWords(const QString& text);
    void SetOnlySection(bool only);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool NameHoldsWords(const QModelIndex& index) const;

    QStringList words_;
    bool onlySection_ = false;
};
