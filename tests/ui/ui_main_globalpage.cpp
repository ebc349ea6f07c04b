// The "Global-Config" page: filling from a file, writing back, the address fields, the debug level,
// and the file and command buttons.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolButton>

#include "AdvancedGlobalsDialog.h"
#include "Mounts.h"
#include "UpDownButtons.h"
#include "ui_main_fixture.h"

using namespace main_test;

namespace {

// Callers end globalLines with a newline, so a blank line separates the two sections: Conf("
// workgroup = W\n") gives "[global]", the workgroup line, a blank line, then "[data]" and its
// path. The tests build both the input and the expected result with it, so they also check that
// the blank line and the [data] section come through a save unchanged.
std::string Conf(const std::string& globalLines) { return "[global]\n" + globalLines + "\n[data]\n   path = /srv\n"; }

// The file after Open and Save, with the page left as it was filled or edited by change.
std::string OpenEditSave(Fixture& f, const std::string& text, const std::function<void(MainWindow*)>& change) {
    // The name is the same on each call, so a second call in one test writes the full text over
    // the earlier save and opens that; edits of the first round do not carry over into the file.
    const std::string path = f.OpenText("smb.conf", text);
    // An empty std::function, passed as {}, means no edit at all: the save then shows what merely
    // filling the page does to the file.
    if (change) change(f.form.get());
    // The trigger runs the save before it returns, so the bytes can be read straight afterwards.
    // They are returned raw, without decoding, which lets callers compare spacing and odd bytes
    // exactly.
    f.Control<QAction>("saveAction")->trigger();
    return ReadBytes(path);
}

} // namespace

// QtTest runs the private slots as tests; a slot whose name ends in _data instead fills the table
// of rows for the slot it is named after, which then runs once per row. Each test builds its own
// Fixture, so window, work folder and scripted answers start afresh. Most tests go the whole way
// from file text through Open, the page's widgets and Save, back to file text, since a value that
// looks right on the page may still be written wrongly.
class MainGlobalPageTest : public QObject {
    Q_OBJECT
private slots:
    void addressAndMaskShowInTheTwoFields() {
        Fixture f;
        f.OpenText("smb.conf", Conf("   interfaces = 192.168.1.10/255.255.255.0\n"));
        // Spaces are taken out before comparing, so blanks that pad the parts of the address in
        // the field do not count.
        QCOMPARE(f.Control<QLineEdit>("interfacesAddress")->text().remove(' '), QString("192.168.1.10"));
        QCOMPARE(f.Control<QLineEdit>("interfacesMask")->text().remove(' '), QString("255.255.255.0"));
    }

    void interfacesOnSave_data() {
        // The empty text and "-" differ on purpose: an empty address or mask is itself an edit,
        // namely blanking the field, so leaving a field alone needs a marker of its own.
        QTest::addColumn<QString>("line");      // the interfaces line in the file ("" for none)
        QTest::addColumn<QString>("address");   // typed into interfacesAddressEdit, or "-" to leave it
        QTest::addColumn<QString>("mask");      // typed into interfacesMaskEdit, or "-" to leave it
        QTest::addColumn<QString>("expected");  // the line after the save ("" for none)
        const QString kept = "-";
        QTest::newRow("address/mask untouched")
            << "interfaces = 192.168.1.10/255.255.255.0" << kept << kept << "interfaces = 192.168.1.10/255.255.255.0";
        // This row and the next two hold values that are not one address with a dotted mask.
        // Saving an untouched page must write them back as they were, not rebuild them from what
        // the two fields show.
        QTest::newRow("several interfaces untouched")
            << "interfaces = eth0 192.168.2.0/24" << kept << kept << "interfaces = eth0 192.168.2.0/24";
        QTest::newRow("no slash untouched") << "interfaces = 10.0.0.1" << kept << kept << "interfaces = 10.0.0.1";
        QTest::newRow("prefix length untouched")
            << "interfaces = 10.0.0.1/8" << kept << kept << "interfaces = 10.0.0.1/8";
        QTest::newRow("new address replaces a form the fields cannot show")
            << "interfaces = eth0" << "10.1.2.3" << "255.0.0.0" << "interfaces = 10.1.2.3/255.0.0.0";
        QTest::newRow("edited address") << "interfaces = 192.168.1.10/255.255.255.0" << "192.168.1.20" << kept
                                        << "interfaces = 192.168.1.20/255.255.255.0";
        QTest::newRow("both blanked remove the key")
            << "interfaces = 192.168.1.10/255.255.255.0" << "" << "" << "";
        QTest::newRow("blank mask writes the address alone")
            << "interfaces = 192.168.1.10/255.255.255.0" << kept << "" << "interfaces = 192.168.1.10";
        QTest::newRow("none stays none") << "" << kept << kept << "";
        QTest::newRow("typed into empty fields")
            << "" << "10.0.0.2" << "255.255.0.0" << "interfaces = 10.0.0.2/255.255.0.0";
    }
    void interfacesOnSave() {
        QFETCH(QString, line);
        QFETCH(QString, address);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        Fixture f;
        // A row without a line adds nothing here, not a bare indented line, so the key is truly
        // absent from the file.
        const std::string before = line.isEmpty() ? "" : "   " + line.toStdString() + "\n";
        const std::string saved = OpenEditSave(f, Conf("   workgroup = W\n" + before), [&](MainWindow* form) {
            // setText emits textChanged but not textEdited, so the save has to pick up the change
            // without the latter signal.
            if (address != "-") Control<QLineEdit>(form, "interfacesAddress")->setText(address);
            if (mask != "-") Control<QLineEdit>(form, "interfacesMask")->setText(mask);
        });
        QVERIFY(f.Errors().empty());
        const std::string after = expected.isEmpty() ? "" : "   " + expected.toStdString() + "\n";
        // The whole file is compared, so the workgroup line next to the edited key must stand
        // unchanged too.
        QCOMPARE(saved, Conf("   workgroup = W\n" + after));
        // A blank address field may still hold its separating dots as text; these must not be
        // saved as a value.
        QVERIFY(saved.find("...") == std::string::npos);
    }

    void interfacesTheFieldsCannotShowAreInTheirToolTip() {
        Fixture f;
        f.OpenText("smb.conf", Conf("   interfaces = eth0 192.168.2.0/24\n"));
        // Dots and spaces are dropped because an empty address field may keep its separators; what
        // counts is that no digits are left.
        QVERIFY(f.Control<QLineEdit>("interfacesAddress")->text().remove(' ').remove('.').isEmpty());
        QVERIFY(f.Control<QLineEdit>("interfacesAddress")->toolTip().contains("eth0 192.168.2.0/24"));
        QVERIFY(f.Control<QLineEdit>("interfacesMask")->toolTip().contains("eth0 192.168.2.0/24"));
        // The tool tip belongs to the loaded value, so New has to clear it; otherwise the hint
        // would describe a file that is no longer open.
        f.Control<QAction>("newAction")->trigger();
        QVERIFY(!f.Control<QLineEdit>("interfacesAddress")->toolTip().contains("eth0"));
    }

    void emptyFieldsSaveAsAbsent() {
        // An untouched file with keys missing gets no "key =" lines; a cleared field removes its key.
        Fixture f;
        const std::string text = Conf("   workgroup = W\n   log file = /var/log/x\n");
        const std::string untouched = OpenEditSave(f, text, {});
        QCOMPARE(untouched, text);
        const std::string cleared =
            OpenEditSave(f, text, [](MainWindow* form) { Control<QLineEdit>(form, "log file")->clear(); });
        QCOMPARE(cleared, Conf("   workgroup = W\n"));
    }

    void untouchedFieldKeepsBytesOutsideTheEncoding() {
        Fixture f;
        // The hex escape ends at the following backslash, so \xE9 is one byte. Followed by a
        // newline it is not valid UTF-8, so decoding the value and encoding it again could not be
        // relied on to give the same byte.
        const std::string text = Conf("   workgroup = CAF\xE9\n   server string = x\n");
        QCOMPARE(OpenEditSave(f, text, {}), text);
        // Another field edited: the odd bytes of the untouched one still stand.
        const std::string saved =
            OpenEditSave(f, text, [](MainWindow* form) { Control<QLineEdit>(form, "guest account")->setText("guest"); });
        QVERIFY(saved.find("workgroup = CAF\xE9\n") != std::string::npos);
        // Only the presence of the new key is checked, not its place among the other lines.
        QVERIFY(saved.find("guest account = guest") != std::string::npos);
    }

    void longValuesShowWhole() {
        // The page's text fields take values of any length, as the file holds them.
        Fixture f;
        // That makes 40018 characters, more than the 32767 a QLineEdit holds by default. A field
        // left at that limit would cut the value on loading and fail the next comparison.
        const std::string command = "/usr/bin/df-check " + std::string(40000, 'x');
        f.OpenText("smb.conf", Conf("   dfree command = " + command + "\n   workgroup = W\n"));
        QCOMPARE(f.Control<QLineEdit>("dfree command")->text().toStdString(), command);
        f.Control<QLineEdit>("dfree command")->setText(f.Control<QLineEdit>("dfree command")->text() + " %s");
        f.Control<QAction>("saveAction")->trigger();
        // Read from the document the window holds, after the save. value_or turns a missing key
        // into an empty text, so that case fails the comparison instead of reading an empty
        // optional.
        QCOMPARE(f.form->CurrentDocument().Settings().Globals.DfreeCommand.value_or(""), command + " %s");
    }

    void debugLevel_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("typed");  // "-" leaves the field as filled
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");  // "" when no debug level line is left
        // Two digits must survive although only one can be typed into this field; cutting the
        // value to one digit would save level 1.
        QTest::newRow("twelve shows and saves in full") << "debug level = 12" << "-" << "12" << "debug level = 12";
        // The key's spelling in the file is kept: a line read as "log level" is not renamed to
        // "debug level" on saving.
        QTest::newRow("a synonym is kept") << "log level = 3" << "-" << "3" << "log level = 3";
        QTest::newRow("typed digit") << "debug level = 2" << "5" << "2" << "debug level = 5";
        // Back at the default: the line goes, so the server uses its default.
        QTest::newRow("non-digit saves the default") << "debug level = 2" << "x" << "2" << "";
        QTest::newRow("empty saves the default") << "debug level = 2" << "" << "2" << "";
    }
    void debugLevel() {
        QFETCH(QString, line);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        Fixture f;
        const std::string path = f.OpenText("smb.conf", Conf("   " + line.toStdString() + "\n"));
        // Checked before typing, so shown is the value as loaded: in the "typed digit" row the
        // field first reads 2, and only the file ends up with 5.
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), shown);
        if (typed != "-") f.Control<QLineEdit>("log level")->setText(typed);
        f.Control<QAction>("saveAction")->trigger();
        const std::string expected = saved.isEmpty() ? "" : "   " + saved.toStdString() + "\n";
        // Compared as QString because QCOMPARE prints both texts for that type when they differ.
        QCOMPARE(QString::fromStdString(ReadBytes(path)), QString::fromStdString(Conf(expected)));
    }

    void debugLevelWithClassesIsKept_data() {
        QTest::addColumn<bool>("withCatalogue");
        QTest::newRow("Samba 4.17") << true;
        QTest::newRow("no Samba") << false;
    }
    void debugLevelWithClassesIsKept() {
        // The field shows the first number; the levels of the classes are the value's too.
        QFETCH(bool, withCatalogue);
        // The argument is the inverse of the column: the "no Samba" row passes true. Declared
        // before the fixture, so it is set up before the window is built and is destroyed after
        // it.
        const ui_test::StoredCatalogue catalogue(!withCatalogue);
        Fixture f;
        f.form->show();
        const std::string line = "   log level = 3 auth:5 passdb:10\n";
        const std::string path = f.OpenText("smb.conf", Conf("   workgroup = W\n" + line));
        // One pointer serves both files in this test, since opening the second refills the same
        // form.
        auto* level = f.Control<QLineEdit>("log level");
        QCOMPARE(level->text(), QString("3"));
        QVERIFY(level->isReadOnly());
        QVERIFY(level->toolTip().contains("3 auth:5 passdb:10"));
        // Neither the arrow button nor the Up key may step a read-only level. A step to 4 would
        // leave the field out of line with "3 auth:5 passdb:10".
        QTest::mouseClick(f.Control<UpDownButtons>("logLevelArrows")->UpButton, Qt::LeftButton);
        QTest::keyClick(level, Qt::Key_Up);
        QCOMPARE(level->text(), QString("3"));
        // Another field is edited so that the save has a real change to write, and the level's
        // line must still come out exactly as read.
        f.Control<QLineEdit>("workgroup")->setText("OTHER");
        f.Control<QAction>("saveAction")->trigger();
        QCOMPARE(QString::fromStdString(ReadBytes(path)), QString::fromStdString(Conf("   workgroup = OTHER\n" + line)));

        // A plain level in the next file is editable again.
        f.OpenText("plain.conf", Conf("   log level = 3\n"));
        // The read-only state and the tool tip follow the loaded value, so both must be undone
        // when the next file holds a plain number.
        QVERIFY(!level->isReadOnly());
        QVERIFY(level->toolTip().isEmpty());
        QTest::mouseClick(f.Control<UpDownButtons>("logLevelArrows")->UpButton, Qt::LeftButton);
        QCOMPARE(level->text(), QString("4"));
    }

    void debugLevelTypingAndUpDown() {
        Fixture f;
        f.form->show();
        f.Control<QLineEdit>("log level")->clear();
        f.Control<QLineEdit>("log level")->setFocus();
        // The limit applies to key presses only: further down, setText puts "12" into the same
        // field and both digits stay. A maxLength of 1 would cut that text as well.
        QTest::keyClicks(f.Control<QLineEdit>("log level"), "47");
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), QString("4"));  // one character can be typed
        f.Control<QLineEdit>("log level")->setText("8");
        f.Control<UpDownButtons>("logLevelArrows")->StepUp();
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), QString("9"));
        QTest::mouseClick(f.Control<UpDownButtons>("logLevelArrows")->UpButton, Qt::LeftButton);
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), QString("9"));  // no wrap-around
        // A loaded 12 is past the arrows' range: up keeps it, down steps it, and never the other way round.
        f.Control<QLineEdit>("log level")->setText("12");
        f.Control<UpDownButtons>("logLevelArrows")->StepUp();
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), QString("12"));
        // One step takes 12 to 11. Clamping to the arrows' range first would drop straight to 9 or
        // below.
        f.Control<UpDownButtons>("logLevelArrows")->StepDown();
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), QString("11"));
        // The arrow keys in the field step as the arrows do.
        f.Control<QLineEdit>("log level")->setText("5");
        QTest::keyClick(f.Control<QLineEdit>("log level"), Qt::Key_Up);
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), QString("6"));
        QTest::keyClick(f.Control<QLineEdit>("log level"), Qt::Key_Down);
        QTest::keyClick(f.Control<QLineEdit>("log level"), Qt::Key_Down);
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), QString("4"));
        f.Control<QLineEdit>("log level")->setText("0");
        f.Control<UpDownButtons>("logLevelArrows")->StepDown();
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), QString("0"));
    }

    void fileButtonsEnterThePathAsTheServerSeesIt() {
        // The forms of a picked path are the working copy's tests' table; here each button's wiring.
        Fixture f;
        // The mount table setting outlives this test, so it has to be put back for later ones. The
        // guard is declared after the fixture and so runs first, before the temporary folder with
        // the test's table is removed.
        const ScopeGuard restore([] { vellicor::SetMountTable("/proc/self/mounts"); });
        const std::string table = f.Path("mounts");
        // The picked file lies under both mount points, / and /mnt/server. The more specific one
        // must win: its prefix is stripped, and /mnt/server/var/log/log.smb becomes
        // /var/log/log.smb, the path on the server.
        WriteBytes(table, "//server/root /mnt/server cifs rw 0 0\n/dev/sda1 / ext4 rw 0 0\n");
        vellicor::SetMountTable(table);
        const std::pair<const char*, const char*> rows[] = {
            {"configFileButton", "config file"}, {"logFileButton", "log file"}, {"usernameMapButton", "username map"}, {"printcapNameButton", "printcap name"}};
        for (const auto& [button, field] : rows) {
            f.fileAnswers.push_back("/mnt/server/var/log/log.smb");
            f.Control<QToolButton>(button)->click();
            QCOMPARE(f.Control<QLineEdit>(field)->text(), QString("/var/log/log.smb"));
        }
        // Four clicks, four dialogs: each button asks once, and using up exactly one scripted
        // answer per click keeps the rows independent.
        QCOMPARE(f.fileAsked.size(), size_t(4));
        QCOMPARE(f.fileAsked[0], vellicor::FileDialogKind::Open);
    }

    void fileButtonCancelAndDoubleClick() {
        Fixture f;
        f.Control<QLineEdit>("username map")->setText("/etc/users.map");
        // No answer is queued, so the scripted dialog returns nothing, as a cancelled one does,
        // and the field must keep its text.
        f.Control<QToolButton>("usernameMapButton")->click();  // cancelled
        QCOMPARE(f.Control<QLineEdit>("username map")->text(), QString("/etc/users.map"));
        f.fileAnswers.push_back("/etc/printcap");
        QTest::mouseDClick(f.Control<QLineEdit>("printcap name"), Qt::LeftButton);
        QCOMPARE(f.Control<QLineEdit>("printcap name")->text(), QString("/etc/printcap"));
        // The double click fills only the field it lands on; the one used just before stays as it
        // was.
        QCOMPARE(f.Control<QLineEdit>("username map")->text(), QString("/etc/users.map"));
    }

    void commandButtonsComposeIntoTheirField() {
        Fixture f;
        f.Control<QLineEdit>("preexec")->setText("/bin/logon");
        // The handler must be in place before the double click, because the dialog is modal and
        // the click returns only once it has been closed.
        WhenModal([](QWidget* dialog) {
            QCOMPARE(dialog, static_cast<QWidget*>(CommandComposer));
            QCOMPARE(Control<QLineEdit>(CommandComposer, "commandLine")->text(), QString("/bin/logon"));
            // Row 2 of the list stands for %u. Appending puts a space before it, so "/bin/logon"
            // becomes "/bin/logon %u".
            Control<QListWidget>(CommandComposer, "variableList")->setCurrentRow(2);
            CommandComposer->AppendChosenVariable();
            Control<QPushButton>(CommandComposer, "okButton")->click();
        });
        QTest::mouseDClick(f.Control<QLineEdit>("preexec"), Qt::LeftButton);
        QCOMPARE(f.Control<QLineEdit>("preexec")->text(), QString("/bin/logon %u"));

        f.Control<QLineEdit>("dfree command")->setText("df");
        WhenModal([](QWidget*) {
            Control<QLineEdit>(CommandComposer, "commandLine")->setText("changed");
            // Leaving by Abort drops the composer's text, so the field below still reads "df" and
            // not "changed".
            Control<QPushButton>(CommandComposer, "abortButton")->click();  // Abort
        });
        f.Control<QToolButton>("dfreeCommandButton")->click();
        QCOMPARE(f.Control<QLineEdit>("dfree command")->text(), QString("df"));
        QVERIFY(f.Errors().empty());
    }

    void typedTextSurvivesPageChangesAndIsLostByNew() {
        Fixture f;
        f.Control<QLineEdit>("workgroup")->setText("typed");
        f.Control<QTabWidget>("visualPages")->setCurrentWidget(f.Control<QWidget>("servicesTab"));
        f.Control<QTabWidget>("visualPages")->setCurrentWidget(f.Control<QWidget>("globalTab"));
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("typed"));
        // The typed text is an unsaved change, so New asks first. The answer has to be queued
        // before the click, as the box is answered while the click is still being handled.
        f.answers.push_back(vellicor::MsgResult::Discard);
        f.Control<QToolButton>("newButton")->click();
        QVERIFY(f.Control<QLineEdit>("workgroup")->text().isEmpty());
    }

    void fieldHintsShowInTheStatusBar() {
        Fixture f;
        QStatusTipEvent tip(f.Control<QLineEdit>("workgroup")->statusTip());
        // The event is sent directly, in place of hovering with a mouse; the main window shows the
        // tip it receives in its status bar.
        QApplication::sendEvent(f.Control<QLineEdit>("workgroup"), &tip);
        QCOMPARE(f.Control<QStatusBar>("StatusBar")->currentMessage(),
                 QString("This controls what workgroup your server will appear to be in when queried by clients."));
        f.Control<QAction>("openAction")->showStatusText(f.form->menuBar());
        QCOMPARE(f.Control<QStatusBar>("StatusBar")->currentMessage(), QString("Open an existing configuration file."));
        QVERIFY(f.Control<QLineEdit>("interfacesMask")->statusTip().isEmpty());
        QCOMPARE(f.Control<QToolButton>("openButton")->toolTip(), QString("Open"));
        QVERIFY(f.Control<QToolButton>("openButton")->statusTip().isEmpty());
    }

    void moreToComeOpensTheEmptyAdvancedForm() {
        Fixture f;
        f.OpenText("smb.conf", Conf("   workgroup = W\n"));
        // A failed QVERIFY or QCOMPARE inside the handler returns only from the lambda. The flag,
        // checked after the click, shows that the dialog opened and was of the expected class.
        bool seen = false;
        WhenModal([&](QWidget* dialog) {
            auto* advanced = qobject_cast<AdvancedGlobalsDialog*>(dialog);
            QVERIFY(advanced);
            seen = true;
            QCOMPARE(advanced->windowTitle(), QString("Advanced Global Configuration"));
            // Disabling the group disables the widgets inside it, which is what the isEnabled
            // check on each edit relies on.
            QVERIFY(!Control<QGroupBox>(advanced, "preview")->isEnabled());
            auto* preview = Control<QGroupBox>(advanced, "preview");
            const QList<QLineEdit*> edits = preview->findChildren<QLineEdit*>();
            // The counts, 46 edits here and 18 check boxes below, are exact: adding a control to
            // the preview or removing one means changing them too.
            QCOMPARE(edits.size(), 46);
            for (QLineEdit* edit : edits) {
                QVERIFY(edit->text().isEmpty());
                QVERIFY(!edit->isEnabled());
                QVERIFY(!edit->objectName().isEmpty());  // named after its caption
            }
            const QList<QCheckBox*> boxes = preview->findChildren<QCheckBox*>();
            QCOMPARE(boxes.size(), 18);
            for (QCheckBox* box : boxes) QVERIFY(!box->isChecked());
            // The file has workgroup W, yet the dialog's field of the same name stays empty: the
            // form is not filled from the open document.
            QVERIFY(Control<QLineEdit>(advanced, "workgroup")->text().isEmpty());
            advanced->close();
        });
        f.Control<QPushButton>("advancedGlobalsButton")->click();
        QVERIFY(seen);
        // Opening and closing the dialog must not write its empty fields back to the page.
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("W"));
    }
};

VELLICOR_UI_TEST(MainGlobalPageTest)
#include "ui_main_globalpage.moc"
