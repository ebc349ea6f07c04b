// The command composer: its texts, the variables, the file button and the protocol of a caller.
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <limits>

#include "Mounts.h"
#include "StringTable.h"
#include "ui_main_fixture.h"

using namespace main_test;

class MainComposerTest : public QObject {
    Q_OBJECT
private slots:
    void textsComeFromTheStringTable() {
        Fixture f(false);
        TCommandForm composer;
        QCOMPARE(composer.windowTitle(), QString("Command Composer"));
        QCOMPARE(Control<QGroupBox>(&composer, "GroupBox1")->title(), QString("Parameters"));
        QCOMPARE(Control<QGroupBox>(&composer, "GroupBox2")->title(), QString("Description"));
        QCOMPARE(Control<QGroupBox>(&composer, "GroupBox3")->title(), QString("Command line"));
        QCOMPARE(Control<QPushButton>(&composer, "BitBtn1")->text(), QString("&OK"));
        QCOMPARE(Control<QPushButton>(&composer, "BitBtn2")->text(), QString("&Abort"));
        QCOMPARE(Control<QPlainTextEdit>(&composer, "Memo1")->toPlainText(), QString("The name of the current service, if any"));
        QVERIFY(Control<QPlainTextEdit>(&composer, "Memo1")->isReadOnly());
        QCOMPARE(Control<QListWidget>(&composer, "ListBox1")->count(), 16);
        QCOMPARE(Control<QListWidget>(&composer, "ListBox1")->currentItem(), nullptr);
        const char* variables[] = {"%S", "%P", "%u", "%g", "%U", "%G", "%H", "%v",
                                   "%h", "%m", "%L", "%M", "%d", "%a", "%I", "%T"};
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(Control<QListWidget>(&composer, "ListBox1")->item(i)->text(), QString(variables[i]));
            QVERIFY(!vellicor::LoadStr(10000 + i).isEmpty());
            QVERIFY(!vellicor::LoadStr(20000 + i).isEmpty());  // the German texts are carried along
        }
        QCOMPARE(vellicor::LoadStr(10015), QString("The current date and time"));
        QVERIFY(vellicor::LoadStr(10016).isEmpty());
    }

    void clickShowsTheDescription() {
        Fixture f(false);
        TCommandForm composer;
        Control<QListWidget>(&composer, "ListBox1")->setCurrentRow(10);  // %L
        QCOMPARE(Control<QPlainTextEdit>(&composer, "Memo1")->toPlainText(),
                 QString("The netbios name of the server. This allows you to change your config based on what the "
                         "client calls you. Your server can have a \"dual personality\"."));
        Control<QListWidget>(&composer, "ListBox1")->setCurrentRow(3);
        QCOMPARE(Control<QPlainTextEdit>(&composer, "Memo1")->toPlainText(), QString("Primary group name of %u"));
        Control<QListWidget>(&composer, "ListBox1")->clearSelection();
        QVERIFY(Control<QPlainTextEdit>(&composer, "Memo1")->toPlainText().isEmpty());
    }

    void doubleClickAppendsTheVariable() {
        Fixture f(false);
        TCommandForm composer;
        Control<QLineEdit>(&composer, "Edit1")->setText("lpr -P lp");
        Control<QListWidget>(&composer, "ListBox1")->setCurrentRow(2);
        composer.ListBox1DblClick();
        QCOMPARE(Control<QLineEdit>(&composer, "Edit1")->text(), QString("lpr -P lp %u"));
        composer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&composer));
        Control<QListWidget>(&composer, "ListBox1")->setCurrentRow(15);
        Control<QListWidget>(&composer, "ListBox1")->scrollToItem(Control<QListWidget>(&composer, "ListBox1")->item(15));
        const QPoint itemCentre = Control<QListWidget>(&composer, "ListBox1")->visualItemRect(Control<QListWidget>(&composer, "ListBox1")->item(15)).center();
        QTest::mousePress(Control<QListWidget>(&composer, "ListBox1")->viewport(), Qt::LeftButton, {}, itemCentre);
        QTest::mouseDClick(Control<QListWidget>(&composer, "ListBox1")->viewport(), Qt::LeftButton, {}, itemCentre);
        QCOMPARE(Control<QLineEdit>(&composer, "Edit1")->text(), QString("lpr -P lp %u %T"));

        Control<QLineEdit>(&composer, "Edit1")->clear();
        Control<QListWidget>(&composer, "ListBox1")->setCurrentRow(0);
        composer.ListBox1DblClick();
        QCOMPARE(Control<QLineEdit>(&composer, "Edit1")->text(), QString(" %S"));
        Control<QListWidget>(&composer, "ListBox1")->clearSelection();
        composer.ListBox1DblClick();  // nothing selected: nothing appended
        QCOMPARE(Control<QLineEdit>(&composer, "Edit1")->text(), QString(" %S"));
    }

    void fileButtonReplacesTheLine_data() {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("line");
        QTest::newRow("drive") << "C:\\bin\\print.sh" << "/bin/print.sh";
        QTest::newRow("share") << "\\\\server\\tools\\bin\\print.sh" << "/bin/print.sh";
        QTest::newRow("network mount") << "/mnt/server/usr/bin/lpr" << "/usr/bin/lpr";
        QTest::newRow("local file") << "/usr/local/bin/run" << "/usr/local/bin/run";
    }
    void fileButtonReplacesTheLine() {
        QFETCH(QString, picked);
        QFETCH(QString, line);
        Fixture f(false);
        WriteBytes(f.Path("mounts"), "server:/ /mnt/server nfs4 rw 0 0\n");
        vellicor::SetMountTable(f.Path("mounts"));
        TCommandForm composer;
        Control<QLineEdit>(&composer, "Edit1")->setText("old line");
        f.fileAnswers.push_back(picked);
        Control<QToolButton>(&composer, "SpeedButton1")->click();
        QCOMPARE(Control<QLineEdit>(&composer, "Edit1")->text(), line);
        QCOMPARE(f.fileAsked.back(), vellicor::FileDialogKind::OpenAny);  // the file need not exist
        Control<QToolButton>(&composer, "SpeedButton1")->click();  // cancelled
        QCOMPARE(Control<QLineEdit>(&composer, "Edit1")->text(), line);
        vellicor::SetMountTable("/proc/self/mounts");
    }

    void protocolOkAndAbort() {
        Fixture f(false);
        TCommandForm composer;
        QLineEdit field;
        field.setText("print %s");

        WhenModal([&](QWidget* dialog) {
            QCOMPARE(dialog, static_cast<QWidget*>(&composer));
            QCOMPARE(Control<QLineEdit>(&composer, "Edit1")->text(), QString("print %s"));
            Control<QLineEdit>(&composer, "Edit1")->setText("lpr %s");
            Control<QPushButton>(&composer, "BitBtn2")->click();
        });
        QVERIFY(!composer.ComposeCommandInto(&field));
        QCOMPARE(field.text(), QString("print %s"));

        WhenModal([&](QWidget*) {
            Control<QLineEdit>(&composer, "Edit1")->setText("lpr %s");
            composer.close();  // the close box is no OK either
        });
        QVERIFY(!composer.ComposeCommandInto(&field));
        QCOMPARE(field.text(), QString("print %s"));

        WhenModal([&](QWidget*) {
            QCOMPARE(Control<QLineEdit>(&composer, "Edit1")->text(), QString("print %s"));  // the caller's text again
            Control<QLineEdit>(&composer, "Edit1")->setText("lpr %s");
            Control<QPushButton>(&composer, "BitBtn1")->click();
        });
        QVERIFY(composer.ComposeCommandInto(&field));
        QCOMPARE(field.text(), QString("lpr %s"));

        WhenModal([&](QWidget*) { QTest::keyClick(Control<QLineEdit>(&composer, "Edit1"), Qt::Key_Return); });  // OK is the default
        QVERIFY(composer.ComposeCommandInto(&field));
        QCOMPARE(field.text(), QString("lpr %s"));
    }

    void longLineComesBackWhole() {
        // A command line has no length limit: OK on an untouched long line gives it back unchanged.
        Fixture f(false);
        TCommandForm composer;
        QLineEdit field;
        field.setMaxLength(std::numeric_limits<int>::max());
        const QString line = "/usr/bin/run " + QString(40000, 'x');
        field.setText(line);
        WhenModal([&](QWidget*) { Control<QPushButton>(&composer, "BitBtn1")->click(); });
        QVERIFY(composer.ComposeCommandInto(&field));
        QCOMPARE(field.text(), line);
    }

    void selectionCarriesOverBetweenUses() {
        Fixture f(false);
        TCommandForm composer;
        QLineEdit field;
        Control<QListWidget>(&composer, "ListBox1")->setCurrentRow(7);
        WhenModal([&](QWidget*) { Control<QPushButton>(&composer, "BitBtn1")->click(); });
        composer.ComposeCommandInto(&field);
        QCOMPARE(Control<QListWidget>(&composer, "ListBox1")->currentRow(), 7);
        QCOMPARE(Control<QPlainTextEdit>(&composer, "Memo1")->toPlainText(), QString("The Samba version"));
    }
};

QTEST_MAIN(MainComposerTest)
#include "ui_main_composer.moc"
