/*
 * Builds a fixed-size dialog with a grid of 8-bit characters above a panel with OK and Abort. The
 * constructor creates the controls and then fills the grid, a cell's character following from its
 * column and row alone. The choice is not stored anywhere: CurrentCode works it out again from the
 * grid's current cell, with the same formula that filled it.
 */
#include "ManglingCharDialog.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>


namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five codes it leaves unassigned map to
// the control character of the same number, as Windows itself converts them.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A cell's inside is 15 by 20; Qt counts the grid line into the cell, so the pitch is one more.
constexpr int CellWidth = 15;
constexpr int CellHeight = 20;
constexpr int GridLine = 1;
constexpr int PanelHeight = 36;
// 32 columns of 16 take 512 and 7 rows of 21 take 147; the grid gets 516 by 187 - 36 = 151, so 4
// are left over each way and no scroll bar is needed.
constexpr QSize ClientSize(516, 187);

} // namespace

QString AnsiCharText(unsigned char code) {
    // Code 0x80 takes entry 0, the euro sign, and 0x9F takes entry 31; a code outside that range
    // is its own Unicode value, as 0x41 stays A.
    const char16_t unit = (code >= 0x80 && code <= 0x9F) ? Cp1252High[code - 0x80] : char16_t(code);
    return QString(QChar(unit));
}

unsigned char ManglingCharDialog::CellCode(int column, int row) {
    // The last cell, column 31 and row 6, gives 32 * 7 + 31 = 255, the largest value the byte
    // holds; with more rows or columns the codes would wrap around.
    return static_cast<unsigned char>((column + 1) * (row + 1) + 31);
}

ManglingCharDialog::ManglingCharDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ManglingCharDialog"));
    setWindowTitle(QStringLiteral("Characters"));

    characterGrid = new QTableWidget(RowCount, ColumnCount, this);
    characterGrid->setObjectName(QStringLiteral("characterGrid"));
    characterGrid->setAccessibleName(QStringLiteral("Characters to pick from"));
    characterGrid->horizontalHeader()->hide();
    characterGrid->verticalHeader()->hide();
    // The minimum is set along with the default, as a style's own minimum section size can be
    // larger than these narrow cells.
    characterGrid->horizontalHeader()->setMinimumSectionSize(CellWidth + GridLine);
    characterGrid->horizontalHeader()->setDefaultSectionSize(CellWidth + GridLine);
    characterGrid->verticalHeader()->setMinimumSectionSize(CellHeight + GridLine);
    characterGrid->verticalHeader()->setDefaultSectionSize(CellHeight + GridLine);
    characterGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    characterGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    characterGrid->setShowGrid(true);
    characterGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    characterGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    characterGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    characterGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    characterGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the grid for the buttons instead of stepping through 224 cells.
    characterGrid->setTabKeyNavigation(false);
    QPalette palette = characterGrid->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    characterGrid->setPalette(palette);
    // The grid fills the form above the button panel.
    characterGrid->setFixedSize(ClientSize.width(), ClientSize.height() - PanelHeight);
    // The double click has already made its cell the current one, so accepting is enough for
    // CurrentCode to return it.
    connect(characterGrid, &QTableWidget::cellDoubleClicked, this, [this] { AcceptCurrentCell(); });

    buttonPanel = new QWidget(this);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    buttonPanel->setFixedHeight(PanelHeight);
    okButton = new QPushButton(QStringLiteral("&OK"), buttonPanel);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    abortButton = new QPushButton(QStringLiteral("&Abort"), buttonPanel);
    abortButton->setObjectName(QStringLiteral("abortButton"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(abortButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout(buttonPanel);
    buttons->setContentsMargins(0, 4, 0, 4);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(abortButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(characterGrid);
    layout->addWidget(buttonPanel);
    // Ties the dialog to its layout's size, the grid's 151 plus the panel's 36, so the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FillGrid();
}

void ManglingCharDialog::FillGrid() {
    for (int row = 0; row < RowCount; ++row) {
        for (int column = 0; column < ColumnCount; ++column) {
            auto* cell = new QTableWidgetItem(AnsiCharText(CellCode(column, row)));
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            characterGrid->setItem(row, column, cell);
        }
    }
    characterGrid->setCurrentCell(0, 0);
}

void ManglingCharDialog::AcceptCurrentCell() { accept(); }

unsigned char ManglingCharDialog::CurrentCode() const {
    const int column = characterGrid->currentColumn();
    const int row = characterGrid->currentRow();
    // Qt reports -1 when there is no current cell; that counts as 0, which keeps the result within
    // 32 to 255.
    return CellCode(column < 0 ? 0 : column, row < 0 ? 0 : row);
}
