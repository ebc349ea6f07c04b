// The document lifecycle: New, Open, Save, Save as and closing, through the window's commands.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "SambaPrograms.h"
#include "SambaConfigFile.h"
#include "ui_main_fixture.h"

using namespace main_test;

namespace {

// Takes documents through their life in the main window: the untitled start, New, Open, editing,
// Save, Save as and closing, and the cases where one of these fails. A test triggers the window's
// own actions with replies queued in f.answers and f.fileAnswers, then compares the page, the
// working copy and the bytes of the source file. Edits stay on the page or in the working copy,
// named after the source with a number added, and reach the source only with a save. Where
// testparm is installed, Testparm also lets Samba read some of the results, as the last step of a
// test because a skip ends it.
const std::string kConf =
    "# site configuration\n"
    "[global]\n"
    "   workgroup = OFFICE\n"
    "   ; the server's address\n"
    "   interfaces = 192.168.1.10/255.255.255.0\n"
    "   debug level = 12\n"
    "   guest account = nobody\n"
    "   server string = %h server\n"
    "   load printers = yes\n"
    "\n"
    "[data]\n"
    "   path = /srv/data\n"
    "   comment = Shared data\n"
    "   read only = no\n";

// What testparm makes of a file: its view of every parameter on standard output, and on standard
// error what it could not read ("Error loading services.", "Ignoring invalid value ...").
struct TestparmRun {
    // When testparm did not finish in time, problems holds a note saying so instead of its
    // standard error.
    QString view, problems;
    // False by default, so a result that was never filled in counts as not read.
    bool readWithoutError = false;
};

// Runs testparm on the file and judges it by four things together: a normal end, exit code 0, and
// neither "Error" nor "Ignoring invalid value" on standard error.
TestparmRun Testparm(const std::string& path) {
    QProcess testparm;
    // Without the option testparm waits for Enter before it prints the parameters, and the run
    // would end only at the time limit.
    testparm.start(QString::fromStdString(vellicor::samba::FindTestparm()), {"-s", "--suppress-prompt", QString::fromStdString(path)});
    // waitForFinished also gives false when the program could not be started, so that case ends
    // here as well.
    if (!testparm.waitForFinished(30000)) return {{}, "testparm did not finish", false};
    TestparmRun run{QString::fromLocal8Bit(testparm.readAllStandardOutput()),
                    QString::fromLocal8Bit(testparm.readAllStandardError()), false};
    run.readWithoutError = testparm.exitStatus() == QProcess::NormalExit && testparm.exitCode() == 0 &&
                           !run.problems.contains("Error") && !run.problems.contains("Ignoring invalid value");
    return run;
}

// An empty path from FindTestparm is taken to mean that testparm is not installed.
bool HaveTestparm() { return !vellicor::samba::FindTestparm().empty(); }

// The testparm checks of a test come last: without testparm they are reported as skipped.
#define SKIP_WITHOUT_TESTPARM() \
    if (!HaveTestparm()) QSKIP("testparm is not installed: Samba's reading is not checked")

} // namespace

class MainDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void startsUntitledWithSaveControlsEnabled() {
        Fixture f;
        QVERIFY(f.form->DocumentPresent);
        QVERIFY(f.form->DocumentUntitled());
        // An untitled document still has a name, New.cnf, and its working copy gets a number
        // behind it like that of any file: New.cnf.0 in the work folder.
        QCOMPARE(f.form->CurrentDocument().SourceFile(), std::string("New.cnf"));
        QCOMPARE(f.form->CurrentDocument().WorkFile(), f.Path("New.cnf.0"));
        QVERIFY(!Exists(f.form->CurrentDocument().WorkFile()));  // comes into being with the first write
        QVERIFY(f.Control<QToolButton>("saveButton")->isEnabled());
        QVERIFY(f.Control<QAction>("saveAction")->isEnabled());
        QVERIFY(f.Control<QAction>("saveAsAction")->isEnabled());
        QVERIFY(f.Control<QMenu>("editMenu")->menuAction()->isEnabled());  // for Undo and Redo
        // The window starts on the global page, where a new service cannot be made until the
        // services page has been shown.
        QVERIFY(!f.Control<QAction>("newServiceAction")->isEnabled());
        QCOMPARE(f.Control<QTabWidget>("visualPages")->currentWidget(), f.Control<QWidget>("globalTab"));
        // The log level shows its default as a number, while a workgroup without a known default
        // stays empty.
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), QString("0"));
        QVERIFY(f.Control<QLineEdit>("workgroup")->text().isEmpty());
    }

    void saveOfUntitledDocumentActsAsSaveAsAndCancelWritesNothing() {
        Fixture f;
        f.Control<QAction>("saveAction")->trigger();  // no answer queued: the dialog is cancelled
        QCOMPARE(f.fileAsked.size(), size_t(1));
        QCOMPARE(f.fileAsked[0], vellicor::FileDialogKind::Save);
        QVERIFY(f.form->DocumentUntitled());
        // The page must not be written out to the working copy before the user has settled on a
        // file name.
        QVERIFY(!Exists(f.form->CurrentDocument().WorkFile()));
        QVERIFY(f.Errors().empty());
    }

    void newDocumentSavesAsAFileTestparmReads() {
        Fixture f;
        f.Control<QLineEdit>("workgroup")->setText("TEAM");
        const std::string target = f.Path("fresh.conf");
        f.SaveAs(target);
        // The message may be evaluated even when the check passes, so it must not index an empty
        // list of errors.
        QVERIFY2(f.Errors().empty(), f.Errors().empty() ? "" : qPrintable(f.Errors()[0]));
        QVERIFY(!f.form->DocumentUntitled());
        QCOMPARE(f.form->CurrentDocument().SourceFile(), target);
        const std::string saved = ReadBytes(target);
        QVERIFY(saved.find("workgroup = TEAM") != std::string::npos);
        // The working copy ends its lines with a carriage return, so the save has to leave those
        // out of the real file.
        QVERIFY(saved.find('\r') == std::string::npos);
        // Saved again, now titled: no dialog.
        f.Control<QLineEdit>("workgroup")->setText("STAFF");
        f.Control<QAction>("saveAction")->trigger();
        // The one dialog counted here is that of the first save. The second save found a source
        // file and wrote straight to it.
        QCOMPARE(f.fileAsked.size(), size_t(1));
        QVERIFY(ReadBytes(target).find("workgroup = STAFF") != std::string::npos);
        SKIP_WITHOUT_TESTPARM();
        const TestparmRun run = Testparm(target);
        QVERIFY2(run.readWithoutError, qPrintable(run.problems));
        QVERIFY2(run.view.contains("workgroup = STAFF"), qPrintable(run.view));
    }

    void untouchedNewDocumentStillSaves() {
        // Every value at its default writes nothing into the working copy; the save still gives a
        // file rather than failing on the missing copy.
        Fixture f;
        // Nothing has been typed, so at this point there may be no working copy on disk at all.
        const std::string target = f.Path("empty.conf");
        f.SaveAs(target);
        QVERIFY2(f.Errors().empty(), f.Errors().empty() ? "" : qPrintable(f.Errors()[0]));
        QVERIFY(Exists(target));
        SKIP_WITHOUT_TESTPARM();
        const TestparmRun run = Testparm(target);
        QVERIFY2(run.readWithoutError, qPrintable(run.problems));
    }

    void testparmCheckCatchesAValueSambaRefuses() {
        // The check of the saves above can fail: testparm reports a value it refuses on standard
        // error, and the check reads it there.
        Fixture f;
        const std::string path = f.Path("refused.conf");
        // The file is written directly and never passes through the window: this tests the
        // Testparm helper alone.
        WriteBytes(path, "[global]\n   security = bogus\n   workgroup = W\n");
        SKIP_WITHOUT_TESTPARM();
        const TestparmRun run = Testparm(path);
        QVERIFY(!run.readWithoutError);
        QVERIFY2(run.problems.contains("'bogus' for parameter 'security'"), qPrintable(run.problems));
        QVERIFY(!run.view.contains("Error"));  // standard output alone would have let it pass
    }

    void openFillsThePageAndNamesTheWorkingCopy() {
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kConf);
        QVERIFY(f.Errors().empty());
        QVERIFY(f.form->DocumentPresent);
        QVERIFY(!f.form->DocumentUntitled());
        QCOMPARE(f.form->CurrentDocument().SourceFile(), source);
        QCOMPARE(f.form->CurrentDocument().WorkFile(), f.Path("smb.conf.0"));
        // "# site configuration" has 20 characters, so the first 21 take in the line end and show
        // that the working copy uses a carriage return there.
        QCOMPARE(ReadBytes(f.form->CurrentDocument().WorkFile()).substr(0, 21), std::string("# site configuration\r"));
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("OFFICE"));
        QCOMPARE(f.Control<QLineEdit>("guest account")->text(), QString("nobody"));
        // The file says "debug level = 12". Samba knows that as another name of "log level", so
        // the value belongs in this field.
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), QString("12"));
        QVERIFY(f.Control<QCheckBox>("load printers")->isChecked());
        QCOMPARE(f.Control<QStatusBar>("StatusBar")->currentMessage(), QString::fromStdString(source) + " loaded.");
    }

    // Open first asks about the unsaved text and only then shows the file dialog. Agreeing to
    // discard must not clear anything until a file has really been chosen.
    void openCancelledChangesNothing() {
        Fixture f;
        const std::string work = f.form->CurrentDocument().WorkFile();
        f.Control<QLineEdit>("workgroup")->setText("typed");
        f.answers.push_back(vellicor::MsgResult::Discard);  // what was typed may go, but the dialog is cancelled
        f.Control<QAction>("openAction")->trigger();
        QCOMPARE(f.fileAsked.size(), size_t(1));
        QCOMPARE(f.form->CurrentDocument().WorkFile(), work);
        QVERIFY(f.form->DocumentUntitled());
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("typed"));
    }

    void leftOverWorkingCopyIsKeptAndTheNextNameUsed() {
        Fixture f;
        // Takes the first name the window would try, smb.conf.0, as if an earlier run had left its
        // copy behind.
        WriteBytes(f.Path("smb.conf.0"), "left over");
        // The source lies in a folder of its own. The working copy is named after the file name
        // alone, so both still meet in the work folder, and the next free number is 1.
        const std::string source = f.Path("conf/smb.conf");
        QDir().mkpath(QString::fromStdString(f.Path("conf")));
        WriteBytes(source, kConf);
        f.OpenFile(source);
        QCOMPARE(f.form->CurrentDocument().WorkFile(), f.Path("smb.conf.1"));
        QCOMPARE(ReadBytes(f.Path("smb.conf.0")), std::string("left over"));
    }

    // Each of the three ways to leave a document, opening another, New and closing the window, has
    // to remove that document's working copy from the disk.
    void newAndOpenAndCloseDeleteTheWorkingCopy() {
        Fixture f;
        f.OpenText("a.conf", kConf);
        const std::string firstCopy = f.form->CurrentDocument().WorkFile();
        QVERIFY(Exists(firstCopy));
        f.OpenText("b.conf", kConf);
        QVERIFY(!Exists(firstCopy));
        const std::string secondCopy = f.form->CurrentDocument().WorkFile();
        f.Control<QAction>("newAction")->trigger();
        QVERIFY(!Exists(secondCopy));
        QVERIFY(f.form->DocumentUntitled());
        QCOMPARE(f.form->CurrentDocument().SourceFile(), std::string("New.cnf"));
        QVERIFY(f.Control<QLineEdit>("workgroup")->text().isEmpty());

        f.OpenText("c.conf", kConf);
        const std::string thirdCopy = f.form->CurrentDocument().WorkFile();
        f.form->show();
        QVERIFY(f.form->close());  // nothing is asked
        QVERIFY(!Exists(thirdCopy));
        QVERIFY(f.asked.empty());
        // Closing without an edit must leave the source as it was, byte for byte.
        QCOMPARE(ReadBytes(f.Path("c.conf")), kConf);
    }

    void newKeepsServerPathsButNotTheFilesValues() {
        // Without Samba's catalogue the built-in default of "load printers" is no.
        Fixture f;
        WriteBytes(f.Path("users.map"), "root = admin\n");
        f.OpenText("smb.conf", "[global]\n   username map = " + f.Path("users.map") + "\n   load printers = yes\n");
        // The path of the user map comes from the file's "username map" parameter. New keeps the
        // path itself but empties the field of that name on the page.
        QCOMPARE(f.form->CurrentDocument().ServerUserMapFile(), f.Path("users.map"));
        QVERIFY(f.Control<QCheckBox>("load printers")->isChecked());
        f.Control<QAction>("newAction")->trigger();
        QCOMPARE(f.form->CurrentDocument().ServerUserMapFile(), f.Path("users.map"));
        // The file had set the value to yes, so the cleared box shows that the default was put
        // back.
        QVERIFY(!f.Control<QCheckBox>("load printers")->isChecked());
        QVERIFY(f.Control<QLineEdit>("username map")->text().isEmpty());
    }

    // The expected values are the defaults in each situation: with the stored catalogue the
    // printers are loaded and the guest account is nobody, without it the built-in defaults are no
    // and an empty account.
    void newShowsSambasDefaultsAndSavesNothingUntouched_data() {
        QTest::addColumn<bool>("withCatalogue");
        QTest::addColumn<bool>("loadPrinters");
        QTest::addColumn<QString>("guestAccount");
        QTest::newRow("Samba 4.17") << true << true << "nobody";
        QTest::newRow("no Samba") << false << false << "";
    }
    void newShowsSambasDefaultsAndSavesNothingUntouched() {
        QFETCH(bool, withCatalogue);
        QFETCH(bool, loadPrinters);
        QFETCH(QString, guestAccount);
        // The argument has the opposite sense of the column: true asks for no catalogue. The
        // object is made before the fixture, so it is already in force when the window is built.
        const ui_test::StoredCatalogue catalogue(!withCatalogue);
        Fixture f;
        // A file whose values differ from every default first, so nothing of it may stay on the page.
        f.OpenText("old.conf", "[global]\n   load printers = " + std::string(loadPrinters ? "no" : "yes") +
                                   "\n   guest account = someone\n   log level = 4\n");
        f.Control<QAction>("newAction")->trigger();
        QCOMPARE(f.Control<QCheckBox>("load printers")->isChecked(), loadPrinters);
        QCOMPARE(f.Control<QLineEdit>("guest account")->text(), guestAccount);
        QCOMPARE(f.Control<QLineEdit>("log level")->text(), QString("0"));
        // Showing defaults on the page must not count as an edit, or New followed by closing would
        // ask about changes nobody made.
        QVERIFY(!f.form->CurrentDocument().Modified());

        const std::string saved = f.Path("new.conf");
        f.SaveAs(saved);
        QVERIFY(f.Errors().empty());
        // Values equal to their default are not written, so only the section's header is left in
        // the file.
        QCOMPARE(ReadBytes(saved), std::string("[global]\n"));
    }

    // New always comes back to the global page, but once the services page has been shown the
    // action for a new service stays enabled there, unlike in a window just started.
    void newOnTheServicesPageShowsTheGlobalPageKeepingTheEditMenu() {
        Fixture f;
        f.Control<QTabWidget>("visualPages")->setCurrentWidget(f.Control<QWidget>("servicesTab"));  // as the user does
        QVERIFY(f.Control<QAction>("newServiceAction")->isEnabled());
        f.Control<QAction>("newAction")->trigger();
        QCOMPARE(f.Control<QTabWidget>("visualPages")->currentWidget(), f.Control<QWidget>("globalTab"));
        QVERIFY(f.Control<QAction>("newServiceAction")->isEnabled());
    }

    void openWithoutAWritableWorkFolderNamesTheFolder() {
        // A readable file, but no folder for its working copy: the message speaks of that folder.
        Fixture f;
        const std::string source = f.Path("smb.conf");
        WriteBytes(source, kConf);
        const std::string folder = f.Path("no-such-folder/");
        // Set after the window was built and with no second folder, so the Open below is the step
        // that finds no place for its copy.
        vellicor::SetWorkFolders(folder, "");
        f.OpenFile(source);
        QCOMPARE(f.Errors().size(), size_t(1));
        // The message begins like the one for a missing file, so the check takes in the folder's
        // name, which tells the user what is really missing.
        QVERIFY2(f.Errors()[0].startsWith(QString::fromStdString("File not found: the working copy cannot be written in "
                                                                 "the folder " + folder)),
                 qPrintable(f.Errors()[0]));
        QCOMPARE(ReadBytes(source), std::string(kConf));
    }

    void failingSaveNamesTheFileAndKeepsTheEdits() {
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kConf);
        f.Control<QLineEdit>("workgroup")->setText("CHANGED");
        const std::string target = f.Path("gone/smb.conf");  // a folder that is not there
        // The answer is queued by hand and the action triggered directly, to go exactly the way
        // the user does with a name that cannot be written.
        f.fileAnswers.push_back(QString::fromStdString(target));
        f.Control<QAction>("saveAsAction")->trigger();
        QCOMPARE(f.Errors().size(), size_t(1));
        const QString error = f.Errors()[0];
        QVERIFY2(error.startsWith(QString::fromStdString(target) + " could not be saved: "), qPrintable(error));
        QVERIFY2(error.contains("your changes are still open"), qPrintable(error));
        // Had the failed save cleared the modified state, closing the window would drop the edit
        // without a question.
        QVERIFY(f.form->CurrentDocument().Modified());
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("CHANGED"));
        // The failed save was meant for another name, so the file the document came from must not
        // have been written either.
        QCOMPARE(ReadBytes(source), std::string(kConf));
    }

    // Open and Save as start in the current file's folder (a new document: Samba's), with Samba's
    // configuration files as the first filter.
    void theFileDialogsStartAtTheFileWithSambasFilter() {
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kConf);
        const QString folder = QFileInfo(QString::fromStdString(source)).absolutePath();
        // The third case expects /etc/samba, which is there only on a machine with Samba's folder.
        const bool haveSamba = QFileInfo(QStringLiteral("/etc/samba")).isDir();
        const struct {
            const char* item;
            // Once New has run, the document stays untitled, so the row that needs this has to
            // come last.
            bool untitled;
            QString folder;
        } cases[] = {{"openAction", false, folder}, {"saveAsAction", false, folder}, {"saveAsAction", true, "/etc/samba"}};
        for (const auto& c : cases) {
            if (c.untitled) {
                f.Control<QAction>("newAction")->trigger();
                if (!haveSamba) continue;
            }
            vellicor::SetDialogHandlers({});  // the real dialog, closed below
            QString started;
            QStringList filters;
            // The folder and the filters are copied out while the dialog is open, because
            // trigger() returns only after it has closed.
            WhenModal([&](QWidget* dialog) {
                if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
                    started = files->directory().absolutePath();
                    filters = files->nameFilters();
                }
                // Whatever dialog comes up is rejected, since one left open would keep trigger()
                // from returning. If it was no file dialog, started stays empty and the comparison
                // below fails.
                static_cast<QDialog*>(dialog)->reject();
            });
            f.Control<QAction>(c.item)->trigger();
            QCOMPARE(started, c.folder);
            QVERIFY2(!filters.isEmpty() && filters[0].contains("*.conf") && filters[0].contains("smb.conf*"),
                     qPrintable(filters.join(", ")));
        }
        // Reported at the end, so that the two cases for an opened file are checked on every
        // machine.
        if (!haveSamba) QSKIP("no /etc/samba here: the new document's folder is not checked");
    }

    void openSambasConfigurationOpensTheFileSmbdReads() {
        Fixture f;
        const std::string file = vellicor::SambaConfigurationFile();
        // The path has to be absolute, as a relative one would depend on the folder the program
        // was started in.
        QVERIFY(!file.empty() && file.front() == '/');
        // Samba may be missing or not yet configured on this machine; then there is nothing to
        // open.
        if (!QFileInfo::exists(QString::fromStdString(file))) QSKIP("the installed Samba's configuration file is not there");
        f.Control<QAction>("openSambaAction")->trigger();
        QVERIFY2(f.Errors().empty(), f.Errors().empty() ? "" : qPrintable(f.Errors()[0]));
        QCOMPARE(f.form->CurrentDocument().SourceFile(), file);
        QVERIFY(!f.form->DocumentUntitled());
    }

    void failingOpenShowsTheErrorAndKeepsThePage() {
        Fixture f;
        f.OpenText("good.conf", kConf);
        // Forgets whatever was asked so far, so that asked[0] below belongs to the failing Open.
        f.asked.clear();
        f.OpenFile(f.Path("missing.conf"));
        QCOMPARE(f.Errors().size(), size_t(1));
        QCOMPARE(f.Errors()[0], QString::fromStdString("File not found: " + f.Path("missing.conf")));
        QCOMPARE(f.asked[0].caption, QString("Vellicor"));
        // The rest of Open did not run: the page keeps the first file; the status no longer says it loads.
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("OFFICE"));
        QVERIFY(!f.Control<QStatusBar>("StatusBar")->currentMessage().contains("Loading"));
        // Trying to open a file that is not there must not create it.
        QVERIFY(!Exists(f.Path("missing.conf")));
    }

    void failingOpenKeepsThePreviousDocumentWhole() {
        // The page and the list still show the first file: its working copy, its name and a plain
        // Save stay its own, so nothing of it is lost to the file that could not be opened.
        Fixture f;
        const std::string good = f.OpenText("good.conf", kConf);
        f.form->Services()->NewService();  // a service added only to the working copy
        const std::string work = f.form->CurrentDocument().WorkFile();
        // The added service makes the document modified, so Open asks first. The answer allows the
        // loss, but it may take effect only once the new file has been read.
        f.answers.push_back(vellicor::MsgResult::Discard);
        f.OpenFile(f.Path("missing.conf"));
        QCOMPARE(f.Errors().size(), size_t(1));
        QCOMPARE(f.form->CurrentDocument().SourceFile(), good);
        QVERIFY(f.form->CurrentDocument().Modified());  // the discard did not happen: the edit is still there
        QCOMPARE(f.form->CurrentDocument().WorkFile(), work);
        QVERIFY(Exists(work));
        QVERIFY(!f.form->DocumentUntitled());
        f.Control<QLineEdit>("workgroup")->setText("STAFF");
        // The attempt to open has been through the file dialog already, so the count is remembered
        // here instead of being expected to be zero.
        const size_t dialogs = f.fileAsked.size();
        f.Control<QAction>("saveAction")->trigger();
        QCOMPARE(f.fileAsked.size(), dialogs);  // saved in place, no name asked
        // This is still the error of the failed Open; the save has added none.
        QCOMPARE(f.Errors().size(), size_t(1));
        const std::string saved = ReadBytes(good);
        QVERIFY(saved.find("workgroup = STAFF") != std::string::npos);
        // The untouched section keeps its exact text while the edited workgroup and the added
        // service are written around it.
        QVERIFY(saved.find("[data]\n   path = /srv/data\n") != std::string::npos);
        QVERIFY(saved.find("[NewService]") != std::string::npos);
        // Opening a file after that uses a fresh working copy and removes the old one.
        f.OpenText("next.conf", kConf);
        QVERIFY(!Exists(work));
        QCOMPARE(f.form->CurrentDocument().SourceFile(), f.Path("next.conf"));
    }

    void failingSaveAsKeepsTheSourceFile() {
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kConf);
        f.SaveAs(f.Path("no/such/folder/out.conf"));
        QCOMPARE(f.Errors().size(), size_t(1));
        // If the document had taken on the name that failed, the next plain Save would go there
        // instead of to the file the user opened.
        QCOMPARE(f.form->CurrentDocument().SourceFile(), source);
    }

    // Save asks when Samba could not load the file or the file changed on disk, and writes only on Yes.
    void untouchedOpenAndSaveLeavesTheFileByteForByte() {
        Fixture f;
        const std::string source = f.Path("varied.conf");
        // Works on a copy, so that a save which does change something cannot spoil the stored test
        // data.
        WriteBytes(source, ReadBytes(VELLICOR_TEST_DATA "/model-varied.conf"));
        const std::string before = ReadBytes(source);
        // Two empty strings would compare equal as well, so the test first makes sure that there
        // is something to compare.
        QVERIFY(!before.empty());
        f.OpenFile(source);
        QVERIFY(f.Errors().empty());
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY2(f.Errors().empty(), f.Errors().empty() ? "" : qPrintable(f.Errors()[0]));
        QCOMPARE(ReadBytes(source), before);
        // A second save of the still untouched page changes nothing either.
        f.Control<QToolButton>("saveButton")->click();
        QCOMPARE(ReadBytes(source), before);
    }

    void anEditChangesOnlyItsKey() {
        Fixture f;
        const std::string source = f.Path("smb.conf");
        WriteBytes(source, kConf);
        // Samba's view of the file has to be taken before the edit is saved. Without testparm it
        // stays empty and is not looked at, since the test is skipped before that.
        const TestparmRun before = HaveTestparm() ? Testparm(source) : TestparmRun{};
        f.OpenFile(source);
        f.Control<QLineEdit>("workgroup")->setText("STAFF");
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY(f.Errors().empty());
        std::string expected = kConf;
        // Only the six letters of OFFICE are exchanged. Comments, blank lines, indentation, the
        // order and the name "debug level" must all come back as they were.
        expected.replace(expected.find("OFFICE"), 6, "STAFF");
        QCOMPARE(ReadBytes(source), expected);
        SKIP_WITHOUT_TESTPARM();
        QVERIFY2(before.readWithoutError, qPrintable(before.problems));
        const TestparmRun after = Testparm(source);
        QVERIFY2(after.readWithoutError, qPrintable(after.problems));
        QString viewAfter = after.view;
        QVERIFY(viewAfter.contains("workgroup = STAFF"));
        // The one intended change is undone in the new view, so the comparison of the two views
        // shows a difference in any other parameter.
        viewAfter.replace("workgroup = STAFF", "workgroup = OFFICE");
        QCOMPARE(viewAfter, before.view);
    }

    void saveWritesTheWholePageIntoTheGlobalSection() {
        Fixture f;
        const std::string source = f.OpenText("smb.conf", "[global]\n   workgroup = OFFICE\n\n[data]\n   path = /srv\n");
        f.Control<QLineEdit>("guest account")->setText("guest");
        f.Control<QLineEdit>("preexec")->setText("/bin/logon %u");
        f.Control<QLineEdit>("postexec")->setText("/bin/logout %u");
        f.Control<QLineEdit>("log file")->setText("/var/log/samba/log.%m");
        f.Control<QLineEdit>("log level")->setText("3");
        f.Control<QCheckBox>("load printers")->setChecked(true);
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY(f.Errors().empty());
        // Reads the saved file afresh, independent of what the window holds.
        vellicor::ProfileFile saved(source);
        QCOMPARE(saved.ReadString("global", "guest account", "?"), std::string("guest"));
        // Samba knows preexec as exec too, so the inner call supplies the value under that name if
        // the first is missing; "?" comes out only when neither is there.
        QCOMPARE(saved.ReadString("global", "preexec", saved.ReadString("global", "exec", "?")),
                 std::string("/bin/logon %u"));
        QCOMPARE(saved.ReadString("global", "postexec", "?"), std::string("/bin/logout %u"));
        QCOMPARE(saved.ReadString("global", "log file", "?"), std::string("/var/log/samba/log.%m"));
        QCOMPARE(saved.ReadString("global", "load printers", "?"), std::string("yes"));
        // The section must not have been given the page's values: "absent" is the fallback passed
        // in, so getting it back means that the key is not there.
        QCOMPARE(saved.ReadString("data", "guest account", "absent"), std::string("absent"));
        QVERIFY(ReadBytes(source).find("[data]\n   path = /srv\n") != std::string::npos);
    }
};

VELLICOR_UI_TEST(MainDocumentTest)
#include "ui_main_document.moc"
