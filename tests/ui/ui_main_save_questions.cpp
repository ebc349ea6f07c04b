// The save flow's dialogs and the File menu's review, Revert and Restore backup, on real files:
// Samba's check (testparm) stopping a save, the file changed on disk, and the diffs they show.
#include <QAction>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTreeWidget>
#include <filesystem>

#include "SambaPrograms.h"
#include "ServerSaveSteps.h"
#include "ui_main_fixture.h"

using namespace main_test;

namespace {

bool HaveTestparm() { return !vellicor::samba::FindTestparm().empty(); }
#define SKIP_WITHOUT_TESTPARM() \
    if (!HaveTestparm()) QSKIP("testparm is not installed: the window's save runs Samba's check")

const std::string kGood = "[global]\n   workgroup = W\n[data]\n   path = /srv\n";
const std::string kRefused = "[global]\n   security = share\n[data]\n   path = /srv\n";

// Answers the next modal dialog of that objectName: inspect looks at it first, then the button of
// that objectName is clicked (none: the dialog is rejected, as by Escape). The returned flag says
// whether it came; the watch ends when the flag is dropped.
std::shared_ptr<bool> AnswerDialog(const QString& dialog, const char* button,
                                   std::function<void(QDialog*)> inspect = {}) {
    auto shown = std::make_shared<bool>(false);
    std::weak_ptr<bool> watch = shown;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        const std::shared_ptr<bool> flag = watch.lock();
        if (!flag) {
            *poll = nullptr;
            return;
        }
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal || modal->objectName() != dialog || !modal->isVisible()) {
            QTimer::singleShot(5, *poll);
            return;
        }
        *flag = true;
        *poll = nullptr;  // the running copy is the timer's: this only ends the watch
        if (inspect) inspect(modal);
        if (!button) {
            modal->reject();
            return;
        }
        if (auto* push = modal->findChild<QPushButton*>(QString::fromLatin1(button))) push->click();
        else {
            QTest::qFail((QByteArray("no button ") + button).constData(), __FILE__, __LINE__);
            modal->reject();
        }
    };
    QTimer::singleShot(0, *poll);
    return shown;
}

QString TextOf(QDialog* dialog, const char* view) {
    auto* found = dialog->findChild<QPlainTextEdit*>(QString::fromLatin1(view));
    return found ? found->toPlainText() : QStringLiteral("<no %1>").arg(QString::fromLatin1(view));
}

// The background the highlighter gave the line of the view that starts with prefix.
QColor BackgroundOf(QPlainTextEdit* view, const QString& prefix) {
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        if (block.text().startsWith(prefix)) {
            const auto formats = block.layout()->formats();
            return formats.isEmpty() ? QColor() : formats.front().format.background().color();
        }
    return QColor(Qt::magenta);
}

} // namespace

class MainSaveQuestionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // An edit that makes a file Samba cannot load: the dialog lists testparm's message beside the line
    // it names, marked new, and only "Save anyway" writes; "Go back" and Escape leave the file byte for byte.
    void theCheckDialogStopsTheSaveUnlessSavedAnyway() {
        SKIP_WITHOUT_TESTPARM();
        const struct {
            const char* what;
            const char* button;
            bool written;
        } cases[] = {{"Go back", "GoBackButton", false}, {"closed (Escape)", nullptr, false},
                     {"Save anyway", "SaveAnywayButton", true}};
        for (const auto& c : cases) {
            Fixture f;
            const std::string source = f.OpenText("smb.conf", kGood);
            f.Control<QLineEdit>("workgroup")->setText("CHANGED");
            // The refused line comes with the edit, typed in the raw view.
            f.Control<QAction>("rawViewAction")->trigger();
            auto* memo = f.Control<QPlainTextEdit>("rawEditor");
            memo->setPlainText(memo->toPlainText().replace("[data]", "   security = share\n[data]"));
            f.Control<QAction>("visualViewAction")->trigger();
            QStringList row;
            bool goBackIsDefault = false;
            QString review;
            std::shared_ptr<bool> reviewShown;
            const auto shown = AnswerDialog("CheckResultDialog", c.button, [&](QDialog* dialog) {
                reviewShown = AnswerDialog("ReviewDialog", "CloseButton",
                                           [&](QDialog* view) { review = TextOf(view, "DiffView1"); });
                dialog->findChild<QPushButton*>("ReviewButton")->click();
                auto* list = dialog->findChild<QTreeWidget*>("CheckMessages");
                if (list && list->topLevelItemCount() > 0)
                    for (int column = 0; column < list->columnCount(); ++column) row << list->topLevelItem(0)->text(column);
                auto* back = dialog->findChild<QPushButton*>("GoBackButton");
                goBackIsDefault = back && back->isDefault();
            });
            f.Control<QAction>("saveAction")->trigger();
            QVERIFY2(*shown, c.what);
            QVERIFY2(row.size() == 4, c.what);
            QCOMPARE(row[0], QStringLiteral("3"));
            QCOMPARE(row[1], QStringLiteral("security = share"));
            QVERIFY2(row[2].contains("share") && row[2].contains("security"), qPrintable(row[2]));
            QCOMPARE(row[3], QStringLiteral("new"));
            QVERIFY(goBackIsDefault);
            QVERIFY2(reviewShown && *reviewShown, c.what);
            QVERIFY2(review.startsWith("--- " + QString::fromLocal8Bit(source) + " (on disk)\n") &&
                         review.contains("\n+   workgroup = CHANGED\n"),
                     qPrintable(review));
            const std::string now = ReadBytes(source);
            QVERIFY2((now != kGood) == c.written, c.what);
            QVERIFY2(c.written == (now.find("workgroup = CHANGED") != std::string::npos), c.what);
            QVERIFY2(f.form->CurrentDocument().Modified() == !c.written, c.what);
            QVERIFY2(f.Errors().empty(), c.what);
        }
    }

    // A Save as the check stops writes nothing and moves nothing: the document keeps its file, its
    // caption and its modified mark, so closing still asks about the edits.
    void aRefusedSaveAsKeepsTheDocumentAndItsEdits() {
        SKIP_WITHOUT_TESTPARM();
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kGood);
        f.Control<QAction>("rawViewAction")->trigger();
        auto* memo = f.Control<QPlainTextEdit>("rawEditor");
        memo->setPlainText(memo->toPlainText().replace("[data]", "   security = share\n[data]"));
        f.Control<QAction>("visualViewAction")->trigger();
        const std::string target = f.Path("other.conf");
        const auto check = AnswerDialog("CheckResultDialog", "GoBackButton");
        f.SaveAs(target);
        QVERIFY(*check);
        QVERIFY(!std::filesystem::exists(target));
        QCOMPARE(f.form->CurrentDocument().SourceFile(), source);
        QVERIFY(f.form->CurrentDocument().Modified());
        QVERIFY2(f.form->windowTitle().startsWith("smb.conf[*]"), qPrintable(f.form->windowTitle()));
        QVERIFY(f.form->isWindowModified());
        QCOMPARE(ReadBytes(source), kGood);
        f.answers.push_back(vellicor::MsgResult::Cancel);
        QVERIFY(!f.form->close());
        QVERIFY(!f.asked.empty());
        QVERIFY2(f.asked.back().text == QStringLiteral("Save changes to smb.conf?"), qPrintable(f.asked.back().text));
        QVERIFY(f.Errors().empty());
    }

    // A testparm that gives no answer (here it is killed): the window asks whether to write without the
    // check, with the reason; No leaves the file as it was, Yes writes it without running the check again.
    void aCheckWithoutAnAnswerAsksBeforeWritingUnchecked() {
        SKIP_WITHOUT_TESTPARM();
        QTemporaryDir fake;
        QVERIFY(fake.isValid());
        const std::string runs = fake.path().toStdString() + "/runs";
        const std::string script = fake.path().toStdString() + "/testparm";
        WriteBytes(script, "#!/bin/sh\nif [ \"$1\" = -s ]; then echo run >> " + runs + "; kill -KILL $$; fi\nexec " +
                               QStandardPaths::findExecutable("testparm").toStdString() + " \"$@\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", fake.path().toLocal8Bit() + ":" + path);
        const ScopeGuard restore([path] { qputenv("PATH", path); });
        for (const bool write : {false, true}) {
            Fixture f;
            const std::string source = f.OpenText("smb.conf", kGood);
            f.Control<QLineEdit>("workgroup")->setText("CHANGED");
            f.answers.push_back(write ? vellicor::MsgResult::Yes : vellicor::MsgResult::No);
            f.Control<QAction>("saveAction")->trigger();
            QVERIFY(!f.unexpected);
            QVERIFY(!f.asked.empty());
            const AskedBox& box = f.asked.back();
            QVERIFY2(box.text.contains("gave no answer") && box.text.contains("ended by signal") &&
                         box.text.contains("without Samba's check"),
                     qPrintable(box.text));
            QCOMPARE(box.buttons, vellicor::MsgButtons::YesNoDefaultNo);
            QCOMPARE(ReadBytes(source).find("workgroup = CHANGED") != std::string::npos, write);
            QCOMPARE(f.form->CurrentDocument().Modified(), !write);
            QVERIFY(!ReadBytes(runs).empty());
            // After Yes the save runs no check at all: it does not wait for another no answer.
            const QString status = f.Control<QStatusBar>("StatusBar")->currentMessage();
            if (write) QVERIFY2(status.contains("was not checked") && !status.contains("no answer"), qPrintable(status));
            QVERIFY(f.Errors().empty());
        }
    }

    // A file Samba could not load as it was opened: an edit that adds no error is saved without a
    // question, and the status bar says once that the file had its errors before.
    void anEditThatAddsNoErrorToARefusedFileIsSaved() {
        SKIP_WITHOUT_TESTPARM();
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kRefused);
        f.Control<QLineEdit>("workgroup")->setText("CHANGED");
        const auto check = AnswerDialog("CheckResultDialog", "GoBackButton");
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY(!*check);
        QVERIFY(ReadBytes(source).find("workgroup = CHANGED") != std::string::npos);
        QVERIFY(ReadBytes(source).find("security = share") != std::string::npos);
        QVERIFY(!f.form->CurrentDocument().Modified());
        const QString status = f.Control<QStatusBar>("StatusBar")->currentMessage();
        QVERIFY2(status.contains(QString::fromLocal8Bit(source) +
                                 " already had 1 error Samba reports (unchanged by this edit)."),
                 qPrintable(status));
        QVERIFY2(status.count("already had") == 1, qPrintable(status));
        QVERIFY(f.Errors().empty());
    }

    // The file changed on disk after it was opened: Overwrite writes the document, Reload takes
    // the file on disk into the window (the edits go), Cancel leaves both as they are.
    void theChangedOnDiskAnswers() {
        SKIP_WITHOUT_TESTPARM();
        const std::string theirs = kGood + "# edited elsewhere\n";
        const struct {
            const char* what;
            const char* button;
            const char* onDiskAfter;  // "theirs" or "ours"
            const char* fieldAfter;
            bool modifiedAfter;
        } cases[] = {{"Overwrite", "OverwriteButton", "ours", "CHANGED", false},
                     {"Reload", "ReloadButton", "theirs", "W", false},
                     {"Cancel", "CancelButton", "theirs", "CHANGED", true},
                     {"closed (Escape)", nullptr, "theirs", "CHANGED", true}};
        for (const auto& c : cases) {
            Fixture f;
            const std::string source = f.OpenText("smb.conf", kGood);
            f.Control<QLineEdit>("workgroup")->setText("CHANGED");
            WriteBytes(source, theirs);
            const auto shown = AnswerDialog("ChangedOnDiskDialog", c.button);
            f.Control<QAction>("saveAction")->trigger();
            QVERIFY2(*shown, c.what);
            const std::string now = ReadBytes(source);
            if (std::string(c.onDiskAfter) == "theirs") QVERIFY2(now == theirs, c.what);
            else QVERIFY2(now.find("workgroup = CHANGED") != std::string::npos && now.find("elsewhere") == std::string::npos, c.what);
            QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString::fromLatin1(c.fieldAfter));
            QVERIFY2(f.form->CurrentDocument().Modified() == c.modifiedAfter, c.what);
            QVERIFY2(f.Errors().empty(), c.what);
            // After Reload the file on disk is the version to compare with: the next save asks nothing.
            if (std::string(c.what) == "Reload") {
                f.Control<QLineEdit>("workgroup")->setText("AGAIN");
                f.Control<QAction>("saveAction")->trigger();
                QVERIFY(ReadBytes(source).find("workgroup = AGAIN") != std::string::npos);
                QVERIFY(ReadBytes(source).find("# edited elsewhere") != std::string::npos);
            }
        }
    }

    // A file removed from disk: nothing to reload, Overwrite writes it again.
    void aRemovedFileCanBeWrittenAgainButNotReloaded() {
        SKIP_WITHOUT_TESTPARM();
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kGood);
        f.Control<QLineEdit>("workgroup")->setText("CHANGED");
        std::filesystem::remove(source);
        bool reloadEnabled = true;
        const auto shown = AnswerDialog("ChangedOnDiskDialog", "OverwriteButton", [&](QDialog* dialog) {
            reloadEnabled = dialog->findChild<QPushButton*>("ReloadButton")->isEnabled();
        });
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY(*shown);
        QVERIFY(!reloadEnabled);
        QVERIFY(ReadBytes(source).find("workgroup = CHANGED") != std::string::npos);
    }

    // "Review changes" in that question: what changed on disk, and what Overwrite would change.
    void theChangedOnDiskReviewShowsBothDiffs() {
        SKIP_WITHOUT_TESTPARM();
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kGood);
        f.Control<QLineEdit>("workgroup")->setText("CHANGED");
        WriteBytes(source, kGood + "# edited elsewhere\n");
        QString onDisk, overwrite;
        std::shared_ptr<bool> reviewShown;
        const auto shown = AnswerDialog("ChangedOnDiskDialog", "CancelButton", [&](QDialog* dialog) {
            reviewShown = AnswerDialog("ReviewDialog", "CloseButton", [&](QDialog* review) {
                onDisk = TextOf(review, "DiffView1");
                overwrite = TextOf(review, "DiffView2");
            });
            dialog->findChild<QPushButton*>("ReviewButton")->click();
        });
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY(*shown);
        QVERIFY(reviewShown && *reviewShown);
        const QString name = QString::fromLocal8Bit(source);
        QCOMPARE(onDisk, QStringLiteral("--- %1 (as opened)\n+++ %1 (on disk now)\n"
                                        "@@ -2,3 +2,4 @@\n    workgroup = W\n [data]\n    path = /srv\n+# edited elsewhere")
                             .arg(name));
        QCOMPARE(overwrite, QStringLiteral("--- %1 (on disk now)\n+++ %1 (as Save would write it)\n"
                                           "@@ -1,5 +1,4 @@\n [global]\n-   workgroup = W\n+   workgroup = CHANGED\n"
                                           " [data]\n    path = /srv\n-# edited elsewhere")
                                .arg(name));
        QCOMPARE(ReadBytes(source), kGood + "# edited elsewhere\n");
    }

    // File > Review changes: the file on disk against what Save would write, coloured, monospace,
    // read-only; with nothing changed it says so.
    void theReviewShowsWhatSaveWouldWrite() {
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kGood);
        QString unchanged;
        auto shown = AnswerDialog("ReviewDialog", "CloseButton",
                                  [&](QDialog* review) { unchanged = TextOf(review, "DiffView1"); });
        f.Control<QAction>("reviewAction")->trigger();
        QVERIFY(*shown);
        QVERIFY2(unchanged.startsWith("No differences"), qPrintable(unchanged));

        f.Control<QLineEdit>("workgroup")->setText("CHANGED");
        QString text;
        QColor added, removed, context;
        bool readOnly = false, fixed = false;
        shown = AnswerDialog("ReviewDialog", "CloseButton", [&](QDialog* review) {
            auto* view = review->findChild<QPlainTextEdit*>("DiffView1");
            text = view->toPlainText();
            readOnly = view->isReadOnly();
            fixed = ui_test::AllCharactersSameWidth(view->font());
            added = BackgroundOf(view, "+ ");
            removed = BackgroundOf(view, "- ");
            context = BackgroundOf(view, " [data]");
        });
        f.Control<QAction>("reviewAction")->trigger();
        QVERIFY(*shown);
        const QString name = QString::fromLocal8Bit(source);
        QCOMPARE(text, QStringLiteral("--- %1 (on disk)\n+++ %1 (as Save would write it)\n@@ -1,4 +1,4 @@\n"
                                      " [global]\n-   workgroup = W\n+   workgroup = CHANGED\n [data]\n    path = /srv")
                           .arg(name));
        QVERIFY(readOnly);
        QVERIFY(fixed);
        QVERIFY2(added.isValid() && removed.isValid() && added != removed, "added and removed lines are coloured apart");
        QVERIFY2(context != added && context != removed, "context lines keep the plain background");
        QCOMPARE(ReadBytes(source), kGood);  // reviewing writes nothing
    }

    // Text typed in the raw view is part of what Save writes, so the review shows it.
    void theReviewShowsTextTypedInTheRawView() {
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kGood);
        f.Control<QAction>("rawViewAction")->trigger();
        auto* raw = f.Control<QPlainTextEdit>("rawEditor");
        raw->setFocus();
        raw->moveCursor(QTextCursor::End);
        QTest::keyClick(raw, Qt::Key_Return);
        QTest::keyClicks(raw, "   comment = typed");
        QString text;
        const auto shown = AnswerDialog("ReviewDialog", "CloseButton", [&](QDialog* review) { text = TextOf(review, "DiffView1"); });
        f.Control<QAction>("reviewAction")->trigger();
        QVERIFY(*shown);
        QVERIFY2(text.contains("\n+   comment = typed"), qPrintable(text));
        QCOMPARE(ReadBytes(source), kGood);  // reviewing writes nothing
        f.Control<QAction>("saveAction")->trigger();
        QCOMPARE(ReadBytes(source), kGood + "   comment = typed\n");
    }

    // A new document has no file on disk: the review compares with nothing and says so.
    void theReviewOfANewDocumentComparesWithNoFile() {
        Fixture f;
        f.Control<QAction>("newAction")->trigger();
        f.Control<QLineEdit>("workgroup")->setText("FRESH");
        QString heading, text;
        const auto shown = AnswerDialog("ReviewDialog", "CloseButton", [&](QDialog* review) {
            auto* label = review->findChild<QLabel*>("DiffHeading1");
            heading = label ? label->text() : QString();
            text = TextOf(review, "DiffView1");
        });
        f.Control<QAction>("reviewAction")->trigger();
        QVERIFY(*shown);
        QVERIFY2(heading.startsWith("On disk now (no file)"), qPrintable(heading));
        QVERIFY2(text.startsWith("--- new document (on disk)\n+++ new document (as Save would write it)\n@@ -0,0 ") &&
                     text.contains("\n+   workgroup = FRESH"),
                 qPrintable(text));
    }

    // Revert asks; Yes reloads the file from disk, No keeps the edits. A new document has no file
    // to revert to or restore.
    void revertReloadsTheFileAfterAsking() {
        const struct {
            vellicor::MsgResult answer;
            const char* fieldAfter;
            bool modifiedAfter;
        } cases[] = {{vellicor::MsgResult::Yes, "W", false}, {vellicor::MsgResult::No, "CHANGED", true}};
        for (const auto& c : cases) {
            Fixture f;
            f.OpenText("smb.conf", kGood);
            QVERIFY(f.Control<QAction>("revertAction")->isEnabled());
            f.Control<QLineEdit>("workgroup")->setText("CHANGED");
            f.asked.clear();
            f.answers.push_back(c.answer);
            f.Control<QAction>("revertAction")->trigger();
            QVERIFY(f.asked.size() == 1 && f.asked[0].caption == "Revert" &&
                    f.asked[0].buttons == vellicor::MsgButtons::YesNoDefaultNo);  // Enter alone keeps the edits
            QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString::fromLatin1(c.fieldAfter));
            QCOMPARE(f.form->CurrentDocument().Modified(), c.modifiedAfter);
        }
        Fixture f;
        f.Control<QAction>("newAction")->trigger();
        QVERIFY(!f.Control<QAction>("revertAction")->isEnabled());
        QVERIFY(!f.Control<QAction>("restoreAction")->isEnabled());
        QVERIFY(f.Control<QAction>("reviewAction")->isEnabled());
    }

    // Restore backup: the backups newest first with the diff of the chosen one against the file;
    // Restore saves the backup's bytes through the checked save, which keeps the replaced file as
    // a new backup. Cancel, or Go back at a backup Samba cannot load, writes nothing.
    void restoreSavesTheChosenBackup() {
        SKIP_WITHOUT_TESTPARM();
        const std::string first = kGood;
        const std::string refused = kRefused;
        const struct {
            const char* what;
            const std::string* backupOne;  // the oldest backup's content
            const char* button;
            bool restored;
        } cases[] = {{"restore", &first, "RestoreButton", true},
                     {"cancel", &first, "CancelButton", false},
                     {"refused backup, go back", &refused, "RestoreButton", false}};
        for (const auto& c : cases) {
            Fixture f;
            const std::string source = f.Path("smb.conf");
            WriteBytes(source + ".~1~", *c.backupOne);
            WriteBytes(source + ".~2~", kGood + "[two]\n   path = /srv/two\n");
            const std::string current = kGood + "[now]\n   path = /srv/now\n";
            WriteBytes(source, current);
            f.OpenFile(source);
            QStringList labels;
            QString diff;
            const auto shown = AnswerDialog("RestoreBackupDialog", c.button, [&](QDialog* dialog) {
                auto* list = dialog->findChild<QListWidget*>("BackupList");
                for (int row = 0; row < list->count(); ++row) labels << list->item(row)->text();
                list->setCurrentRow(1);
                diff = TextOf(dialog, "BackupDiff");
            });
            const auto check = AnswerDialog("CheckResultDialog", "GoBackButton");
            f.Control<QAction>("restoreAction")->trigger();
            QVERIFY2(*shown, c.what);
            QVERIFY2(labels.size() == 2 && labels[0].startsWith("smb.conf.~2~") && labels[1].startsWith("smb.conf.~1~"),
                     qPrintable(labels.join('|')));
            QVERIFY2(diff.contains("\n-[now]\n-   path = /srv/now") && diff.contains("(now)"), qPrintable(diff));
            QVERIFY2(*check == (c.backupOne == &refused), c.what);
            QVERIFY2(f.Errors().empty(), c.what);
            if (c.restored) {
                QCOMPARE(ReadBytes(source), *c.backupOne);
                QCOMPARE(ReadBytes(source + ".~3~"), current);
                QVERIFY(!f.form->CurrentDocument().Modified());
                const QString status = f.Control<QStatusBar>("StatusBar")->currentMessage();
                QVERIFY2(status.startsWith("Restored from " + QString::fromLocal8Bit(source) + ".~1~. ") &&
                             status.contains(" saved."),
                         qPrintable(status));
            } else {
                QCOMPARE(ReadBytes(source), current);
                QVERIFY(!Exists(source + ".~3~"));
            }
        }
    }

    void restoreWithoutBackupsSaysSo() {
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kGood);
        f.asked.clear();
        f.Control<QAction>("restoreAction")->trigger();
        QVERIFY(f.asked.size() == 1 && f.asked[0].text.contains("has no backups"));
        QCOMPARE(ReadBytes(source), kGood);
    }

    // Saved as administrator, a file the helper finds changed under its lock asks the question of the
    // user's own save, and Overwrite saves again asking the helper for no comparison. The stand-in for
    // pkexec plays the helper: $2 the bytes to write, $3 the target, $4 (when given) the bytes expected.
    void aFileTheHelperFindsChangedAsksAsForTheUsersOwnSave() {
        SKIP_WITHOUT_TESTPARM();
        vellicor::ServerSaveSeams seams;
        seams.CanWriteDirectly = [](const std::string&) { return false; };
        seams.IsServerFile = [](const std::string&) { return false; };
        seams.Elevation.Elevation = {"/bin/sh", "-c",
                                     "if [ -n \"$4\" ]; then echo \"vellicor-save-helper: the target $3 is no longer what "
                                     "was read\" >&2; exit 3; fi; cat \"$2\" > \"$3\"",
                                     "pkexec"};
        seams.Elevation.Helper = "/bin/true";
        vellicor::SetServerSaveSeams(seams);
        struct Restore {
            ~Restore() { vellicor::SetServerSaveSeams({}); }
        } restore;
        Fixture f;
        const std::string source = f.OpenText("smb.conf", kGood);
        f.Control<QLineEdit>("workgroup")->setText("CHANGED");
        f.answers.push_back(vellicor::MsgResult::Yes);  // save as administrator
        const auto shown = AnswerDialog("ChangedOnDiskDialog", "OverwriteButton");
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY(*shown);
        QVERIFY(ReadBytes(source).find("workgroup = CHANGED") != std::string::npos);
        QVERIFY(!f.form->CurrentDocument().Modified());
        QVERIFY(f.Errors().empty());
    }
};

VELLICOR_UI_TEST(MainSaveQuestionsTest)
#include "ui_main_save_questions.moc"
