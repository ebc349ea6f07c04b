// Unsaved changes: the question New, Open, the close box and Exit ask, the caption with the file's
// name and its modified mark, and what marks the document modified.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QStatusBar>

#include "ui_main_fixture.h"

using namespace main_test;
using vellicor::MsgResult;

namespace {

const std::string kConf =
    "[global]\n"
    "   workgroup = OFFICE\n"
    "\n"
    "[data]\n"
    "   path = /srv/data\n";

enum class Command { New, Open, Close, Exit };

const char* Name(Command command) {
    switch (command) {
    case Command::New: return "New";
    case Command::Open: return "Open";
    case Command::Close: return "close box";
    case Command::Exit: return "Exit";
    }
    return "?";
}

// Runs the command the way the user does; Open is given other as the file to open.
void Run(Fixture& f, Command command, const std::string& other) {
    switch (command) {
    case Command::New: f.Control<QAction>("newAction")->trigger(); break;
    case Command::Open:
        f.fileAnswers.push_back(QString::fromStdString(other));
        f.Control<QAction>("openAction")->trigger();
        break;
    case Command::Close: f.form->close(); break;
    case Command::Exit: f.Control<QAction>("exitAction")->trigger(); break;
    }
}

// The command went on: the document was put aside.
bool WentOn(Fixture& f, Command command, const std::string& source, const std::string& other) {
    switch (command) {
    case Command::New: return f.form->DocumentUntitled();
    case Command::Open: return f.form->CurrentDocument().SourceFile() == other;
    case Command::Close:
    case Command::Exit: return !f.form->isVisible();
    }
    return f.form->CurrentDocument().SourceFile() != source;
}

} // namespace

class MainUnsavedTest : public QObject {
    Q_OBJECT
private slots:
    // Each command x modified or not x each answer: asked only when modified; Save writes the file
    // and goes on, Discard goes on leaving the file as it was, Cancel stops with the edit in place.
    void eachCommandAsksOnlyWhenModified_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<MsgResult>("answer");
        for (Command command : {Command::New, Command::Open, Command::Close, Command::Exit}) {
            QTest::addRow("%s, not modified", Name(command)) << command << false << MsgResult::Cancel;
            for (const auto& [answer, label] : {std::pair{MsgResult::Save, "Save"}, std::pair{MsgResult::Discard, "Discard"},
                                                std::pair{MsgResult::Cancel, "Cancel"}})
                QTest::addRow("%s, modified, %s", Name(command), label) << command << true << answer;
        }
    }
    void eachCommandAsksOnlyWhenModified() {
        QFETCH(Command, command);
        QFETCH(bool, modified);
        QFETCH(MsgResult, answer);
        Fixture f;
        f.form->show();
        const std::string source = f.OpenText("smb.conf", kConf);
        const std::string other = f.Path("other.conf");
        WriteBytes(other, "[global]\n   workgroup = OTHER\n");
        const std::string work = f.form->CurrentDocument().WorkFile();
        if (modified) f.Control<QLineEdit>("workgroup")->setText("STAFF");
        QCOMPARE(f.form->CurrentDocument().Modified(), modified);
        f.fileAsked.clear();
        if (modified) f.answers.push_back(answer);

        Run(f, command, other);

        QVERIFY(!f.unexpected);
        QVERIFY(f.answers.empty());
        QVERIFY(f.Errors().empty());
        if (!modified) {
            QVERIFY(f.asked.empty());
            QVERIFY(WentOn(f, command, source, other));
            QCOMPARE(ReadBytes(source), kConf);
            return;
        }
        QCOMPARE(f.asked.size(), size_t(1));
        QCOMPARE(f.asked[0].text, QString("Save changes to smb.conf?"));
        QCOMPARE(f.asked[0].buttons, vellicor::MsgButtons::SaveDiscardCancel);
        const bool goesOn = answer != MsgResult::Cancel;
        QCOMPARE(WentOn(f, command, source, other), goesOn);
        QCOMPARE(ReadBytes(source).find("workgroup = STAFF") != std::string::npos, answer == MsgResult::Save);
        if (answer != MsgResult::Save) QCOMPARE(ReadBytes(source), kConf);
        if (!goesOn) {
            QCOMPARE(f.form->CurrentDocument().SourceFile(), source);
            QCOMPARE(f.form->CurrentDocument().WorkFile(), work);
            QVERIFY(Exists(work));
            QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("STAFF"));
            QVERIFY(f.form->CurrentDocument().Modified());
            QVERIFY(f.fileAsked.empty());  // Open asked for no file
        }
        if (goesOn && (command == Command::Close || command == Command::Exit)) QVERIFY(!Exists(work));
    }

    // An untitled document's Save is Save as: a cancelled name stops the command, a given one saves
    // there and lets it go on.
    void saveOfAnUntitledDocumentAsksForTheName() {
        Fixture f;
        f.form->show();
        f.Control<QLineEdit>("workgroup")->setText("STAFF");
        f.answers = {MsgResult::Save, MsgResult::Save};
        f.Control<QAction>("newAction")->trigger();
        QCOMPARE(f.asked.size(), size_t(1));
        QCOMPARE(f.asked[0].text, QString("Save changes to New.cnf?"));
        QCOMPARE(f.fileAsked, (std::vector{vellicor::FileDialogKind::Save}));
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("STAFF"));  // New did not run

        const std::string target = f.Path("named.conf");
        f.fileAnswers.push_back(QString::fromStdString(target));
        f.Control<QAction>("exitAction")->trigger();
        QVERIFY(!f.form->isVisible());
        QVERIFY(ReadBytes(target).find("workgroup = STAFF") != std::string::npos);
        QVERIFY(f.Errors().empty());
    }

    // A Save that fails shows its error and keeps the window and the edit.
    void aFailedSaveStopsTheClose() {
        Fixture f;
        f.form->show();
        QVERIFY(QDir().mkpath(QString::fromStdString(f.Path("gone"))));
        f.OpenText("gone/smb.conf", kConf);
        QVERIFY(QDir(QString::fromStdString(f.Path("gone"))).removeRecursively());
        f.Control<QLineEdit>("workgroup")->setText("STAFF");
        f.answers.push_back(MsgResult::Save);
        f.form->close();
        QCOMPARE(f.Errors().size(), size_t(1));
        QVERIFY(f.form->isVisible());
        QVERIFY(f.form->CurrentDocument().Modified());
        QVERIFY(Exists(f.form->CurrentDocument().WorkFile()));
    }

    void captionShowsTheFileAndTheMark() {
        Fixture f;
        QCOMPARE(f.form->windowTitle(), QString("New.cnf[*] - Vellicor - Beta-Version " VELLICOR_VERSION));
        QVERIFY(!f.form->isWindowModified());
        const std::string source = f.OpenText("smb.conf", kConf);
        QCOMPARE(f.form->windowTitle(), QString("smb.conf[*] - Vellicor - Beta-Version " VELLICOR_VERSION));
        QVERIFY(!f.form->isWindowModified());  // filling the page is no edit
        f.Control<QLineEdit>("workgroup")->setText("STAFF");
        QVERIFY(f.form->isWindowModified());
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY(!f.form->isWindowModified());
        QCOMPARE(f.Control<QStatusBar>("StatusBar")->currentMessage(), QString::fromStdString(source) + " saved.");
        f.SaveAs(f.Path("copy.conf"));
        QCOMPARE(f.form->windowTitle(), QString("copy.conf[*] - Vellicor - Beta-Version " VELLICOR_VERSION));
        QCOMPARE(f.Control<QStatusBar>("StatusBar")->currentMessage(), QString::fromStdString(f.Path("copy.conf")) + " saved.");
        QVERIFY(f.asked.empty());
    }

    // Every field of the global page marks the document when the user changes what it writes, and
    // none when the program fills or clears the page.
    void globalPageEditsMarkTheDocument_data() {
        QTest::addColumn<QString>("field");
        for (const char* name : {"interfacesAddress", "interfacesMask", "workgroup", "guest account", "log level", "config file", "log file", "username map",
                                 "printcap name", "dfree command", "preexec", "postexec", "load printers"})
            QTest::newRow(name) << QString(name);
    }
    void globalPageEditsMarkTheDocument() {
        QFETCH(QString, field);
        Fixture f;
        // A mask without an address writes nothing: the file holds an address for it.
        std::string text = kConf;
        if (field.startsWith("interfaces")) text.insert(text.find('\n') + 1, "   interfaces = 10.0.0.2/255.0.0.0\n");
        f.OpenText("smb.conf", text);
        QVERIFY(!f.form->CurrentDocument().Modified());
        const QByteArray name = field.toLatin1();
        if (field == "load printers") {
            auto* box = f.Control<QCheckBox>(name.constData());
            box->setChecked(!box->isChecked());
        } else if (field.startsWith("interfaces")) {
            f.Control<QLineEdit>(name.constData())->setText("10.0.0.1");
        } else {
            f.Control<QLineEdit>(name.constData())->setText("7");
        }
        QVERIFY(f.form->CurrentDocument().Modified());
        QVERIFY(f.form->isWindowModified());
        // New clears the page without marking the new document.
        f.answers.push_back(MsgResult::Discard);
        f.Control<QAction>("newAction")->trigger();
        QVERIFY(!f.form->CurrentDocument().Modified());
        QVERIFY(!f.form->isWindowModified());
    }

    // A service command marks the document through the core; the caption follows it.
    void serviceCommandsMarkTheCaption() {
        Fixture f;
        f.OpenText("smb.conf", kConf);
        QVERIFY(!f.form->isWindowModified());
        f.form->Services()->NewService();
        QVERIFY(f.form->CurrentDocument().Modified());
        QTRY_VERIFY(f.form->isWindowModified());
    }
};

VELLICOR_UI_TEST(MainUnsavedTest)
#include "ui_main_unsaved.moc"
