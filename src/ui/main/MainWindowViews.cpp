// The raw view and the log view: switching between the visual pages and the raw pages, and how
// the Edit menu and the print controls follow the view and the active page.
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include "EditHistory.h"
#include "Model.h"
#include "Error.h"
#include "LogPage.h"
#include "RawEditor.h"
#include "RawPage.h"
#include "MainWindow.h"
#include "DocumentEvents.h"
#include "ServicesPage.h"
#include "TextFileView.h"
#include "TextHelpers.h"
#include "WorkingCopy.h"

namespace {

QString FileNamePart(const std::string& path) {
    // The file-name part follows the last separator of either form.
    const size_t cut = path.find_last_of("/\\:");
    return QString::fromLocal8Bit(cut == std::string::npos ? path : path.substr(cut + 1));
}

} // namespace

void MainWindow::ChooseVisualView() { ChooseView(false); }
void MainWindow::ChooseRawView() { ChooseView(true); }

void MainWindow::ChooseView(bool raw) {
    if (raw != rawView_) {
        SwitchView();
        return;
    }
    // The view already shown: Qt has taken the mark off the chosen item; it stays as it was.
    visualViewAction->setChecked(!rawView_);
    rawViewAction->setChecked(rawView_);
}

void MainWindow::SwitchView() {
    // What was typed goes into the working copy before the view changes; should that fail, the
    // raw view stays with the text in it.
    if (rawView_) CommitRawText();
    // Both marks swap whichever item was chosen (Qt has already toggled the chosen one's mark,
    // so the marks are set from the view, not inverted).
    rawView_ = !rawView_;
    const bool raw = rawView_;
    const bool visual = !raw;
    visualViewAction->setChecked(visual);
    rawViewAction->setChecked(raw);
    // The outgoing view goes first: were both shown for a moment, the window would grow to hold
    // both and stay that tall.
    QTabWidget* const incoming = visual ? visualPages : rawPages;
    QTabWidget* const outgoing = visual ? rawPages : visualPages;
    outgoing->setVisible(false);
    outgoing->setEnabled(false);
    incoming->setVisible(true);
    incoming->setEnabled(true);
    FollowPage();

    if (raw) {
        LoadRawPages();
        if (rawPages->currentIndex() == 0) rawEditor->setFocus();  // typing goes into the text at once
    } else {
        LoadLogView();
    }
}

void MainWindow::LoadRawPages() {
    // The raw text shows the global page's edits too: they go into the working copy first (a
    // page the user did not touch writes nothing).
    if (document_.Modified()) WriteGlobalPage();
    // A document whose working copy was never written shows an empty text, not the last one's.
    rawPages->ShowWorkingCopy(document_.WorkingCopyBytes().value_or(std::string()), FileNamePart(document_.SourceFile()));
    const auto caption = [](const std::optional<std::string>& name) {
        return QString::fromLocal8Bit(vellicor::UnixFileName(name.value_or("")));
    };
    rawPages->ShowServerFile(RawPage::UsernameMap, document_.ServerUserMapFile(), caption(document_.Settings().Globals.UsernameMap));
    rawPages->ShowServerFile(RawPage::Printcap, document_.ServerPrintcapFile(), caption(document_.Settings().Globals.PrintcapName));
}

bool MainWindow::CommitRawText() {
    if (!DocumentPresent || !rawEditor->Edited()) return false;
    const std::string bytes = rawEditor->EditedBytes();
    try {
        History->Record(tr("Edit of the raw text"), [&] { document_.ReplaceWorkingCopy(bytes); });
    } catch (const vellicor::Error& error) {
        throw vellicor::Error(std::string(error.what()) + ". The typed text stays in the raw view, not yet written.");
    }
    rawEditor->Written(bytes);
    UpdateCaption();
    try {
        document_.ReloadWorkingCopy();
    } catch (...) {
        emit WorkingCopyRewritten();  // the text is in the working copy, even if the model cannot read it
        throw;
    }
    FillGlobalPage();
    documentEvents->Reset();
    emit WorkingCopyRewritten();
    return true;
}

void MainWindow::LoadLogView() {
    const bool found = TextFileExists(document_.ServerLogFile());
    ShowLogTab(found);
    if (found) logTab->Load(document_.ServerLogFile());
    else logTab->Clear();
}

void MainWindow::ShowLogTab(bool shown) {
    const int logPage = visualPages->indexOf(logTab);
    programChangesPage_ = true;
    // A hidden tab that stays enabled is still reached with the arrow keys.
    visualPages->setTabEnabled(logPage, shown);
    visualPages->setTabVisible(logPage, shown);
    programChangesPage_ = false;
}

void MainWindow::VisualPageChanged() { FollowPage(); }
