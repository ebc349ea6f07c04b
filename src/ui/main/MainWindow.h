#pragma once
// The main window: toolbar, menus, the visual pages and the raw pages over the same area, the
// status bar; the document lifecycle, the global settings page and the raw and log views.
// A field's objectName is the key it edits ("workgroup"), every other control's is its member's
// name: tests find them with findChild. The window owns the section editor and the composer (Qt parent ownership).
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <array>
#include <optional>
#include <string>

#include "ConfigurationFindings.h"
#include "Document.h"
#include "RemoteFile.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeView;
class DocumentEvents;
class EditHistory;
class LogPage;
class RawEditor;
class RawPage;
class ServiceListModel;
class ServicesPage;
class ProblemsPanel;
class ToolbarPanel;
class GlobalPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

signals:
    // The raw editor's text was written into the working copy (the model was then read again).
    void WorkingCopyRewritten();

public:

    // ---- start-up and window commands ----
    void StartUp();
    void ShowHint(const QString& hint);
    void Exit();
    void ShowAbout();
    void Print();
    void PrinterSetup();
    void ShowAdvancedGlobals();  // "More to come": the advanced form
    // F1 on the global page: the help of the parameter behind the focused field.
    void GlobalPageHelp();

    // ---- document lifecycle ----
    void NewDocument();
    void OpenDocument();
    // Opens the file the installed Samba reads (smbd's CONFIGFILE, else /etc/samba/smb.conf).
    void OpenSambaConfiguration();
    // File > Open remote...: a file on another machine, through ssh (MainWindowRemote.cpp).
    void OpenRemoteDocument();
    // Where Open and Save as start: the current file's folder, else Samba's.
    QString DialogFolder() const;
    void SaveDocument();
    void SaveDocumentAs();
    // Agrees after the unsaved-changes question allows it, then deletes the working copy.
    bool MayClose();

    // ---- unsaved changes and opening by name ----
    // Asks "Save changes to <file>?" (Save, Discard, Cancel) when the document is modified. True when
    // the caller may put the document aside: nothing to ask, discarded, or saved (a Save that failed
    // or was cancelled stops it).
    bool MaySetDocumentAside();
    // Opens Path after that question: the command line, the recent files and a dropped file.
    void OpenPath(const QString& Path);
    // A recent file: opened when it still exists, else removed from the list with a message.
    void OpenRecentFile(const QString& Path);
    // The file's name and the modified mark before the program's caption.
    void UpdateCaption();

    // ---- global settings page (GlobalPage) ----
    void FillGlobalPage();
    void WriteGlobalPage();

    // ---- raw and log views ----
    void SwitchView();  // from one view to the other
    // The View menu's items: the chosen view, which may be the one shown.
    void ChooseVisualView();
    void ChooseRawView();
    void ChooseView(bool raw);
    void VisualPageChanged();
    void LoadLogView();  // shows the "Log-File" tab with the server's log, or hides it
    void ShowLogTab(bool shown);
    // Writes the raw editor's text into the working copy when it was changed there, then reloads
    // the model, the global page and the services list, and announces WorkingCopyRewritten. True
    // when it wrote. Leaving the raw view, leaving its first page, Save, Save as and the question
    // before the document is put aside run it first.
    bool CommitRawText();

    // The view-style button's picture: the size-by-size cell of viewButtonStrip's strip starting at offset.
    void LoadViewButtonGlyph(QToolButton* button, int size, int offset);

    // The document: its file names, working copy and state; the window adds the dialogs.
    vellicor::Document& CurrentDocument() { return document_; }
    bool DocumentPresent = false;  // set by New and Open, never cleared
    // From New until Open or Save as: Save acts as Save as.
    bool DocumentUntitled() const { return document_.Untitled(); }

    // Service icons from the icon library: 16 x 16 (small) and 32 x 32 (large), the same icons.
    QList<QIcon> smallServiceIcons;
    QList<QIcon> largeServiceIcons;

    // ---- review, revert and restore: MainWindowReview.cpp ----
    // The unified diff of the file on disk against what Save would write.
    void ReviewChanges();
    // Asks, then reloads the file from disk.
    void RevertToDisk();
    // A numbered backup chosen in a list with its diff becomes the document's content and is saved
    // through SaveChecked.
    void RestoreFromBackup();

private:
    // Save and Save as through the document's checked save, asking where it stops.
    bool SaveChecked(const std::string& Target, bool BecomesSource);
    // SaveChecked, with an error that names the file and says the edits are kept.
    bool SaveNamingFailure(const std::string& Target, bool BecomesSource);
    // SaveChecked's questions: true when the save goes on. Reload, offered with Overwrite, reloads
    // the file and stops the save.
    bool AskSaveAnyway(const std::string& Target, const vellicor::SaveResult& Result);
    bool AskOverwrite(const std::string& Target, const vellicor::SaveResult& Result);
    void BuildReviewActions();  // in the File menu, after Save as
    QAction* reviewAction = nullptr;
    QAction* revertAction = nullptr;
    QAction* restoreAction = nullptr;
    // ---- toolbar ----
    ToolbarPanel* toolbarPanel = nullptr;
    QToolButton* newButton = nullptr;  // New
    QToolButton* openButton = nullptr;
    QToolButton* saveButton = nullptr;
    QToolButton* exitButton = nullptr;
    QToolButton* printButton = nullptr;

    // ---- menus ----
    QMenu* fileMenu = nullptr;
    QAction* newAction = nullptr;
    QAction* openAction = nullptr;
    QAction* openSambaAction = nullptr;  // "Open Samba's configuration"
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* printSeparator = nullptr;
    QAction* printAction = nullptr;
    QAction* printerSetupAction = nullptr;
    QAction* exitSeparator = nullptr;
    QAction* exitAction = nullptr;
    QMenu* recentMenu = nullptr;  // "Open Recent", rebuilt from the settings when shown
    QMenu* editMenu = nullptr;  // enabled and shown through editMenu->menuAction()
    QAction* newServiceAction = nullptr;
    QAction* modifyServiceAction = nullptr;
    QAction* deleteServiceAction = nullptr;
    QAction* duplicateServiceAction = nullptr;
    QAction* accessMatrixAction = nullptr;  // "Who can use what"
    QAction* moveToRegistryAction = nullptr;  // a share of the file into Samba's registry
    QAction* copyToFileAction = nullptr;      // a share of Samba's registry into the file
    QAction* renameServiceAction = nullptr;  // F2 in the list: the caption edited in place
    QAction* refillServiceListAction = nullptr;  // F5 in the list: the list read again from the file
    QMenu* viewMenu = nullptr;
    QAction* visualViewAction = nullptr;
    QAction* rawViewAction = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* aboutAction = nullptr;

    // ---- visual pages ----
    QTabWidget* visualPages = nullptr;
    QWidget* globalTab = nullptr;  // "Global-Config"
    QScrollArea* GlobalScroll = nullptr;  // the global page's fields, scrolled on a small screen
    bool shownOnce_ = false;
    QWidget* servicesTab = nullptr;  // "Services-Config": the services page
    QWidget* usersTab = nullptr;  // "User-Config", under construction
    QWidget* printcapTab = nullptr;  // "Printer-Cap", under construction
    LogPage* logTab = nullptr;  // "Log-File"
    QLabel* viewButtonStrip = nullptr;  // hidden 192 x 16 strip of view-button pictures, on servicesTab

    GlobalPage* globalPage = nullptr;  // the fields, inside GlobalScroll

    // ---- raw pages ----
    RawPage* rawPages = nullptr;
    RawEditor* rawEditor = nullptr;  // the raw page's editor of the working copy

    QStatusBar* StatusBar = nullptr;

protected:
    bool event(QEvent* event) override;  // status tips go to ShowHint
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;  // a local file may be dropped
    void dropEvent(QDropEvent* event) override;
    // A file dragged over any field of the window is the window's drop, never the field's text.
    void CatchFileDrops();
    bool FileDropOnChild(QObject* watched, QEvent* event);

private:
    void BuildMenus();
    void BuildToolbar();
    void BuildPages();
    void BuildRawPages();
    void LoadRawPages();  // the raw pages from disk, as each entry into the raw view shows them
    void WireCommands();
    void WatchServiceList();  // the service commands change the list: the caption follows
    void RebuildRecentMenu();
    void LoadDocument(const QString& Path);
    void PageEdited(QWidget* field);  // a user's edit of the global page, written at once as a step
    // The document's commands enabled as the document's state allows.
    void UpdateActions();
    // The Edit menu and the print commands as the view and the page the user chose call for.
    void FollowPage();
    void ShowPage(QWidget* page);  // a page change made by the program, not by the user

    vellicor::Document document_;
    // ---- a file on another machine: MainWindowRemote.cpp ----
    // The copy of Location read from its machine; none for a local path. Asks about an unknown host key.
    std::unique_ptr<vellicor::RemoteFile> ReadRemoteCopy(const std::string& Location);
    // Installs the parameters of the Samba that reads the file: the remote one's for Remote, the
    // installed one's again after a remote file; gives what was installed before when it changed.
    std::optional<vellicor::ParameterCatalogue> UseSambaOf(vellicor::RemoteFile* Remote);
    bool DocumentIsRemote() const;         // the document is remote_'s copy
    QString DocumentLocation() const;      // its name as the user gave it: ssh://... or the path
    QString RemoteCaption() const;         // " on HOST" after the file's name, for a remote document
    vellicor::SaveResult SaveRemote(vellicor::SaveOptions Options);  // through the remote replace
    std::unique_ptr<vellicor::RemoteFile> remote_;  // the open remote file, its connection and copy
    QAction* openRemoteAction = nullptr;   // "Open remote..."
    bool programChangesPage_ = false;
    QString programCaption_;  // from the version block, after the file's name in the caption
    bool rawView_ = false;  // the view the View menu's marks show

public:
    // The services page: the list of sections and the commands on them.
    ServicesPage* Services() const { return servicesPage; }
    // The edits of the document's sections, announced to the pages that show them.
    DocumentEvents* Events() const { return documentEvents; }

private:
    ServicesPage* servicesPage = nullptr;
    DocumentEvents* documentEvents = nullptr;

public:
    // ---- problems panel: MainWindowProblems.cpp ----
    // Shows a section: the global page for the global section, else the services page with its item
    // selected.
    void ShowSection(const std::string& Name);
    // Applies a finding's fix to the working copy; the global page is written before and filled after,
    // so neither the fix nor what the user typed there is lost.
    void ApplyProblemFix(const vellicor::Finding& Found);
    // Lists the working copy's problems again: for a change of the working copy made outside the
    // service commands (which refresh the list themselves).
    void RefreshProblems();

private:
    void BuildProblemsPanel();
    // Moving a share's line to [global] makes it the whole server's: asked first, with the change shown.
    bool MayMoveToGlobal(const vellicor::Finding& Found);
    ProblemsPanel* Problems = nullptr;  // the "Problems" dock

    // ---- undo and redo: MainWindowHistory.cpp ----
    void BuildEditHistory();  // Edit > Undo and Redo, and their keys on every page
    // The working copy after undo or redo: the pages show it as after the raw editor's commit.
    void ShowRestoredWorkingCopy();
    EditHistory* History = nullptr;  // every change of the document, as steps
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
};

// The main window, for the whole run.
extern MainWindow* TheMainWindow;

// The start-up sequence: splash screen shown and painted, the installed Samba's catalogue read, then
// a timer of the wait (2000 ms in the program; tests pass 0) that creates TheMainWindow (with its
// CommandComposer and SectionEditor), frees the splash and shows the main window. The wait runs in the
// caller's message loop, so StartProgram returns with the splash up.
// File, when given, is opened once the main window is up.
void StartProgram(int splashWaitMilliseconds, const QString& File = QString());
