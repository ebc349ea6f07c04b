#pragma once
// Edits a value by its parameter's type: a yes/no list for flags, the words of an enumeration, a
// validated field for numbers, octal masks, sizes and characters, plain text for the rest.
#include <QStyledItemDelegate>

class ParameterDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
