// The document lifecycle of the main window: New, Open, Save, Save as, closing, and the question
// before unsaved changes are put aside.
#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "FileDialogs.h"
#include "EditHistory.h"
#include "MessageBox.h"
#include "TestparmCheck.h"
#include "ProblemsPanel.h"
#include "RawEditor.h"
#include "RecentFiles.h"
#include "Error.h"
#include "SambaConfigFile.h"
#include "SaveFailure.h"
#include "MainWindow.h"
#include "OpenRemoteDialog.h"
#include "ServerSaveSteps.h"
#include "DocumentEvents.h"
#include "ServicesPage.h"
#include "WorkingCopy.h"

namespace {

QString FileName(const std::string& path) { return QFileInfo(QString::fromLocal8Bit(path)).fileName(); }

} // namespace

void MainWindow::ShowPage(QWidget* page) {
    programChangesPage_ = true;
    visualPages->setCurrentWidget(page);
    programChangesPage_ = false;
}

void MainWindow::UpdateCaption() {
    UpdateActions();
    if (!DocumentPresent || programCaption_.isEmpty()) return;  // the caption of the bare window stays
    setWindowTitle(FileName(document_.SourceFile()) + RemoteCaption() + QStringLiteral("[*] - ") +
                   QGuiApplication::applicationDisplayName());
    setWindowModified(document_.Modified() || rawEditor->Edited());
}

bool MainWindow::MaySetDocumentAside() {
    CommitRawText();  // text typed in the raw view is part of the document the question is about
    if (!DocumentPresent || !document_.Modified()) return true;
    const vellicor::MsgResult answer = vellicor::MessageBox(
        QCoreApplication::applicationName(),
        QStringLiteral("Save changes to %1?").arg(FileName(document_.SourceFile())),
        vellicor::MsgButtons::SaveDiscardCancel, vellicor::MsgIcon::Question);
    if (answer == vellicor::MsgResult::Discard) return true;
    if (answer != vellicor::MsgResult::Save) return false;
    SaveDocument();  // an error stops the caller's command too
    return !document_.Modified();  // Save as cancelled
}

void MainWindow::NewDocument() {
    if (!MaySetDocumentAside()) return;
    if (DocumentPresent) servicesPage->ClearServiceList();
    DocumentPresent = true;
    document_.New();
    History->Clear();
    // The page shows what the server uses for a new file, so a save writes only what the user changes.
    FillGlobalPage();
    if (rawView_) LoadRawPages();
    ShowLogTab(false);
    ShowPage(globalTab);
    UpdateCaption();
    Problems->Refresh();
}

void MainWindow::OpenDocument() {
    if (!MaySetDocumentAside()) return;
    const auto chosen = vellicor::RunFileDialog(this, vellicor::FileDialogKind::Open, tr("Open"), DialogFolder());
    if (!chosen) return;
    LoadDocument(*chosen);
}

void MainWindow::OpenSambaConfiguration() {
    OpenPath(QString::fromLocal8Bit(vellicor::SambaConfigurationFile()));
}

QString MainWindow::DialogFolder() const {
    if (DocumentPresent && !DocumentUntitled()) return QFileInfo(QString::fromLocal8Bit(document_.SourceFile())).absolutePath();
    return QFileInfo(QStringLiteral("/etc/samba")).isDir() ? QStringLiteral("/etc/samba") : QString();
}

void MainWindow::OpenPath(const QString& Path) {
    if (!MaySetDocumentAside()) return;
    LoadDocument(Path);
}

void MainWindow::OpenRecentFile(const QString& Path) {
    if (!QFileInfo(Path).isFile()) {
        vellicor::RemoveRecentFile(Path);
        RebuildRecentMenu();
        vellicor::MessageBox(QStringLiteral("Open"),
                             QStringLiteral("%1 no longer exists. It is removed from the recent files.").arg(Path),
                             vellicor::MsgButtons::Ok, vellicor::MsgIcon::Warning);
        return;
    }
    OpenPath(Path);
}

void MainWindow::LoadDocument(const QString& Path) {
    ShowHint(QStringLiteral("Loading Config...please wait..."));
    QCoreApplication::processEvents();
    // On an error the document, the page and the list still show the previous file.
    const std::string path = Path.toLocal8Bit().toStdString();
    std::unique_ptr<vellicor::RemoteFile> remote;
    std::optional<vellicor::ParameterCatalogue> previous;
    try {
        remote = ReadRemoteCopy(path);
        previous = UseSambaOf(remote.get());
        document_.Open(remote ? remote->LocalPath() : path);
    } catch (const vellicor::Error& failure) {
        if (previous) vellicor::InstallParameters(std::move(*previous));
        ShowHint(QString());
        const std::string message = failure.what();
        // "File not found" alone does not say which file, least of all for one named on the command line.
        throw vellicor::Error(message.find(path) == std::string::npos ? message + ": " + path : message);
    }
    remote_ = std::move(remote);
    DocumentPresent = true;
    History->Clear();
    FillGlobalPage();
    documentEvents->Reset();
    LoadLogView();
    if (rawView_) LoadRawPages();
    remote_ ? OpenRemoteDialog::RememberHost(Path) : vellicor::AddRecentFile(Path);
    RebuildRecentMenu();
    UpdateCaption();
    Problems->Refresh();
    ShowHint(DocumentLocation() + " loaded.");
    QCoreApplication::processEvents();
}

namespace {

QString Local(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

// What the status bar says after a save: the file, and what the check and the backup had to say. Of
// the check's warnings only those the edit brought: the others were said at the saves before.
QString SavedText(const std::string& target, const std::string& source, const vellicor::SaveResult& result) {
    QString text = Local(target) + " saved.";
    std::vector<const vellicor::CheckMessage*> warnings;
    for (const vellicor::CheckMessage& warning : result.Check.Warnings)
        if (warning.New) warnings.push_back(&warning);
    if (!warnings.empty())
        text += QStringLiteral(" Samba warns: ") + Local(warnings.front()->Text) +
                (warnings.size() > 1 ? QStringLiteral(" (and %1 more)").arg(warnings.size() - 1) : QString());
    if (const std::size_t old = vellicor::OldCount(result.Check.Errors))
        text += QStringLiteral(" %1 already had %2 Samba reports (unchanged by this edit).")
                    .arg(Local(source), old == 1 ? QStringLiteral("1 error") : QStringLiteral("%1 errors").arg(old));
    if (!result.Check.Note.empty()) text += ' ' + Local(result.Check.Note);
    if (!result.Backup.Failure.empty()) text += QStringLiteral(" No backup was kept: ") + Local(result.Backup.Failure);
    return text;
}

// Samba's check gave no answer (it ran past its limit, or was ended): nothing is known of the file, so
// it is written only when the user says so, knowing that it goes out unchecked.
bool AskWriteUnchecked(const std::string& target, const vellicor::ConfigurationCheck& check) {
    const QString question = QStringLiteral("\n\nWrite %1 without Samba's check?").arg(Local(target));
    return vellicor::MessageBox(QStringLiteral("Samba's check"), Local(check.Note) + question,
                                vellicor::MsgButtons::YesNoDefaultNo,
                                vellicor::MsgIcon::Warning) == vellicor::MsgResult::Yes;
}

} // namespace

// Samba's own check comes first: a file it cannot load or could not check, or one that changed on disk
// since it was opened or saved, is written only when the user says so. False when nothing was written.
bool MainWindow::SaveChecked(const std::string& Target, bool BecomesSource) {
    const bool remote = DocumentIsRemote() && Target == document_.SourceFile();
    vellicor::SaveOptions options;
    options.Check = [](const std::string& bytes, const std::string& target) {
        return vellicor::CheckWithTestparm(bytes, target);
    };
    // The new file is checked where the save writes it, beside the target: no copy of its bytes is made
    // for testparm. Check stays for the file as it was, and for a save through the administrator helper.
    options.CheckInPlace = [](const std::string& path, const std::string&) {
        return vellicor::CheckFileWithTestparm(path);
    };
    if (!remote && !vellicor::PrepareSaveRights(Target, options)) return false;
    const std::string source = document_.SourceFile();  // what the check compares with, before a Save as moves it
    for (;;) {
        // The wait for another save's lock runs while the window does; through the administrator helper
        // the helper takes the lock. Released before any question below.
        std::unique_ptr<vellicor::TargetLock> lock;
        if (!options.Replace && !remote) {
            lock = vellicor::TakeSaveLock(this, Target);
            if (!lock) {
                ShowHint(Local(Target) + QStringLiteral(" was not saved: the wait for another save was cancelled."));
                return false;
            }
        }
        options.Held = lock.get();
        const vellicor::SaveResult result = remote ? SaveRemote(options) : vellicor::SaveInBackground(this, Target, [&] {
            return BecomesSource ? document_.SaveAs(Target, options) : document_.Save(Target, options);
        });
        lock.reset();
        options.Held = nullptr;
        switch (result.Outcome) {
        case vellicor::SaveOutcome::Saved:
            if (!document_.Modified()) History->MarkSaved();  // a copy elsewhere leaves the document unsaved
            UpdateCaption();
            Problems->Refresh();
            ShowHint(SavedText(remote ? DocumentLocation().toLocal8Bit().toStdString() : Target, source, result));
            if (!remote) vellicor::OfferReload(Target, [this](const QString& line) { ShowHint(line); });
            return true;
        case vellicor::SaveOutcome::CheckFailed:
            if (result.Check.Unanswered) {
                if (!AskWriteUnchecked(Target, result.Check)) return false;
                options.Check = {};  // not run again: the user chose to write without it
                options.CheckInPlace = {};
            } else if (!AskSaveAnyway(Target, result)) {
                return false;
            }
            options.SaveAnyway = true;
            break;
        case vellicor::SaveOutcome::ChangedOnDisk:
            if (!AskOverwrite(Target, result)) return false;
            options.Overwrite = true;
            break;
        }
    }
}

// A failed save names the file and says that nothing was lost: the edits stay open, and Save as remains.
bool MainWindow::SaveNamingFailure(const std::string& Target, bool BecomesSource) {
    try {
        return SaveChecked(Target, BecomesSource);
    } catch (const std::exception& failure) {
        throw vellicor::Error(vellicor::SaveFailureText(Target, failure.what()));
    }
}

void MainWindow::SaveDocument() {
    if (DocumentUntitled()) {
        SaveDocumentAs();
        return;
    }
    CommitRawText();
    WriteGlobalPage();
    SaveNamingFailure(document_.SourceFile(), false);
}

void MainWindow::SaveDocumentAs() {
    const auto chosen = vellicor::RunFileDialog(this, vellicor::FileDialogKind::Save, tr("Save as"), DialogFolder());
    if (!chosen) return;
    CommitRawText();
    WriteGlobalPage();
    if (!SaveNamingFailure(chosen->toLocal8Bit().toStdString(), true)) return;
    vellicor::AddRecentFile(*chosen);
    RebuildRecentMenu();
}

bool MainWindow::MayClose() {
    if (!MaySetDocumentAside()) return false;
    vellicor::DeleteWorkFile(document_.WorkFile());
    return true;
}

void MainWindow::RebuildRecentMenu() {
    // Not clear(): the chosen entry's signal may still be running.
    for (QAction* old : recentMenu->actions()) {
        recentMenu->removeAction(old);
        old->deleteLater();
    }
    const QStringList files = vellicor::RecentFiles();
    for (int index = 0; index < files.size(); ++index) {
        const QString path = files[index];
        QString text = path;
        text.replace('&', QStringLiteral("&&"));
        QAction* action = recentMenu->addAction(QStringLiteral("&%1 %2").arg(index + 1).arg(text));
        action->setObjectName(QStringLiteral("RecentFile%1").arg(index + 1));
        action->setData(path);
    }
    recentMenu->menuAction()->setEnabled(!files.isEmpty());
}
