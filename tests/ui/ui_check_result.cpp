// The dialog of Samba's check that stopped a save: which of testparm's errors the edit brought, and
// which the file had before it.
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "CheckResultDialog.h"
#include "ui_test_registry.h"

class CheckResultTest : public QObject {
    Q_OBJECT
private slots:
    // The new errors come first, marked "new" in bold; those the file had say so, and the intro
    // tells the two apart only when there are both.
    void theErrorsTheEditBringsAreMarkedNew() {
        const std::string bytes = "[global]\n   security = share\n   copy = nosuch\n";
        const struct {
            const char* what;
            std::vector<vellicor::CheckMessage> errors;
            QStringList rows;  // line and mark of each row, in order
            bool introTellsApart;
        } cases[] = {
            {"one old, one new", {{"old one", 2, false}, {"new one", 3, true}}, {"3 new", "2 already there"}, true},
            {"only new", {{"new one", 3, true}}, {"3 new"}, false},
            {"a message without a line", {{"no line", 0, true}}, {"- new"}, false},
        };
        for (const auto& c : cases) {
            CheckResultDialog dialog(nullptr, QStringLiteral("/etc/samba/smb.conf"), c.errors, bytes, {});
            auto* list = dialog.findChild<QTreeWidget*>("CheckMessages");
            QVERIFY2(list, c.what);
            QStringList rows;
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                const QTreeWidgetItem* item = list->topLevelItem(row);
                rows << item->text(0) + ' ' + item->text(3);
                QCOMPARE(item->font(3).bold(), item->text(3) == QStringLiteral("new"));
                if (item->text(0) == QStringLiteral("3")) QCOMPARE(item->text(1), QStringLiteral("copy = nosuch"));
            }
            QCOMPARE(rows, c.rows);
            const QString intro = dialog.findChild<QLabel*>("CheckIntro")->text();
            QVERIFY2(intro.contains("/etc/samba/smb.conf") && intro.contains("Nothing has been written"), qPrintable(intro));
            QVERIFY2(intro.contains("marked \"new\"") == c.introTellsApart, qPrintable(intro));
        }
    }
};

VELLICOR_UI_TEST(CheckResultTest)
#include "ui_check_result.moc"
