// The document lifecycle of the main window: New, Open, Save, Save as and closing.
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <filesystem>

#include "FileDialogs.h"
#include "Model.h"
#include "ProfileFile.h"
#include "Sdimain.h"
#include "WorkingCopy.h"

void TSDIAppForm::EnableSaveControls() {
    SaveBtn->setEnabled(true);
    SaveItem->setEnabled(true);
    Saveas->setEnabled(true);
}

void TSDIAppForm::ShowPage(QWidget* page) {
    programChangesPage_ = true;
    PageControl1->setCurrentWidget(page);
    programChangesPage_ = false;
}

void TSDIAppForm::NewItemClick() {
    if (DocumentPresent || DocumentUntitled) {
        vellicor::DeleteWorkFile(vellicor::WorkFile);
        ClearServiceList();
    }
    ClearGlobalPage();
    EnableSaveControls();
    DocumentPresent = true;
    DocumentUntitled = true;
    vellicor::MakeWorkFileName("New.cnf");
    vellicor::ResetModel();
    programChangesPage_ = true;
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet5), false);
    programChangesPage_ = false;
    ShowPage(TabSheet1);
}

void TSDIAppForm::OpenItemClick() {
    const auto chosen = vellicor::RunFileDialog(this, vellicor::FileDialogKind::Open, tr("Open"));
    if (!chosen) return;
    // The previous document stays whole until the chosen file is in its working copy: the page and
    // the list still show it after a file that cannot be read, so its working copy, its name and
    // Save must still be its own, or the next Save would write the page without the services.
    const std::string previousSource = vellicor::SourceFile;
    const std::string previousWork = vellicor::WorkFile;
    const bool hadDocument = DocumentPresent || DocumentUntitled;
    EnableSaveControls();
    try {
        vellicor::MakeWorkFileName(chosen->toLocal8Bit().toStdString());
        ShowHint(QStringLiteral("Loading Config...please wait..."));
        QCoreApplication::processEvents();
        vellicor::CopyUnixToDos(vellicor::SourceFile, vellicor::WorkFile);
    } catch (...) {
        vellicor::SourceFile = previousSource;
        vellicor::WorkFile = previousWork;
        throw;
    }
    // A new document's copy that was never written may carry the name just chosen.
    if (hadDocument && previousWork != vellicor::WorkFile) vellicor::DeleteWorkFile(previousWork);
    DocumentPresent = true;
    DocumentUntitled = false;
    vellicor::LoadGlobals(vellicor::WorkFile);
    vellicor::ServerPrintcapFile = vellicor::ServerFilePath(vellicor::Globals.PrintcapName.value_or(""));
    vellicor::ServerUserMapFile = vellicor::ServerFilePath(vellicor::Globals.UsernameMap.value_or(""));
    vellicor::ServerLogFile = vellicor::ServerFilePath(vellicor::Globals.LogFile.value_or(""));
    vellicor::LoadService(vellicor::WorkFile, "GLOBAL");
    vellicor::DefaultService = vellicor::CurrentService;
    FillGlobalPage();
    FillServiceList();
    LoadLogView();
    ShowHint(QString::fromLocal8Bit(vellicor::SourceFile) + " loaded.");
    QCoreApplication::processEvents();
}

namespace {

// A new document whose every value is a default writes nothing into its working copy; the copy
// out then needs a file to copy, so it gets the global section's header.
void EnsureWorkFileExists() {
    std::error_code error;
    if (std::filesystem::exists(vellicor::WorkFile, error)) return;
    vellicor::ProfileFile work(vellicor::WorkFile);
    work.WritePrivateProfileSection("global", {});
    work.UpdateFile();
}

} // namespace

void TSDIAppForm::SaveItemClick() {
    if (DocumentUntitled) {
        SaveasClick();
        return;
    }
    WriteGlobalPage();
    EnsureWorkFileExists();
    vellicor::CopyDosToUnix(vellicor::WorkFile, vellicor::SourceFile);
    DocumentUntitled = false;
}

void TSDIAppForm::SaveasClick() {
    const auto chosen = vellicor::RunFileDialog(this, vellicor::FileDialogKind::Save, tr("Save as"));
    if (!chosen) return;
    WriteGlobalPage();
    EnsureWorkFileExists();
    const std::string target = chosen->toLocal8Bit().toStdString();
    vellicor::CopyDosToUnix(vellicor::WorkFile, target);
    vellicor::SourceFile = target;
    DocumentUntitled = false;
}

bool TSDIAppForm::FormCloseQuery() {
    vellicor::DeleteWorkFile(vellicor::WorkFile);
    return true;
}
