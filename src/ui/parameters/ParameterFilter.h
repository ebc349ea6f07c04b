#pragma once
// The filter of the parameter table: rows whose name or help holds the typed words, and, when asked,
// only those the section itself sets.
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

private:
    QStringList words_;
    bool onlySection_ = false;
};
