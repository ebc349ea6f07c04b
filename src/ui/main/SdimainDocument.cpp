// The document lifecycle of the main window: New, Open, Save, Save as, closing, and the question
// before unsaved changes are put aside.
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "FileDialogs.h"
#include "MessageBox.h"
#include "RecentFiles.h"
#include "Sdimain.h"
#include "WorkingCopy.h"

namespace {

QString FileName(const std::string& path) { return QFileInfo(QString::fromLocal8Bit(path)).fileName(); }

} // namespace

void TSDIAppForm::EnableSaveControls() {
    SaveBtn->setEnabled(true);
    SaveItem->setEnabled(true);
    Saveas->setEnabled(true);
}

// The flag is up just while the tab widget switches, so code that runs during the switch can tell
// a page change made by the program from one made by the user.
void TSDIAppForm::ShowPage(QWidget* page) {
    programChangesPage_ = true;
    PageControl1->setCurrentWidget(page);
    programChangesPage_ = false;
}

void TSDIAppForm::UpdateCaption() {
    if (!DocumentPresent || programCaption_.isEmpty()) return;  // the caption of the bare window stays
    // Qt replaces the [*] marker with its modified sign while setWindowModified(true) holds and
    // hides it otherwise, so the title must carry the marker for the next call to show anything.
    setWindowTitle(FileName(document_.SourceFile()) + QStringLiteral("[*] - ") + programCaption_);
    setWindowModified(document_.Modified());
}

// Returns true when the caller may replace or drop the document. With nothing unsaved there is no
// question, and an answer other than Save or Discard counts as a refusal.
bool TSDIAppForm::MaySetDocumentAside() {
    if (!DocumentPresent || !document_.Modified()) return true;
    const vellicor::MsgResult answer = vellicor::MessageBox(
        QCoreApplication::applicationName(),
        QStringLiteral("Save changes to %1?").arg(FileName(document_.SourceFile())),
        vellicor::MsgButtons::SaveDiscardCancel, vellicor::MsgIcon::Question);
    if (answer == vellicor::MsgResult::Discard) return true;
    if (answer != vellicor::MsgResult::Save) return false;
    SaveItemClick();  // an error stops the caller's command too
    return !document_.Modified();  // Save as cancelled
}

// The question comes first because the lines after it empty the list, the page and the document,
// and a refusal must leave them all as they are.
void TSDIAppForm::NewItemClick() {
    if (!MaySetDocumentAside()) return;
    if (DocumentPresent) ClearServiceList();
    ClearGlobalPage();
    EnableSaveControls();
    DocumentPresent = true;
    document_.New();
    // Hiding the current tab makes Qt select another one, so this too counts as a page change by
    // the program.
    programChangesPage_ = true;
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet5), false);
    programChangesPage_ = false;
    ShowPage(TabSheet1);
    UpdateCaption();
}

void TSDIAppForm::OpenItemClick() {
    if (!MaySetDocumentAside()) return;
    const auto chosen = vellicor::RunFileDialog(this, vellicor::FileDialogKind::Open, tr("Open"));
    if (!chosen) return;
    LoadDocument(*chosen);
}

void TSDIAppForm::OpenPath(const QString& Path) {
    if (!MaySetDocumentAside()) return;
    LoadDocument(Path);
}

void TSDIAppForm::OpenRecentFile(const QString& Path) {
    // Tested before the question about unsaved changes, so a dead entry does not disturb the
    // current document. A directory at that path fails the test as well.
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

void TSDIAppForm::LoadDocument(const QString& Path) {
    EnableSaveControls();
    ShowHint(QStringLiteral("Loading Config...please wait..."));
    // Lets the status bar paint the hint before the load keeps the event loop busy.
    QCoreApplication::processEvents();
    // On an error the document, the page and the list still show the previous file.
    document_.Open(Path.toLocal8Bit().toStdString());
    DocumentPresent = true;
    // The page is filled from the model, so this has to follow Open. The path joins the recent
    // files further down, after a successful load.
    FillGlobalPage();
    FillServiceList();
    LoadLogView();
    vellicor::AddRecentFile(Path);
    RebuildRecentMenu();
    UpdateCaption();
    ShowHint(QString::fromLocal8Bit(document_.SourceFile()) + " loaded.");
    QCoreApplication::processEvents();
}

void TSDIAppForm::SaveItemClick() {
    // An untitled document has no file of its own to write to, so Save becomes Save as.
    if (DocumentUntitled()) {
        SaveasClick();
        return;
    }
    // Brings the page's fields into the document first; CopyOut then writes a state that includes
    // them.
    WriteGlobalPage();
    document_.CopyOut(document_.SourceFile());
    UpdateCaption();
    ShowHint(QString::fromLocal8Bit(document_.SourceFile()) + " saved.");
}

void TSDIAppForm::SaveasClick() {
    const auto chosen = vellicor::RunFileDialog(this, vellicor::FileDialogKind::Save, tr("Save as"));
    // Leaving before anything is written keeps the document modified, which is how
    // MaySetDocumentAside notices the cancelled dialog.
    if (!chosen) return;
    WriteGlobalPage();
    document_.SaveAs(chosen->toLocal8Bit().toStdString());
    vellicor::AddRecentFile(*chosen);
    RebuildRecentMenu();
    UpdateCaption();
    ShowHint(QString::fromLocal8Bit(document_.SourceFile()) + " saved.");
}

bool TSDIAppForm::FormCloseQuery() {
    if (!MaySetDocumentAside()) return false;
    // Deleted only once closing is agreed, since a document that stays open still needs its work
    // file.
    vellicor::DeleteWorkFile(document_.WorkFile());
    return true;
}

void TSDIAppForm::RebuildRecentMenu() {
    // Not clear(): the chosen entry's signal may still be running.
    for (QAction* old : RecentMenu->actions()) {
        RecentMenu->removeAction(old);
        old->deleteLater();
    }
    const QStringList files = vellicor::RecentFiles();
    for (int index = 0; index < files.size(); ++index) {
        const QString path = files[index];
        QString text = path;
        // A single & in a menu text marks the access key, so /srv/a&b is passed as /srv/a&&b and
        // shows correctly. The action's data keeps the plain path.
        text.replace('&', QStringLiteral("&&"));
        // The path is inserted last, so a %1 inside a file name is not taken for a place marker.
        QAction* action = RecentMenu->addAction(QStringLiteral("&%1 %2").arg(index + 1).arg(text));
        action->setObjectName(QStringLiteral("RecentFile%1").arg(index + 1));
        action->setData(path);
    }
    RecentMenu->menuAction()->setEnabled(!files.isEmpty());
}
