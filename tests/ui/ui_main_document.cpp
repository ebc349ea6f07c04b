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
#include <QStandardPaths>

#include "ui_main_fixture.h"

using namespace main_test;

namespace {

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

// What testparm makes of a file: its view of every parameter, without the lines naming the file.
QString TestparmView(const std::string& path) {
    QProcess testparm;
    testparm.start("testparm", {"-s", "--suppress-prompt", QString::fromStdString(path)});
    if (!testparm.waitForFinished(30000)) return "testparm did not finish";
    return QString::fromLocal8Bit(testparm.readAllStandardOutput());
}

bool HaveTestparm() { return !QStandardPaths::findExecutable("testparm").isEmpty(); }

} // namespace

class MainDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void startsUntitledWithSaveControlsEnabled() {
        Fixture f;
        QVERIFY(f.form->DocumentPresent);
        QVERIFY(f.form->DocumentUntitled());
        QCOMPARE(vellicor::SourceFile, std::string("New.cnf"));
        QCOMPARE(vellicor::WorkFile, f.Path("New.cnf.0"));
        QVERIFY(!Exists(vellicor::WorkFile));  // comes into being with the first write
        QVERIFY(f.form->SaveBtn->isEnabled());
        QVERIFY(f.form->SaveItem->isEnabled());
        QVERIFY(f.form->Saveas->isEnabled());
        QVERIFY(!f.form->EditMenu->menuAction()->isEnabled());
        QCOMPARE(f.form->PageControl1->currentWidget(), f.form->TabSheet1);
        QCOMPARE(f.form->Edit3->text(), QString("0"));
        QVERIFY(f.form->Edit1->text().isEmpty());
    }

    void saveOfUntitledDocumentActsAsSaveAsAndCancelWritesNothing() {
        Fixture f;
        f.form->SaveItem->trigger();  // no answer queued: the dialog is cancelled
        QCOMPARE(f.fileAsked.size(), size_t(1));
        QCOMPARE(f.fileAsked[0], vellicor::FileDialogKind::Save);
        QVERIFY(f.form->DocumentUntitled());
        QVERIFY(!Exists(vellicor::WorkFile));
        QVERIFY(f.Errors().empty());
    }

    void newDocumentSavesAsAFileTestparmReads() {
        Fixture f;
        f.form->Edit1->setText("TEAM");
        const std::string target = f.Path("fresh.conf");
        f.SaveAs(target);
        QVERIFY2(f.Errors().empty(), f.Errors().empty() ? "" : qPrintable(f.Errors()[0]));
        QVERIFY(!f.form->DocumentUntitled());
        QCOMPARE(vellicor::SourceFile, target);
        const std::string saved = ReadBytes(target);
        QVERIFY(saved.find("workgroup = TEAM") != std::string::npos);
        QVERIFY(saved.find('\r') == std::string::npos);
        // Saved again, now titled: no dialog.
        f.form->Edit1->setText("STAFF");
        f.form->SaveItem->trigger();
        QCOMPARE(f.fileAsked.size(), size_t(1));
        QVERIFY(ReadBytes(target).find("workgroup = STAFF") != std::string::npos);
    }

    void untouchedNewDocumentStillSaves() {
        // Every value at its default writes nothing into the working copy; the save still gives a
        // file rather than failing on the missing copy.
        Fixture f;
        const std::string target = f.Path("empty.conf");
        f.SaveAs(target);
        QVERIFY2(f.Errors().empty(), f.Errors().empty() ? "" : qPrintable(f.Errors()[0]));
        QVERIFY(Exists(target));
        if (HaveTestparm()) QVERIFY(!TestparmView(target).contains("Error"));
    }

    void openFillsThePageAndNamesTheWorkingCopy() {
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kConf);
        QVERIFY(f.Errors().empty());
        QVERIFY(f.form->DocumentPresent);
        QVERIFY(!f.form->DocumentUntitled());
        QCOMPARE(vellicor::SourceFile, source);
        QCOMPARE(vellicor::WorkFile, f.Path("smb.conf.0"));
        QCOMPARE(ReadBytes(vellicor::WorkFile).substr(0, 21), std::string("# site configuration\r"));
        QCOMPARE(f.form->Edit1->text(), QString("OFFICE"));
        QCOMPARE(f.form->Edit2->text(), QString("nobody"));
        QCOMPARE(f.form->Edit3->text(), QString("12"));
        QVERIFY(f.form->CheckBox1->isChecked());
        QCOMPARE(f.form->StatusBar->currentMessage(), QString::fromStdString(source) + " loaded.");
    }

    void openCancelledChangesNothing() {
        Fixture f;
        const std::string work = vellicor::WorkFile;
        f.form->Edit1->setText("typed");
        f.form->OpenItem->trigger();
        QCOMPARE(f.fileAsked.size(), size_t(1));
        QCOMPARE(vellicor::WorkFile, work);
        QVERIFY(f.form->DocumentUntitled());
        QCOMPARE(f.form->Edit1->text(), QString("typed"));
    }

    void leftOverWorkingCopyIsKeptAndTheNextNameUsed() {
        Fixture f;
        WriteBytes(f.Path("smb.conf.0"), "left over");
        const std::string source = f.Path("conf/smb.conf");
        QDir().mkpath(QString::fromStdString(f.Path("conf")));
        WriteBytes(source, kConf);
        f.OpenFile(source);
        QCOMPARE(vellicor::WorkFile, f.Path("smb.conf.1"));
        QCOMPARE(ReadBytes(f.Path("smb.conf.0")), std::string("left over"));
    }

    void newAndOpenAndCloseDeleteTheWorkingCopy() {
        Fixture f;
        f.OpenText("a.conf", kConf);
        const std::string firstCopy = vellicor::WorkFile;
        QVERIFY(Exists(firstCopy));
        f.OpenText("b.conf", kConf);
        QVERIFY(!Exists(firstCopy));
        const std::string secondCopy = vellicor::WorkFile;
        f.form->NewItem->trigger();
        QVERIFY(!Exists(secondCopy));
        QVERIFY(f.form->DocumentUntitled());
        QCOMPARE(vellicor::SourceFile, std::string("New.cnf"));
        QVERIFY(f.form->Edit1->text().isEmpty());

        f.OpenText("c.conf", kConf);
        const std::string thirdCopy = vellicor::WorkFile;
        f.form->show();
        QVERIFY(f.form->close());  // nothing is asked
        QVERIFY(!Exists(thirdCopy));
        QVERIFY(f.asked.empty());
        QCOMPARE(ReadBytes(f.Path("c.conf")), kConf);
    }

    void newKeepsServerPathsAndLoadPrinters() {
        Fixture f;
        WriteBytes(f.Path("users.map"), "root = admin\n");
        f.OpenText("smb.conf", "[global]\n   username map = " + f.Path("users.map") + "\n   load printers = yes\n");
        QCOMPARE(vellicor::ServerUserMapFile, f.Path("users.map"));
        QVERIFY(f.form->CheckBox1->isChecked());
        f.form->NewItem->trigger();
        QCOMPARE(vellicor::ServerUserMapFile, f.Path("users.map"));
        QVERIFY(f.form->CheckBox1->isChecked());
        QVERIFY(f.form->Edit6->text().isEmpty());
    }

    void newOnTheServicesPageShowsTheGlobalPageKeepingTheEditMenu() {
        Fixture f;
        f.form->PageControl1->setCurrentWidget(f.form->TabSheet2);  // as the user does
        QVERIFY(f.form->EditMenu->menuAction()->isEnabled());
        f.form->NewItem->trigger();
        QCOMPARE(f.form->PageControl1->currentWidget(), f.form->TabSheet1);
        QVERIFY(f.form->EditMenu->menuAction()->isEnabled());
    }

    void failingOpenShowsTheErrorAndKeepsThePage() {
        Fixture f;
        f.OpenText("good.conf", kConf);
        f.asked.clear();
        f.OpenFile(f.Path("missing.conf"));
        QCOMPARE(f.Errors().size(), size_t(1));
        QCOMPARE(f.Errors()[0], QString("File not found"));
        QCOMPARE(f.asked[0].caption, QString("Vellicor"));
        // The rest of Open did not run: the page keeps the first file, the status its loading text.
        QCOMPARE(f.form->Edit1->text(), QString("OFFICE"));
        QCOMPARE(f.form->StatusBar->currentMessage(), QString("Loading Config...please wait..."));
        QVERIFY(!Exists(f.Path("missing.conf")));
    }

    void failingOpenKeepsThePreviousDocumentWhole() {
        // The page and the list still show the first file: its working copy, its name and a plain
        // Save stay its own, so nothing of it is lost to the file that could not be opened.
        Fixture f;
        const std::string good = f.OpenText("good.conf", kConf);
        f.form->New1Click();  // a service added only to the working copy
        const std::string work = vellicor::WorkFile;
        f.OpenFile(f.Path("missing.conf"));
        QCOMPARE(f.Errors().size(), size_t(1));
        QCOMPARE(vellicor::SourceFile, good);
        QCOMPARE(vellicor::WorkFile, work);
        QVERIFY(Exists(work));
        QVERIFY(!f.form->DocumentUntitled());
        f.form->Edit1->setText("STAFF");
        const size_t dialogs = f.fileAsked.size();
        f.form->SaveItem->trigger();
        QCOMPARE(f.fileAsked.size(), dialogs);  // saved in place, no name asked
        QCOMPARE(f.Errors().size(), size_t(1));
        const std::string saved = ReadBytes(good);
        QVERIFY(saved.find("workgroup = STAFF") != std::string::npos);
        QVERIFY(saved.find("[data]\n   path = /srv/data\n") != std::string::npos);
        QVERIFY(saved.find("[NewService]") != std::string::npos);
        // Opening a file after that uses a fresh working copy and removes the old one.
        f.OpenText("next.conf", kConf);
        QVERIFY(!Exists(work));
        QCOMPARE(vellicor::SourceFile, f.Path("next.conf"));
    }

    void failingSaveAsKeepsTheSourceFile() {
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kConf);
        f.SaveAs(f.Path("no/such/folder/out.conf"));
        QCOMPARE(f.Errors().size(), size_t(1));
        QCOMPARE(vellicor::SourceFile, source);
    }

    void untouchedOpenAndSaveLeavesTheFileByteForByte() {
        Fixture f;
        const std::string source = f.Path("varied.conf");
        WriteBytes(source, ReadBytes(VELLICOR_TEST_DATA "/model-varied.conf"));
        const std::string before = ReadBytes(source);
        QVERIFY(!before.empty());
        f.OpenFile(source);
        QVERIFY(f.Errors().empty());
        f.form->SaveItem->trigger();
        QVERIFY2(f.Errors().empty(), f.Errors().empty() ? "" : qPrintable(f.Errors()[0]));
        QCOMPARE(ReadBytes(source), before);
        // A second save of the still untouched page changes nothing either.
        f.form->SaveBtn->click();
        QCOMPARE(ReadBytes(source), before);
    }

    void anEditChangesOnlyItsKey() {
        Fixture f;
        const std::string source = f.Path("smb.conf");
        WriteBytes(source, kConf);
        const QString viewBefore = HaveTestparm() ? TestparmView(source) : QString();
        f.OpenFile(source);
        f.form->Edit1->setText("STAFF");
        f.form->SaveItem->trigger();
        QVERIFY(f.Errors().empty());
        std::string expected = kConf;
        expected.replace(expected.find("OFFICE"), 6, "STAFF");
        QCOMPARE(ReadBytes(source), expected);
        if (HaveTestparm()) {
            QString viewAfter = TestparmView(source);
            QVERIFY(viewAfter.contains("workgroup = STAFF"));
            viewAfter.replace("workgroup = STAFF", "workgroup = OFFICE");
            QCOMPARE(viewAfter, viewBefore);
        }
    }

    void saveWritesTheWholePageIntoTheGlobalSection() {
        Fixture f;
        const std::string source = f.OpenText("smb.conf", "[global]\n   workgroup = OFFICE\n\n[data]\n   path = /srv\n");
        f.form->Edit2->setText("guest");
        f.form->Edit9->setText("/bin/logon %u");
        f.form->Edit10->setText("/bin/logout %u");
        f.form->Edit5->setText("/var/log/samba/log.%m");
        f.form->Edit3->setText("3");
        f.form->CheckBox1->setChecked(true);
        f.form->SaveItem->trigger();
        QVERIFY(f.Errors().empty());
        vellicor::ProfileFile saved(source);
        QCOMPARE(saved.ReadString("global", "guest account", "?"), std::string("guest"));
        QCOMPARE(saved.ReadString("global", "preexec", saved.ReadString("global", "exec", "?")),
                 std::string("/bin/logon %u"));
        QCOMPARE(saved.ReadString("global", "postexec", "?"), std::string("/bin/logout %u"));
        QCOMPARE(saved.ReadString("global", "log file", "?"), std::string("/var/log/samba/log.%m"));
        QCOMPARE(saved.ReadString("global", "load printers", "?"), std::string("yes"));
        QCOMPARE(saved.ReadString("data", "guest account", "absent"), std::string("absent"));
        QVERIFY(ReadBytes(source).find("[data]\n   path = /srv\n") != std::string::npos);
    }
};

QTEST_MAIN(MainDocumentTest)
#include "ui_main_document.moc"
