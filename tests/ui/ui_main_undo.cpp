// Undo and redo of every change of the document: the working copy's bytes put back exactly, the
// Edit menu naming the step, the modified mark following the saved state, and a history that
// starts anew with each file.
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "AdvancedGlobalsDialog.h"
#include "AllParametersView.h"
#include "ConfigurationFindings.h"
#include "ParameterCatalogue.h"
#include "ParameterRows.h"
#include "ProblemsPanel.h"
#include "ServiceListModel.h"
#include "ui_main_fixture.h"

using namespace main_test;
using ui_test::WhenModalIs;
using vellicor::MsgResult;

namespace {

// The controls the tests work, by their object names.
const char* const WorkgroupField = "workgroup";
const char* const GuestAccountField = "guest account";
const char* const LoadPrintersBox = "load printers";
const char* const SectionNameField = "serviceName";    // of the section editor
const char* const SectionPathField = "path";    // of the section editor
const char* const SectionOkButton = "okButton";   // of the section editor
const char* const AdvancedOkButton = "okButton";  // of the advanced form
const char* const AdvancedButton = "advancedGlobalsButton";    // the global page's "More to come"
const char* const RawText = "rawEditor";

// Spellings a new rendering of the model would not keep: the header's case, a tab, no blanks
// around "=", a comment among the keys.
const std::string kConf =
    "# site configuration\n"
    "[Global]\n"
    "\tWorkGroup=WORK\n"
    "   load printers = yes\n"
    "   ; a comment among the keys\n"
    "\n"
    "[data]\n"
    "   path = /srv/data\n"
    "   writeble = yes\n"
    "\n"
    "[other]\n"
    "   path = /srv/other\n"
    "   comment = Other share\n"
    "\n"
    "[tail]\n"
    "   path = /srv/tail\n";

// The working copy holds the file with DOS line ends.
std::string Dos(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool HaveTestparm() { return !QStandardPaths::findExecutable("testparm").isEmpty(); }

// The window on a file, its problems panel's check of testparm replaced by none (no process runs).
struct UndoFixture : Fixture {
    UndoFixture() {
        if (auto* panel = form->findChild<ProblemsPanel*>("ProblemsPanel")) panel->SetChecker({});
    }

    std::string Work() const { return ReadBytes(form->CurrentDocument().WorkFile()); }
    QAction* undoAction() const { return Control<QAction>("undoAction"); }
    QAction* redoAction() const { return Control<QAction>("redoAction"); }
    bool Modified() { return form->CurrentDocument().Modified(); }

    QModelIndex Item(const std::string& name) const {
        auto* items = Control<ServiceListModel>("serviceRows");
        for (int row = 0; row < items->rowCount(); ++row)
            if (ServicesPage::ServiceName(items->index(row, 0)) == name) return items->index(row, 0);
        return {};
    }
    void Select(const std::string& name) {
        const QModelIndex item = Item(name);
        QVERIFY2(item.isValid(), name.c_str());
        Control<QListView>("serviceIconView")->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    }
    void Rename(const std::string& from, const std::string& to) {
        const QPersistentModelIndex item = Item(from);
        QVERIFY2(item.isValid(), from.c_str());
        std::string name = to;
        form->Services()->CaptionEdited(item, name);
        form->Services()->SetServiceCaption(item, name);  // as the list does with what comes back
    }
    void Type(const char* field, const QString& text) {
        auto* edit = Control<QLineEdit>(field);
        edit->setFocus();
        edit->end(false);
        QTest::keyClicks(edit, text);
    }
};

// One change of the document as the user makes it, and the name Edit > Undo gives it.
struct Step {
    const char* what;
    std::function<void(UndoFixture&)> make;
};

const Step kSteps[] = {
    {"Edit of workgroup", [](UndoFixture& f) { f.Type(WorkgroupField, "GROUP"); }},
    {"Edit of load printers", [](UndoFixture& f) { f.Control<QCheckBox>(LoadPrintersBox)->click(); }},
    {"New service [NewService]", [](UndoFixture& f) { f.form->Services()->NewService(); }},
    {"Rename of [data]", [](UndoFixture& f) { f.Rename("data", "files"); }},
    {"Duplicate of [other]",
     [](UndoFixture& f) {
         f.Select("other");
         f.form->Services()->DuplicateService();
     }},
    {"Delete of [tail]",
     [](UndoFixture& f) {
         f.Select("tail");
         f.answers = {MsgResult::Yes};
         f.form->Services()->DeleteService();
     }},
    {"Edit of [other]",
     [](UndoFixture& f) {
         f.Select("other");
         WhenModal([](QWidget* editor) {
             Control<QLineEdit>(editor, SectionPathField)->setText("/srv/moved");
             Control<QPushButton>(editor, SectionOkButton)->click();
         });
         f.form->Services()->ModifyService();
     }},
    {"Edit of [global] in All parameters",
     [](UndoFixture& f) {
         WhenModal([](QWidget* dialog) {
             auto* advanced = qobject_cast<AdvancedGlobalsDialog*>(dialog);
             QVERIFY(advanced);
             vellicor::ParameterRows& rows = *advanced->AllParametersPage()->Rows();
             const auto row = rows.RowOf("server string");
             QVERIFY(row.has_value());
             QCOMPARE(rows.Set(*row, "the files"), std::string());
             Control<QPushButton>(advanced, AdvancedOkButton)->click();
         });
         f.Control<QPushButton>(AdvancedButton)->click();
     }},
    {"Fix in [files]: ",  // the fix's own description follows
     [](UndoFixture& f) {
         const auto found = vellicor::FindingsOf(f.form->CurrentDocument().OutputBytes(), vellicor::InstalledParameters());
         for (const vellicor::Finding& finding : found)
             if (finding.Fix.Kind == vellicor::FixKind::RenameKey) return f.form->ApplyProblemFix(finding);
         QFAIL("no finding with a renaming fix");
     }},
    {"Edit of the raw text",
     [](UndoFixture& f) {
         f.Control<QAction>("rawViewAction")->trigger();
         auto* editor = f.Control<QPlainTextEdit>(RawText);
         editor->moveCursor(QTextCursor::End);
         QTest::keyClicks(editor, "[typed]");
         f.Control<QAction>("visualViewAction")->trigger();  // leaving the raw view writes it
     }},
};

} // namespace

class MainUndoTest : public QObject {
    Q_OBJECT
private slots:
    // Every kind of change, made in order, then undone one by one back to the file as opened and
    // redone to the end: at each step the working copy holds exactly the bytes it held there.
    void everyStepUndoneAndRedoneByteForByte() {
        ui_test::StoredCatalogue catalogue;  // the fix of a misspelt key needs the parameters' names
        UndoFixture f;
        const std::string opened = f.Path("smb.conf");
        WriteBytes(opened, kConf);
        f.OpenFile(opened);
        QCOMPARE(f.Work(), Dos(kConf));
        QVERIFY(!f.undoAction()->isEnabled());

        std::vector<std::string> states{Dos(kConf)};
        for (const Step& step : kSteps) {
            step.make(f);
            QVERIFY2(!f.unexpected, step.what);
            QVERIFY2(f.Work() != states.back(), step.what);
            QVERIFY2(f.undoAction()->text().startsWith(QStringLiteral("&Undo ") + QString::fromLatin1(step.what)),
                     qPrintable(f.undoAction()->text()));
            states.push_back(f.Work());
        }
        QVERIFY(f.Errors().empty());
        QCOMPARE(f.form->CurrentDocument().Modified(), true);

        for (std::size_t at = states.size() - 1; at > 0; --at) {
            QVERIFY(f.undoAction()->isEnabled());
            f.undoAction()->trigger();
            QCOMPARE(f.Work(), states[at - 1]);
        }
        QVERIFY(!f.undoAction()->isEnabled());
        QCOMPARE(f.Work(), Dos(kConf));
        QCOMPARE(f.form->CurrentDocument().OutputBytes(), ReadBytes(opened));  // what Save would write
        // The pages show the file as opened again; it is the saved state: nothing is modified.
        QCOMPARE(f.Control<QLineEdit>(WorkgroupField)->text(), QStringLiteral("WORK"));
        QVERIFY(f.Item("data").isValid() && f.Item("tail").isValid() && !f.Item("files").isValid());
        QVERIFY(!f.Modified());
        QVERIFY(!f.form->isWindowModified());

        for (std::size_t at = 1; at < states.size(); ++at) {
            QVERIFY(f.redoAction()->isEnabled());
            f.redoAction()->trigger();
            QCOMPARE(f.Work(), states[at]);
        }
        QVERIFY(!f.redoAction()->isEnabled());
        QVERIFY(f.Modified());
        QVERIFY(f.Item("files").isValid() && !f.Item("tail").isValid());
        QVERIFY(f.Control<QPlainTextEdit>(RawText)->toPlainText().endsWith("[typed]"));
        QVERIFY(f.Errors().empty());
    }

    // Typing in one field is one step, whatever the number of keys; another field starts another;
    // typing back to the value as opened leaves nothing to undo.
    void typingInOneFieldIsOneStep() {
        UndoFixture f;
        f.OpenText("smb.conf", kConf);
        f.Type(WorkgroupField, "ABC");
        QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo Edit of workgroup"));
        f.Type(GuestAccountField, "nobody");
        QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo Edit of guest account"));
        f.undoAction()->trigger();
        QCOMPARE(f.Control<QLineEdit>(GuestAccountField)->text(), QString());
        QCOMPARE(f.Control<QLineEdit>(WorkgroupField)->text(), QStringLiteral("WORKABC"));
        QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo Edit of workgroup"));
        f.undoAction()->trigger();  // the three keys at once
        QCOMPARE(f.Control<QLineEdit>(WorkgroupField)->text(), QStringLiteral("WORK"));
        QCOMPARE(f.Work(), Dos(kConf));
        QVERIFY(!f.undoAction()->isEnabled());
        QVERIFY(!f.Modified());

        f.Type(WorkgroupField, "X");
        QVERIFY(f.Modified());
        QTest::keyClick(f.Control<QLineEdit>(WorkgroupField), Qt::Key_Backspace);
        QCOMPARE(f.Work(), Dos(kConf));
        QVERIFY(!f.undoAction()->isEnabled());
        QVERIFY(!f.Modified());
        QVERIFY(!f.form->isWindowModified());
    }

    // Typing in the middle of a field keeps the cursor where the user types.
    void typingKeepsTheCursorInTheField() {
        UndoFixture f;
        f.OpenText("smb.conf", kConf);
        auto* field = f.Control<QLineEdit>(WorkgroupField);
        field->setCursorPosition(2);
        QTest::keyClicks(field, "xy");
        QCOMPARE(field->text(), QStringLiteral("WOxyRK"));
        QCOMPARE(field->cursorPosition(), 4);
    }

    // Edit > Undo and Redo name the step they take, with their keys; a "&" in a section's name is
    // shown, not read as a mnemonic.
    void theEditMenuNamesTheSteps() {
        UndoFixture f;
        f.OpenText("smb.conf", kConf);
        const QList<QAction*> items = f.Control<QMenu>("editMenu")->actions();
        QVERIFY(items.contains(f.undoAction()) && items.contains(f.redoAction()));
        QCOMPARE(f.undoAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(f.redoAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo"));
        QCOMPARE(f.redoAction()->text(), QStringLiteral("&Redo"));
        QVERIFY(!f.undoAction()->isEnabled() && !f.redoAction()->isEnabled());

        f.Rename("data", "a&b");
        QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo Rename of [data]"));
        f.Rename("a&b", "c");
        QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo Rename of [a&&b]"));
        f.undoAction()->trigger();
        QCOMPARE(f.redoAction()->text(), QStringLiteral("&Redo Rename of [a&&b]"));
        QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo Rename of [data]"));
        f.undoAction()->trigger();
        QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo"));
        QVERIFY(!f.undoAction()->isEnabled() && f.redoAction()->isEnabled());
    }

    // The keys take the document's last step from any field of the global page, not the typing
    // of the field that has the focus (which the field would otherwise undo for itself).
    void theKeysUndoAndRedoTheLastStepFromAField() {
        UndoFixture f;
        f.OpenText("smb.conf", kConf);
        f.form->show();
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        f.Type(WorkgroupField, "AB");
        const std::string typed = f.Work();
        f.Type(GuestAccountField, "guest");
        auto* workgroup = f.Control<QLineEdit>(WorkgroupField);
        auto* guest = f.Control<QLineEdit>(GuestAccountField);
        workgroup->setFocus();
        QVERIFY(workgroup->hasFocus());
        QTest::keyClick(workgroup, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(guest->text(), QString());
        QCOMPARE(workgroup->text(), QStringLiteral("WORKAB"));
        QCOMPARE(f.Work(), typed);
        QTest::keyClick(workgroup, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(workgroup->text(), QStringLiteral("WORK"));
        QCOMPARE(f.Work(), Dos(kConf));
        QTest::keyClick(workgroup, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(workgroup->text(), QStringLiteral("WORKAB"));
        QCOMPARE(f.Work(), typed);
        QCOMPARE(guest->text(), QString());
    }

    // Undo back to what was saved clears the modified mark; undo past it restores the text as it
    // was before the save and marks the document modified, since the file on disk holds the save.
    void theSavedStateClearsTheModifiedMark() {
        if (!HaveTestparm()) QSKIP("testparm is not installed: the window's save runs Samba's check");
        UndoFixture f;
        const std::string path = f.OpenText("smb.conf", kConf);
        f.Type(WorkgroupField, "A");
        const std::string first = f.Work();
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY(f.Errors().empty());
        QVERIFY(!f.Modified());
        f.Type(GuestAccountField, "guest");
        QVERIFY(f.Modified());

        f.undoAction()->trigger();  // back to the save
        QCOMPARE(f.Work(), first);
        QCOMPARE(f.form->CurrentDocument().OutputBytes(), ReadBytes(path));  // what the file holds
        QVERIFY(!f.Modified());
        QVERIFY(!f.form->isWindowModified());

        f.undoAction()->trigger();  // past it: the file as opened, which is no longer the one on disk
        QCOMPARE(f.Work(), Dos(kConf));
        QVERIFY(f.Modified());
        QVERIFY(f.form->isWindowModified());

        f.redoAction()->trigger();
        QVERIFY(!f.Modified());
        // Typing after the save does not join the step that was saved.
        f.Type(WorkgroupField, "B");
        QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo Edit of workgroup"));
        f.undoAction()->trigger();
        QCOMPARE(f.Work(), first);
        QVERIFY(!f.Modified());
        QCOMPARE(ReadBytes(path).find("WORKA") != std::string::npos, true);
    }

    // Revert, Open and New start a new history: nothing of the file before is left to undo.
    void revertOpenAndNewClearTheHistory() {
        const struct {
            const char* what;
            std::function<void(UndoFixture&)> run;
        } cases[] = {
            {"Revert",
             [](UndoFixture& f) {
                 f.answers.push_back(MsgResult::Yes);
                 f.Control<QAction>("revertAction")->trigger();
             }},
            {"Open",
             [](UndoFixture& f) {
                 f.answers.push_back(MsgResult::Discard);
                 f.OpenText("other.conf", "[global]\r\n   workgroup = OTHER\n");
             }},
            {"New",
             [](UndoFixture& f) {
                 f.answers.push_back(MsgResult::Discard);
                 f.Control<QAction>("newAction")->trigger();
             }},
        };
        for (const auto& c : cases) {
            UndoFixture f;
            f.OpenText("smb.conf", kConf);
            f.Type(WorkgroupField, "A");
            f.Rename("data", "files");
            f.undoAction()->trigger();
            QVERIFY(f.undoAction()->isEnabled() && f.redoAction()->isEnabled());
            c.run(f);
            QVERIFY2(!f.unexpected, c.what);
            QVERIFY2(!f.undoAction()->isEnabled(), c.what);
            QVERIFY2(!f.redoAction()->isEnabled(), c.what);
            QVERIFY2(!f.Modified(), c.what);
            QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo"));
        }
    }

    // Restore of a backup is a step too: undo puts back what the document held before it, which
    // the save of the restore made the file's previous content.
    void restoreIsAStep() {
        if (!HaveTestparm()) QSKIP("testparm is not installed: the window's save runs Samba's check");
        UndoFixture f;
        const std::string source = f.Path("smb.conf");
        const std::string backup = "[global]\n   workgroup = BACKUP\n";
        WriteBytes(source + ".~1~", backup);
        WriteBytes(source, kConf);
        f.OpenFile(source);
        WhenModalIs([](QWidget* modal) { return modal->objectName() == "RestoreBackupDialog" && modal->isVisible(); },
                    [](QWidget* dialog) {
                        dialog->findChild<QListWidget*>("BackupList")->setCurrentRow(0);
                        Control<QPushButton>(dialog, "RestoreButton")->click();
                    });
        f.Control<QAction>("restoreAction")->trigger();
        QVERIFY(f.Errors().empty());
        QCOMPARE(ReadBytes(source), backup);
        QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo Restore of smb.conf.~1~"));
        QVERIFY(!f.Modified());
        f.undoAction()->trigger();
        QCOMPARE(f.Work(), Dos(kConf));
        QCOMPARE(f.Control<QLineEdit>(WorkgroupField)->text(), QStringLiteral("WORK"));
        QVERIFY(f.Modified());
    }

    // A working copy that cannot be written: undo says so and moves nothing; once it can, undo
    // goes on from the same step.
    void aFailedWriteMovesNothing() {
        UndoFixture f;
        f.OpenText("smb.conf", kConf);
        f.Rename("data", "files");
        const std::string renamed = f.Work();
        const std::string work = f.form->CurrentDocument().WorkFile();
        QCOMPARE(::unlink(work.c_str()), 0);
        QCOMPARE(::mkdir(work.c_str(), 0700), 0);  // a folder cannot be replaced by a file
        f.undoAction()->trigger();
        QCOMPARE(f.Errors().size(), size_t(1));
        QVERIFY2(f.Errors()[0].contains(QString::fromStdString(work)), qPrintable(f.Errors()[0]));
        QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo Rename of [data]"));
        QVERIFY(!f.redoAction()->isEnabled());
        QVERIFY(f.Item("files").isValid());
        QCOMPARE(::rmdir(work.c_str()), 0);
        WriteBytes(work, renamed);
        f.undoAction()->trigger();
        QCOMPARE(f.Errors().size(), size_t(1));
        QCOMPARE(f.Work(), Dos(kConf));
        QVERIFY(f.Item("data").isValid());
    }

    // The section editor's OK is one step, however many commands it runs: a rename among them.
    void anEditorsOkIsOneStep() {
        UndoFixture f;
        f.OpenText("smb.conf", kConf);
        f.Select("other");
        WhenModal([](QWidget* editor) {
            Control<QLineEdit>(editor, SectionNameField)->setText("moved");
            Control<QLineEdit>(editor, SectionPathField)->setText("/srv/moved");
            Control<QPushButton>(editor, SectionOkButton)->click();
        });
        f.form->Services()->ModifyService();
        QVERIFY(f.Errors().empty());
        QVERIFY(f.Item("moved").isValid() && !f.Item("other").isValid());
        QCOMPARE(f.undoAction()->text(), QStringLiteral("&Undo Edit of [other]"));
        f.undoAction()->trigger();
        QCOMPARE(f.Work(), Dos(kConf));
        QVERIFY(!f.undoAction()->isEnabled());
        QVERIFY(f.Item("other").isValid() && !f.Item("moved").isValid());
    }

    // A step that changes nothing (an answer of No, an editor closed with OK as it was) is none.
    void aCommandThatChangesNothingIsNoStep() {
        UndoFixture f;
        f.OpenText("smb.conf", kConf);
        f.Select("tail");
        f.answers = {MsgResult::No};
        f.form->Services()->DeleteService();
        f.Select("other");
        WhenModal([](QWidget* editor) { Control<QPushButton>(editor, SectionOkButton)->click(); });
        f.form->Services()->ModifyService();
        QCOMPARE(f.Work(), Dos(kConf));
        QVERIFY(!f.undoAction()->isEnabled());
        QVERIFY(!f.Modified());
    }
};

VELLICOR_UI_TEST(MainUndoTest)
#include "ui_main_undo.moc"
