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
#include "LogFollower.h"
#include "RawEditor.h"
#include "Sdimain.h"
#include "TextFileView.h"
#include "TextHelpers.h"
#include "WorkingCopy.h"

namespace {

QString ActiveCaption(QTabWidget* pages) { return pages->tabText(pages->currentIndex()); }

QString FileNamePart(const std::string& path) {
    // The file-name part follows the last separator of either form.
    const size_t cut = path.find_last_of("/\\:");
    return QString::fromLocal8Bit(cut == std::string::npos ? path : path.substr(cut + 1));
}

} // namespace

void TSDIAppForm::SetPrintControlsVisible(bool visible) {
    PrintBtn->setVisible(visible);
    Print1->setVisible(visible);
    SetupPage->setVisible(visible);
    N2->setVisible(visible);
}

void TSDIAppForm::ChooseVisualView() { ChooseView(false); }
void TSDIAppForm::ChooseRawView() { ChooseView(true); }

void TSDIAppForm::ChooseView(bool raw) {
    if (raw != rawView_) {
        ChangeWindow();
        return;
    }
    // The view already shown: Qt has taken the mark off the chosen item; it stays as it was.
    VisuelleConfiguration->setChecked(!rawView_);
    RohKonfiguration->setChecked(rawView_);
}

void TSDIAppForm::ChangeWindow() {
    // What was typed goes into the working copy before the view changes; should that fail, the
    // raw view stays with the text in it.
    if (rawView_) CommitRawText();
    // Both marks swap whichever item was chosen (Qt has already toggled the chosen one's mark,
    // so the marks are set from the view, not inverted).
    rawView_ = !rawView_;
    const bool raw = rawView_;
    const bool visual = !raw;
    VisuelleConfiguration->setChecked(visual);
    RohKonfiguration->setChecked(raw);
    // The outgoing view goes first: were both shown for a moment, the window would grow to hold
    // both and stay that tall.
    QTabWidget* const incoming = visual ? PageControl1 : PageControl2;
    QTabWidget* const outgoing = visual ? PageControl2 : PageControl1;
    outgoing->setVisible(false);
    outgoing->setEnabled(false);
    incoming->setVisible(true);
    incoming->setEnabled(true);
    SetPrintControlsVisible(raw);
    if (visual) {
        SetPrintControlsVisible(ActiveCaption(PageControl1) == "Log-File");
        EditMenu->menuAction()->setEnabled(ActiveCaption(PageControl1) == "Services-Config");
    }
    EditMenu->menuAction()->setVisible(visual);

    if (raw) {
        LoadRawPages();
        if (PageControl2->currentIndex() == 0) Memo1->setFocus();  // typing goes into the text at once
    } else {
        LoadLogView();
    }
}

void TSDIAppForm::LoadRawPages() {
    // The raw text shows the global page's edits too: they go into the working copy first (a
    // page the user did not touch writes nothing).
    if (document_.Modified()) WriteGlobalPage();
    // A document whose working copy was never written shows an empty text, not the last one's.
    Memo1->ShowBytes(document_.WorkingCopyBytes().value_or(std::string()));
    rawPage_ = PageControl2->currentIndex();
    PageControl2->setTabText(0, FileNamePart(vellicor::SourceFile));
    const struct {
        int index;
        const std::string& file;
        QPlainTextEdit* memo;
        const std::optional<std::string>& name;
    } pages[] = {{1, vellicor::ServerUserMapFile, Memo2, vellicor::Globals.UsernameMap},
                 {2, vellicor::ServerPrintcapFile, Memo3, vellicor::Globals.PrintcapName}};
    for (const auto& page : pages) {
        if (TextFileExists(page.file)) {
            PageControl2->setTabVisible(page.index, true);
            LoadTextFile(page.memo, page.file);
            PageControl2->setTabText(page.index,
                                     QString::fromLocal8Bit(vellicor::UnixFileName(page.name.value_or(""))));
        } else {
            PageControl2->setTabVisible(page.index, false);
        }
    }
}

bool TSDIAppForm::CommitRawText() {
    if (!DocumentPresent || !Memo1->Edited()) return false;
    const std::string bytes = Memo1->EditedBytes();
    try {
        History->Record(tr("Edit of the raw text"), [&] { document_.ReplaceWorkingCopy(bytes); });
    } catch (const vellicor::Error& error) {
        throw vellicor::Error(std::string(error.what()) + ". The typed text stays in the raw view, not yet written.");
    }
    Memo1->Written(bytes);
    UpdateCaption();
    try {
        document_.ReloadWorkingCopy();
    } catch (...) {
        emit WorkingCopyRewritten();  // the text is in the working copy, even if the model cannot read it
        throw;
    }
    FillGlobalPage();
    FillServiceList();
    emit WorkingCopyRewritten();
    return true;
}

void TSDIAppForm::LoadLogView() {
    const bool found = TextFileExists(vellicor::ServerLogFile);
    ShowLogTab(found);
    if (found) LogTail->Load(vellicor::ServerLogFile);
    else LogTail->Clear();
}

void TSDIAppForm::ShowLogTab(bool shown) {
    const int logPage = PageControl1->indexOf(TabSheet5);
    programChangesPage_ = true;
    // A hidden tab that stays enabled is still reached with the arrow keys.
    PageControl1->setTabEnabled(logPage, shown);
    PageControl1->setTabVisible(logPage, shown);
    programChangesPage_ = false;
}

void TSDIAppForm::PageControl1Change() {
    SetPrintControlsVisible(ActiveCaption(PageControl1) == "Log-File");
    EditMenu->menuAction()->setEnabled(ActiveCaption(PageControl1) == "Services-Config");
}
