// The command composer: its texts, the variables, the file button and the protocol of a caller.
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <limits>

#include "Mounts.h"
#include "ui_main_fixture.h"

using namespace main_test;

// Drives CommandComposerDialog through its child widgets, looked up by object name, and through
// ComposeCommandInto, the call a form makes to have one of its fields edited. The first tests
// choose rows in the variable list and read the description or the command line straight after.
// The later ones put a callback in WhenModal before they call ComposeCommandInto, because that
// call comes back only when the dialog has closed; the callback plays the user. What counts
// afterwards is the returned bool together with the text of the caller's QLineEdit.
class MainComposerTest : public QObject {
    Q_OBJECT
private slots:
    void textsOfTheComposerAndADescriptionForEachVariable() {
        Fixture f(false);
        CommandComposerDialog composer;
        auto* list = Control<QListWidget>(&composer, "variableList");
        auto* memo = Control<QPlainTextEdit>(&composer, "description");
        QCOMPARE(composer.windowTitle(), QString("Command Composer"));
        QCOMPARE(Control<QGroupBox>(&composer, "parametersBox")->title(), QString("Parameters"));
        QCOMPARE(Control<QGroupBox>(&composer, "descriptionBox")->title(), QString("Description"));
        QCOMPARE(Control<QGroupBox>(&composer, "commandLineBox")->title(), QString("Command line"));
        QCOMPARE(Control<QPushButton>(&composer, "okButton")->text(), QString("&OK"));
        QCOMPARE(Control<QPushButton>(&composer, "abortButton")->text(), QString("&Abort"));
        QCOMPARE(memo->toPlainText(), QString("The name of the current service, if any"));
        QVERIFY(memo->isReadOnly());
        QCOMPARE(list->count(), 16);
        // No row is current in a fresh dialog although the description already shows the text of
        // %S, so that first text does not depend on a choice in the list.
        QCOMPARE(list->currentItem(), nullptr);
        const char* variables[] = {"%S", "%P", "%u", "%g", "%U", "%G", "%H", "%v",
                                   "%h", "%m", "%L", "%M", "%d", "%a", "%I", "%T"};
        QStringList descriptions;
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(list->item(i)->text(), QString(variables[i]));
            // The list sends its signals within this call, so the description can be read on the
            // next line without running the event loop.
            list->setCurrentRow(i);
            QVERIFY2(!memo->toPlainText().isEmpty(), variables[i]);
            QVERIFY2(!descriptions.contains(memo->toPlainText()), variables[i]);  // each its own
            descriptions << memo->toPlainText();
        }
        // The loop ended on row 15, %T, so the last collected text is the one of the date and
        // time.
        QCOMPARE(descriptions.back(), QString("The current date and time"));
    }

    void clickShowsTheDescription() {
        Fixture f(false);
        CommandComposerDialog composer;
        auto* list = Control<QListWidget>(&composer, "variableList");
        auto* memo = Control<QPlainTextEdit>(&composer, "description");
        list->setCurrentRow(10);  // %L
        QCOMPARE(memo->toPlainText(),
                 QString("The netbios name of the server. This allows you to change your config based on what the "
                         "client calls you. Your server can have a \"dual personality\"."));
        list->setCurrentRow(3);
        QCOMPARE(memo->toPlainText(), QString("Primary group name of %u"));
        // clearSelection leaves row 3 the current one and only takes its selection away. The empty
        // description therefore shows that the dialog goes by what is selected, not by the current
        // row.
        list->clearSelection();
        QVERIFY(memo->toPlainText().isEmpty());
    }

    void everyVariableInSightAndEachDescriptionFromItsStart() {
        Fixture f(false);
        CommandComposerDialog composer;
        // The item rectangles and the scroll bar mean something only once the window has been laid
        // out, so it is shown before they are measured.
        composer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&composer));
        auto* list = Control<QListWidget>(&composer, "variableList");
        auto* memo = Control<QPlainTextEdit>(&composer, "description");
        // At the form's own size no variable is hidden behind a scroll bar.
        for (int i = 0; i < list->count(); ++i)
            QVERIFY2(list->viewport()->rect().contains(list->visualItemRect(list->item(i))), qPrintable(list->item(i)->text()));
        // The longest descriptions (%a among them) start at their first line.
        for (int row : {13, 10, 0}) {
            // Rows are %a, %L and %S in turn; a scroll position left over from one text would show
            // up in the next.
            list->setCurrentRow(row);
            QCOMPARE(memo->verticalScrollBar()->value(), 0);
            // The block under a point just inside the top left corner is the first one, which
            // checks what is really painted there and not only the scroll bar's value.
            QCOMPARE(memo->cursorForPosition(QPoint(2, 2)).blockNumber(), 0);
            QCOMPARE(memo->textCursor().position(), 0);
        }
    }

    // Checks the appending twice, by calling the method directly and by a real double click, and
    // then its two edge cases: an empty line and no selection.
    void doubleClickAppendsTheVariable() {
        Fixture f(false);
        CommandComposerDialog composer;
        auto* list = Control<QListWidget>(&composer, "variableList");
        auto* line = Control<QLineEdit>(&composer, "commandLine");
        line->setText("lpr -P lp");
        list->setCurrentRow(2);
        composer.AppendChosenVariable();
        QCOMPARE(line->text(), QString("lpr -P lp %u"));
        composer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&composer));
        list->setCurrentRow(15);
        // The mouse events go to the viewport at the item's centre, so the item has to be scrolled
        // into it first.
        list->scrollToItem(list->item(15));
        const QPoint itemCentre = list->visualItemRect(list->item(15)).center();
        // An item view reports a double click only for the item that was pressed before it, so the
        // press is sent first.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, itemCentre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, itemCentre);
        QCOMPARE(line->text(), QString("lpr -P lp %u %T"));

        line->clear();
        list->setCurrentRow(0);
        composer.AppendChosenVariable();
        // The separating blank goes in front of the variable even when the line is empty, hence "
        // %S" and not "%S".
        QCOMPARE(line->text(), QString(" %S"));
        // Row 0 stays current here too, yet nothing is appended: the selection decides.
        list->clearSelection();
        composer.AppendChosenVariable();  // nothing selected: nothing appended
        QCOMPARE(line->text(), QString(" %S"));
    }

    void fileButtonReplacesTheLine() {
        // The forms of a picked path are the working copy's tests' table; here the button's wiring.
        Fixture f(false);
        // The guard puts the system's own mount table back even when a failing check returns
        // early, so later tests do not read the file written here.
        const ScopeGuard restore([] { vellicor::SetMountTable("/proc/self/mounts"); });
        // The server's root is mounted on /mnt/server, so a file picked under that folder has its
        // path on the server without the prefix: /mnt/server/usr/bin/lpr becomes /usr/bin/lpr.
        WriteBytes(f.Path("mounts"), "server:/ /mnt/server nfs4 rw 0 0\n");
        vellicor::SetMountTable(f.Path("mounts"));
        CommandComposerDialog composer;
        auto* line = Control<QLineEdit>(&composer, "commandLine");
        auto* button = Control<QToolButton>(&composer, "chooseFileButton");
        line->setText("old line");
        f.fileAnswers.push_back("/mnt/server/usr/bin/lpr");
        button->click();
        QCOMPARE(line->text(), QString("/usr/bin/lpr"));
        QCOMPARE(f.fileAsked.back(), vellicor::FileDialogKind::OpenAny);  // the file need not exist
        // The one queued answer was used up by the first click. With the queue empty the file
        // dialog counts as cancelled, and the line keeps its text.
        button->click();  // cancelled
        QCOMPARE(line->text(), QString("/usr/bin/lpr"));
    }

    // Goes through the four ways to end the dialog with one composer and one field: Abort, the
    // close box, OK and Return. The field may change only when the call returns true.
    void protocolOkAndAbort() {
        Fixture f(false);
        CommandComposerDialog composer;
        auto* line = Control<QLineEdit>(&composer, "commandLine");
        QLineEdit field;
        field.setText("print %s");

        WhenModal([&](QWidget* dialog) {
            QCOMPARE(dialog, static_cast<QWidget*>(&composer));
            QCOMPARE(line->text(), QString("print %s"));
            // The line is edited before Abort so that a text wrongly handed back would differ from
            // the "print %s" the field holds.
            line->setText("lpr %s");
            Control<QPushButton>(&composer, "abortButton")->click();
        });
        QVERIFY(!composer.ComposeCommandInto(&field));
        QCOMPARE(field.text(), QString("print %s"));

        WhenModal([&](QWidget*) {
            line->setText("lpr %s");
            composer.close();  // the close box is no OK either
        });
        QVERIFY(!composer.ComposeCommandInto(&field));
        QCOMPARE(field.text(), QString("print %s"));

        WhenModal([&](QWidget*) {
            QCOMPARE(line->text(), QString("print %s"));  // the caller's text again
            line->setText("lpr %s");
            Control<QPushButton>(&composer, "okButton")->click();
        });
        QVERIFY(composer.ComposeCommandInto(&field));
        QCOMPARE(field.text(), QString("lpr %s"));

        WhenModal([&](QWidget*) { QTest::keyClick(line, Qt::Key_Return); });  // OK is the default
        // The field already holds "lpr %s" from the round before, so it is the returned true that
        // shows Return was taken as OK.
        QVERIFY(composer.ComposeCommandInto(&field));
        QCOMPARE(field.text(), QString("lpr %s"));
    }

    void longLineComesBackWhole() {
        // A command line has no length limit: OK on an untouched long line gives it back unchanged.
        Fixture f(false);
        CommandComposerDialog composer;
        QLineEdit field;
        // A QLineEdit cuts its text at 32767 characters unless told otherwise. The line below has
        // 13 + 40000 = 40013, so without this the field would lose its end before the composer
        // even saw it.
        field.setMaxLength(std::numeric_limits<int>::max());
        const QString line = "/usr/bin/run " + QString(40000, 'x');
        field.setText(line);
        WhenModal([&](QWidget*) { Control<QPushButton>(&composer, "okButton")->click(); });
        QVERIFY(composer.ComposeCommandInto(&field));
        QCOMPARE(field.text(), line);
    }

    void selectionCarriesOverBetweenUses() {
        Fixture f(false);
        CommandComposerDialog composer;
        auto* list = Control<QListWidget>(&composer, "variableList");
        QLineEdit field;
        // Row 7 is %v. It is chosen before the dialog is run, and neither opening nor closing it
        // with OK may reset the list or its description.
        list->setCurrentRow(7);
        WhenModal([&](QWidget*) { Control<QPushButton>(&composer, "okButton")->click(); });
        composer.ComposeCommandInto(&field);
        QCOMPARE(list->currentRow(), 7);
        QCOMPARE(Control<QPlainTextEdit>(&composer, "description")->toPlainText(), QString("The Samba version"));
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc code has to be included after the class, in
// this same file.
VELLICOR_UI_TEST(MainComposerTest)
#include "ui_main_composer.moc"
