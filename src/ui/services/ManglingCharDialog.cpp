#include "ManglingCharDialog.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ModalResult.h"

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
constexpr QSize ClientSize(516, 187);

} // namespace

QString AnsiCharText(unsigned char code) {
    const char16_t unit = (code >= 0x80 && code <= 0x9F) ? Cp1252High[code - 0x80] : char16_t(code);
    return QString(QChar(unit));
}

unsigned char ManglingCharDialog::CellCode(int column, int row) {
    return static_cast<unsigned char>((column + 1) * (row + 1) + 31);
}

ManglingCharDialog::ManglingCharDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ManglingCharDialog"));
    setWindowTitle(QStringLiteral("Characters"));

    StringGrid1 = new QTableWidget(RowCount, ColumnCount, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setAccessibleName(QStringLiteral("Characters to pick from"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setMinimumSectionSize(CellWidth + GridLine);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(CellWidth + GridLine);
    StringGrid1->verticalHeader()->setMinimumSectionSize(CellHeight + GridLine);
    StringGrid1->verticalHeader()->setDefaultSectionSize(CellHeight + GridLine);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->setShowGrid(true);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setTabKeyNavigation(false);
    QPalette palette = StringGrid1->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    StringGrid1->setPalette(palette);
    // The grid fills the form above the button panel.
    StringGrid1->setFixedSize(ClientSize.width(), ClientSize.height() - PanelHeight);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(PanelHeight);
    BitBtn1 = new QPushButton(QStringLiteral("&OK"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Abort"), Panel2);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(vellicor::mrOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(vellicor::mrCancel); });
    auto* buttons = new QHBoxLayout(Panel2);
    buttons->setContentsMargins(0, 4, 0, 4);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(StringGrid1);
    layout->addWidget(Panel2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

void ManglingCharDialog::FormCreate() {
    for (int row = 0; row < RowCount; ++row) {
        for (int column = 0; column < ColumnCount; ++column) {
            auto* cell = new QTableWidgetItem(AnsiCharText(CellCode(column, row)));
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            StringGrid1->setItem(row, column, cell);
        }
    }
    StringGrid1->setCurrentCell(0, 0);
}

void ManglingCharDialog::StringGrid1DblClick() { done(vellicor::mrOk); }

unsigned char ManglingCharDialog::CurrentCode() const {
    const int column = StringGrid1->currentColumn();
    const int row = StringGrid1->currentRow();
    return CellCode(column < 0 ? 0 : column, row < 0 ? 0 : row);
}
