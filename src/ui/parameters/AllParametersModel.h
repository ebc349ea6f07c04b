#pragma once
// The table of every parameter of one section: the rows of the core's ParameterRows shown as name,
// value, where the value comes from and its marks. Edits are staged in the rows, never written here.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "ParameterRows.h"

class AllParametersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, ValueColumn, SourceColumn, MarksColumn, ColumnCount };
    enum Role {
        SearchTextRole = Qt::UserRole + 1,  // the name and its help, lower case, for the filter
        FromSectionRole,                    // true when the section itself sets the value
        HelpNameRole,                       // the name whose help the row shows
    };

    explicit AllParametersModel(QObject* parent = nullptr);
    ~AllParametersModel() override;

    // Reads the section's rows afresh; staged edits of an earlier section are dropped.
    void Load(const std::string& file, const std::string& section);
    vellicor::ParameterRows* Rows() const { return rows_.get(); }
    const vellicor::ParameterRow* RowAt(int row) const;

    // Stages a value for the row, in the sense of name; false (with the reason in refusal) when refused.
    bool Stage(int row, const std::string& name, const std::string& value, QString* refusal = nullptr);
    void Reset(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The user changed the row through the table (a typed value or a reset), not another editor.
    void Edited(int row);
    void Refused(const QString& message);

private:
    void RowChanged(int row);
    const QStringList& SearchText() const;

    std::unique_ptr<vellicor::ParameterRows> rows_;
    // Built at the first filtering, so showing the table alone never reads the help.
    mutable QStringList searchText_;
};

// Shown text of a core text (the platform's 8-bit encoding) and back.
QString ShownText(const std::string& text);
std::string TypedText(const QString& text);
