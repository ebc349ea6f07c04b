#pragma once
// The mangling-character picker: a grid of 8-bit characters from which the user picks one with OK
// or a double click. Created for each use by the section editor and freed when it closes.
#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;
class QWidget;

// One 8-bit code shown as its Windows-1252 character (the picker's grid and the mangling button).
QString AnsiCharText(unsigned char code);

class ManglingCharDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 32;
    static constexpr int RowCount = 7;

    // The code of the cell in column and row (both from 0): the product of the 1-based column and
    // row numbers plus 31, so codes run from 32 to 255 and many appear in several cells.
    static unsigned char CellCode(int column, int row);

    explicit ManglingCharDialog(QWidget* owner);

    void AcceptCurrentCell();

    // The code of the current cell (column 0, row 0 until the user picks another).
    unsigned char CurrentCode() const;

private:
    void FillGrid();

    // Controls, found by tests through their objectName.
    QTableWidget* characterGrid = nullptr;
    QWidget* buttonPanel = nullptr;
    QPushButton* okButton = nullptr;  // OK
    QPushButton* abortButton = nullptr;  // Abort
};
