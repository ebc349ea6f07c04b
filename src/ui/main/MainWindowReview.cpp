// The main window's review of what a save would change, Revert, Restore backup, and the two
// questions of the save flow (Samba's check refused the file; the file changed on disk).
#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>

#include "Backups.h"
#include "ChangedOnDiskDialog.h"
#include "CheckResultDialog.h"
#include "DocumentFiles.h"
#include "EditHistory.h"
#include "ErrorBox.h"
#include "Hints.h"
#include "MessageBox.h"
#include "RestoreBackupDialog.h"
#include "ReviewDialog.h"
#include "MainWindow.h"
#include "DocumentEvents.h"
#include "ServicesPage.h"
#include "UnifiedDiff.h"

namespace {

// The length goes along with the pointer, so a zero byte inside the text does not end the
// conversion early.
QString Local(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

// The diff of two versions of File, each side named by File and what the version is.
std::string DiffOf(const std::string& File, const std::optional<std::string>& Before, const char* BeforeIs,
                   const std::optional<std::string>& After, const char* AfterIs) {
    // A version that is absent is compared as empty text, so against a file that does not exist
    // every line of the other side counts as new.
    return vellicor::UnifiedDiff(Before.value_or(""), After.value_or(""), File + " (" + BeforeIs + ")",
                                 File + " (" + AfterIs + ")");
}

// A side that is gone is shown as empty; the heading says so.
QString Side(const char* what, const std::optional<std::string>& bytes) {
    // Only an absent value gets the suffix. A file that exists with no bytes in it holds an empty
    // string and keeps the plain heading.
    return bytes ? QString::fromLatin1(what) : QString::fromLatin1(what) + QStringLiteral(" (no file)");
}

// The file on disk (none for a new document: File empty) against Output.
DiffPane WhatSaveWouldWrite(const std::string& File, const std::string& Output) {
    // A new document has no path to read, so its disk side stays absent and the heading becomes
    // "On disk now (no file) -> what Save would write: new document".
    const std::optional<std::string> disk = File.empty() ? std::nullopt : vellicor::ReadFileBytes(File);
    const std::string name = File.empty() ? std::string("new document") : File;
    return {Side("On disk now", disk) + QStringLiteral(" -> what Save would write: ") + Local(name),
            DiffOf(name, disk, "on disk", Output, "as Save would write it")};
}

} // namespace

void MainWindow::BuildReviewActions() {
    // Each item starts disabled and calls its handler through a member pointer. The triggered
    // lambda copies that pointer, since it runs long after this helper has returned.
    auto item = [this](const char* name, const QString& caption, const QString& hint, void (MainWindow::*handler)()) {
        QAction* action = fileMenu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        vellicor::SetHint(action, hint);
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, handler] {
            vellicor::RunCommand([&] { (this->*handler)(); });
            // Runs after the handler also when that returned early: ReviewChanges, for one, may
            // have written typed text into the working copy.
            UpdateCaption();
        });
        return action;
    };
    reviewAction = item("reviewAction", QStringLiteral("Review &changes..."),
                      QStringLiteral("Review|Show what Save would change in the file on disk."),
                      &MainWindow::ReviewChanges);
    revertAction = item("revertAction", QStringLiteral("Re&vert"),
                      QStringLiteral("Revert|Reload the file from disk, dropping the edits since it was opened or saved."),
                      &MainWindow::RevertToDisk);
    restoreAction = item("restoreAction", QStringLiteral("Restore &backup..."),
                       QStringLiteral("Restore|Save one of the file's numbered backups back over it."),
                       &MainWindow::RestoreFromBackup);
}

void MainWindow::ReviewChanges() {
    if (!DocumentPresent) return;
    // As Save does: the raw view's text and the page's fields are part of what it writes.
    CommitRawText();
    // Must follow CommitRawText, which replaces the whole working copy with the typed text and
    // refills the page from it. The other way round, the typed text would go over what the page
    // had just written.
    WriteGlobalPage();
    ReviewDialog(this, QStringLiteral("Review changes"),
                 {WhatSaveWouldWrite(DocumentUntitled() ? std::string() : document_.SourceFile(), document_.OutputBytes())})
        .exec();
}

void MainWindow::RevertToDisk() {
    // An untitled document has no file on disk to go back to.
    if (!DocumentPresent || DocumentUntitled()) return;
    const QString file = Local(document_.SourceFile());
    if (vellicor::MessageBox(QStringLiteral("Revert"),
                             QStringLiteral("Reload %1 from disk? Every edit since it was opened or last saved is lost.")
                                 .arg(file),
                             vellicor::MsgButtons::YesNoDefaultNo, vellicor::MsgIcon::Question) != vellicor::MsgResult::Yes)
        return;
    LoadDocument(file);
}

// Puts a backup's bytes into the document as one history step, then saves the document over its
// file. Every return before the Record call leaves the document's content as the user's own
// answers made it.
void MainWindow::RestoreFromBackup() {
    if (!DocumentPresent || DocumentUntitled()) return;
    const std::string file = document_.SourceFile();
    if (vellicor::ListBackups(file).empty()) {
        vellicor::MessageBox(QStringLiteral("Restore backup"),
                             QStringLiteral("%1 has no backups yet. Each save keeps the previous version beside it "
                                            "as %2.~1~, %2.~2~, ...")
                                 .arg(Local(file), QFileInfo(Local(file)).fileName()),
                             vellicor::MsgButtons::Ok, vellicor::MsgIcon::Information);
        return;
    }
    if (!MaySetDocumentAside()) return;  // restoring replaces the document's content
    std::vector<BackupChoice> choices;
    for (const vellicor::BackupFile& backup : vellicor::ListBackups(file)) {  // again: a save above adds one
        const QString date = QDateTime::fromSecsSinceEpoch(backup.ModifiedSeconds).toString("yyyy-MM-dd HH:mm:ss");
        // The bytes are kept with the choice, and TakeContent gets this copy later: the backup is
        // not read a second time after the dialog.
        choices.push_back({QFileInfo(Local(backup.Path)).fileName() + QStringLiteral("   ") + date, backup.Path, date,
                           vellicor::ReadFileBytes(backup.Path).value_or(std::string())});
    }
    RestoreBackupDialog dialog(this, Local(file), vellicor::ReadFileBytes(file).value_or(std::string()), choices);
    // A negative index means no backup is chosen. It has to be ruled out before the cast below,
    // which would turn -1 into a huge index.
    if (dialog.exec() != QDialog::Accepted || dialog.Chosen() < 0) return;
    const BackupChoice& chosen = choices[static_cast<std::size_t>(dialog.Chosen())];
    History->Record(tr("Restore of %1").arg(QFileInfo(Local(chosen.Path)).fileName()),
                    [&] { document_.TakeContent(chosen.Bytes); });
    // The page is filled before the save because its fields are part of what a save writes: fields
    // still showing the former content could go over the restored one.
    FillGlobalPage();
    documentEvents->Reset();
    UpdateCaption();
    // The hint is put together after the save, so that the message then in the status bar follows
    // "Restored from ...". Without a successful save no such hint appears, and nothing here takes
    // the restored content out of the document again.
    if (SaveNamingFailure(file, false))
        ShowHint(QStringLiteral("Restored from %1. ").arg(Local(chosen.Path)) + StatusBar->currentMessage());
}

// The comparison reads the file at Target, the one the save would replace, which need not be the
// document's source file. Anything but accepting the dialog means no.
bool MainWindow::AskSaveAnyway(const std::string& Target, const vellicor::SaveResult& Result) {
    const std::string output = document_.OutputBytes();
    return CheckResultDialog(this, Local(Target), Result.Check.Errors, output, {WhatSaveWouldWrite(Target, output)})
               .exec() == QDialog::Accepted;
}

// Three versions meet here in two diffs. With "a" as opened, "b" on disk now and "c" as output,
// the first pane shows a -> b, the other program's change, and the second b -> c, what overwriting
// would do to it. The disk side comes from the save's result and is not read again, and its
// absence tells the dialog that the file is gone.
bool MainWindow::AskOverwrite(const std::string& Target, const vellicor::SaveResult& Result) {
    const std::optional<std::string> output = document_.OutputBytes();
    const std::optional<std::string>& opened = document_.DiskAsOpened();
    ChangedOnDiskDialog dialog(
        this, Local(Target), Result.Disk.has_value(),
        {{Side("As opened or last saved", opened) + QStringLiteral(" -> ") + Side("on disk now", Result.Disk) +
              QStringLiteral(": what changed on disk"),
          DiffOf(Target, opened, "as opened", Result.Disk, "on disk now")},
         {Side("On disk now", Result.Disk) + QStringLiteral(" -> what Save would write: what Overwrite changes"),
          DiffOf(Target, Result.Disk, "on disk now", output, "as Save would write it")}});
    dialog.exec();
    // Reload replaces the document with the disk's version and still returns false, so true is
    // left to mean Overwrite alone.
    if (dialog.Answer() == ChangedAnswer::Reload) LoadDocument(Local(Target));
    return dialog.Answer() == ChangedAnswer::Overwrite;
}
