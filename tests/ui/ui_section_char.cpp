// The mangling-character picker and its use from the section editor.
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <set>

#include "ManglingCharDialog.h"
#include "Records.h"
#include "SectionEditorDialog.h"
#include "ui_fixture_common.h"

using ui_test::Control;

namespace {

// Runs action on the picker once the section editor has opened it.
void OnPicker(std::function<void(ManglingCharDialog*)> action) {
    // Set this up before PickManglingCharClick: the picker opens inside that call, so a hook set
    // afterwards would come too late. The first lambda accepts nothing but a ManglingCharDialog,
    // which is what makes the static_cast in the second one valid. The action is captured by value
    // because it runs after OnPicker has returned.
    ui_test::WhenModalIs([](QWidget* modal) { return qobject_cast<ManglingCharDialog*>(modal) != nullptr; },
                         [action](QWidget* modal) { action(static_cast<ManglingCharDialog*>(modal)); });
}

} // namespace

// The first three tests look at the picker alone: the code behind each cell, the text shown for
// it, and the geometry. The last one drives it from a SectionEditorDialog and follows the chosen
// code to the button caption and into ServiceSettings.
class SectionCharTest : public QObject {
    Q_OBJECT
private slots:
    void cellRule() {
        struct Case {
            int column, row, code;
        };
        // A cell's code is (column + 1) * (row + 1) + 31, counted from zero. So {30, 2} gives 31 *
        // 3 + 31 = 124, and {31, 6} gives 32 * 7 + 31 = 255.
        const Case cases[] = {{0, 0, 32}, {31, 6, 255}, {30, 2, 124}, {0, 6, 38}, {31, 0, 63}, {1, 1, 35}};
        for (const Case& c : cases) QCOMPARE(int(ManglingCharDialog::CellCode(c.column, c.row)), c.code);
        // A set, because products repeat: {3, 0} and {1, 1} both give 35.
        std::set<int> codes;
        for (int column = 0; column < 32; ++column) {
            QCOMPARE(int(ManglingCharDialog::CellCode(column, 0)), 32 + column);
            QCOMPARE(int(ManglingCharDialog::CellCode(column, 1)), 33 + 2 * column);
            for (int row = 0; row < 7; ++row) codes.insert(ManglingCharDialog::CellCode(column, row));
        }
        // 68 - 31 is 37, a prime above the 32 columns and 7 rows, so no cell can produce it.
        QVERIFY(!codes.count(68));  // "D" is no such product plus 31
        QCOMPARE(*codes.begin(), 32);
        QCOMPARE(*codes.rbegin(), 255);
    }

    // Mind the order of arguments: CellCode takes the column first, QTableWidget::item the row
    // first. Item (2, 30) is therefore cell {30, 2}, code 124.
    void gridShowsTheCellsAsWindowsCharacters() {
        ManglingCharDialog picker(nullptr);
        QCOMPARE(picker.windowTitle(), QStringLiteral("Characters"));
        QCOMPARE(Control<QTableWidget>(&picker, "characterGrid")->columnCount(), 32);
        QCOMPARE(Control<QTableWidget>(&picker, "characterGrid")->rowCount(), 7);
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 32; ++column)
                QCOMPARE(Control<QTableWidget>(&picker, "characterGrid")->item(row, column)->text(),
                         AnsiCharText(ManglingCharDialog::CellCode(column, row)));
        QCOMPARE(Control<QTableWidget>(&picker, "characterGrid")->item(2, 30)->text(), QStringLiteral("|"));
        QCOMPARE(Control<QTableWidget>(&picker, "characterGrid")->currentColumn(), 0);
        QCOMPARE(Control<QTableWidget>(&picker, "characterGrid")->currentRow(), 0);
        QCOMPARE(Control<QPushButton>(&picker, "okButton")->text(), QStringLiteral("&OK"));
        QCOMPARE(Control<QPushButton>(&picker, "abortButton")->text(), QStringLiteral("&Abort"));
        QVERIFY(!(Control<QTableWidget>(&picker, "characterGrid")->item(0, 0)->flags() & Qt::ItemIsEditable));

        // Windows-1252 differs from Latin-1 between 0x80 and 0x9F, so 0x80 must become the euro
        // sign. 0x81 has no character there and keeps its own number; from 0xA0 up, the code and
        // the Unicode value agree.
        const std::pair<int, char16_t> codes[] = {{0x41, u'A'}, {0x80, u'\u20AC'}, {0x9F, u'\u0178'},
                                                  {0x81, u'\u0081'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'}};
        for (const auto& [code, unit] : codes) QCOMPARE(AnsiCharText(code), QString(QChar(unit)));
    }

    void gridFillsTheFormWithEveryCellInSight() {
        // 32 x 7 cells of 15 x 20 inside their lines, above the 36-pixel button panel, no scrolling.
        ManglingCharDialog picker(nullptr);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // 32 columns of 15 + 1 make 512 and 7 rows of 20 + 1 make 147; with the panel's 36 the
        // height comes to 183. Both directions leave 4 pixels over.
        QCOMPARE(picker.size(), QSize(516, 187));
        QCOMPARE(Control<QWidget>(&picker, "buttonPanel")->height(), 36);
        auto* grid = Control<QTableWidget>(&picker, "characterGrid");
        const QRect last = grid->visualRect(grid->model()->index(6, 31));
        QCOMPARE(last.size(), QSize(15, 20));
        QVERIFY(Control<QTableWidget>(&picker, "characterGrid")->viewport()->rect().contains(last));
    }

    // The steps build on each other: each picker run starts from the code the previous one left,
    // so their order matters.
    void pickingSetsTheButtonCaption() {
        SectionEditorDialog editor;
        editor.SetManglingCode('~');

        OnPicker([](ManglingCharDialog* picker) { Control<QPushButton>(picker, "okButton")->click(); });  // OK on the untouched grid
        editor.PickManglingCharClick();
        QCOMPARE(int(editor.ManglingCode()), 32);
        QCOMPARE(Control<QToolButton>(&editor, "manglingChar")->text(), QStringLiteral(" "));

        // The current cell moves to 124 first, so an Abort that took over the selection would show
        // up as a changed code.
        OnPicker([](ManglingCharDialog* picker) {
            Control<QTableWidget>(picker, "characterGrid")->setCurrentCell(2, 30);
            Control<QPushButton>(picker, "abortButton")->click();  // Abort keeps the caption
        });
        editor.PickManglingCharClick();
        QCOMPARE(int(editor.ManglingCode()), 32);

        // No button is pressed here: the double click alone has to accept the cell and close the
        // picker. Mouse events go to the viewport because visualItemRect gives viewport
        // coordinates.
        OnPicker([](ManglingCharDialog* picker) {
            QTableWidget* grid = Control<QTableWidget>(picker, "characterGrid");
            const QRect cell = grid->visualItemRect(grid->item(2, 30));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        });
        editor.PickManglingCharClick();
        QCOMPARE(int(editor.ManglingCode()), 124);
        QCOMPARE(Control<QToolButton>(&editor, "manglingChar")->text(), QStringLiteral("|"));

        OnPicker([](ManglingCharDialog* picker) {
            Control<QTableWidget>(picker, "characterGrid")->setCurrentCell(6, 0);
            Control<QPushButton>(picker, "okButton")->click();
        });
        editor.PickManglingCharClick();
        QCOMPARE(int(editor.ManglingCode()), 38);
        // Shown as "&", not an access key.
        QCOMPARE(Control<QToolButton>(&editor, "manglingChar")->text(), QStringLiteral("&&"));
        vellicor::ServiceSettings service;
        editor.ShowService(service);
        // Set after ShowService, which loads the service's own values into the editor.
        editor.SetManglingCode(38);
        editor.StoreService(service);
        QCOMPARE(service.ManglingChar, '&');
        QVERIFY(editor.findChildren<ManglingCharDialog*>().isEmpty());  // freed after each use
    }
};

VELLICOR_UI_TEST(SectionCharTest)
#include "ui_section_char.moc"
