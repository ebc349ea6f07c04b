#pragma once
// The main window: toolbar, menus, the visual pages and the raw pages over the same area, the
// status bar; the document lifecycle, the global settings page and the raw and log views.
// Controls are named as in the window's layout, and their objectName is that name: tests find them
// with findChild. The window owns the section editor and the composer (Qt parent ownership).
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <optional>
#include <string>

#include "ConfigurationFindings.h"
#include "Document.h"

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
class EditHistory;
class LogFollower;
class RawEditor;
class ServiceListModel;
class TextSearchBar;
class TProblemsPanel;
class TSpeedPanel;
class TUpDown;

class TSDIAppForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TSDIAppForm(QWidget* parent = nullptr);
    ~TSDIAppForm() override;

signals:
    // The raw editor's text was written into the working copy (the model was then read again).
    void WorkingCopyRewritten();

public:

    // ---- start-up and window commands ----
    void FormCreate();
    void ShowHint(const QString& hint);
    void ExitItemClick();
    void About1Click();
    void Print1Click();
    void SetupPageClick();
    void Button1Click();  // "More to come": the advanced form
    // F1 on the global page: the help of the parameter behind the focused field.
    void GlobalPageHelp();

    // ---- document lifecycle ----
    void NewItemClick();
    void OpenItemClick();
    // Opens the file the installed Samba reads (smbd's CONFIGFILE, else /etc/samba/smb.conf).
    void OpenSambaConfigurationClick();
    // Where Open and Save as start: the current file's folder, else Samba's.
    QString DialogFolder() const;
    void SaveItemClick();
    void SaveasClick();
    // Agrees after the unsaved-changes question allows it, then deletes the working copy.
    bool FormCloseQuery();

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

    // ---- global settings page ----
    void FillGlobalPage();
    void WriteGlobalPage();
    void FileBtnClick(QObject* Sender);
    void CommandBtnClick(QObject* Sender);

    // ---- raw and log views ----
    void ChangeWindow();  // from one view to the other
    // The View menu's items: the chosen view, which may be the one shown.
    void ChooseVisualView();
    void ChooseRawView();
    void ChooseView(bool raw);
    void PageControl1Change();
    void LoadLogView();  // shows the "Log-File" tab with the server's log, or hides it
    void ShowLogTab(bool shown);
    // Writes the raw editor's text into the working copy when it was changed there, then reloads
    // the model, the global page and the services list, and announces WorkingCopyRewritten. True
    // when it wrote. Leaving the raw view, leaving its first page, Save, Save as and the question
    // before the document is put aside run it first.
    bool CommitRawText();

    // The view-style button's picture: the size-by-size cell of Image1's strip starting at offset.
    void LoadViewButtonGlyph(QToolButton* button, int size, int offset);

    // The document: its file names, working copy and state; the window adds the dialogs.
    vellicor::Document& CurrentDocument() { return document_; }
    bool DocumentPresent = false;  // set by New and Open, never cleared
    // From New until Open or Save as: Save acts as Save as.
    bool DocumentUntitled() const { return document_.Untitled(); }

    // Service icons from the icon library: 16 x 16 (small) and 32 x 32 (large), the same icons.
    QList<QIcon> ImageList1;
    QList<QIcon> ImageList2;

    // ---- review, revert and restore: SdimainReview.cpp ----
    // The unified diff of the file on disk against what Save would write.
    void ReviewItemClick();
    // Asks, then reloads the file from disk.
    void RevertItemClick();
    // A numbered backup chosen in a list with its diff becomes the document's content and is saved
    // through SaveChecked.
    void RestoreItemClick();

private:
    QHash<QPair<qint64, qint64>, QIcon> ServiceIcons; // the list's icon of each pair of pictures
    QIcon ServiceIcon(int ImageIndex);
    // Save and Save as through the document's checked save, asking where it stops.
    bool SaveChecked(const std::string& Target, bool BecomesSource);
    // SaveChecked, with an error that names the file and says the edits are kept.
    bool SaveNamingFailure(const std::string& Target, bool BecomesSource);
    // SaveChecked's questions: true when the save goes on. Reload, offered with Overwrite, reloads
    // the file and stops the save.
    bool AskSaveAnyway(const std::string& Target, const vellicor::SaveResult& Result);
    bool AskOverwrite(const std::string& Target, const vellicor::SaveResult& Result);
    void BuildReviewItems();   // in the File menu, after Save as
    void UpdateReviewItems();  // Revert and Restore need a file on disk
    QAction* ReviewItem = nullptr;
    QAction* RevertItem = nullptr;
    QAction* RestoreItem = nullptr;
    // ---- toolbar ----
    TSpeedPanel* SpeedPanel = nullptr;
    QToolButton* SpeedButton8 = nullptr;  // New
    QToolButton* OpenBtn = nullptr;
    QToolButton* SaveBtn = nullptr;
    QToolButton* ExitBtn = nullptr;
    QToolButton* PrintBtn = nullptr;

    // ---- menus ----
    QMenu* FileMenu = nullptr;
    QAction* NewItem = nullptr;
    QAction* OpenItem = nullptr;
    QAction* OpenSambaItem = nullptr;  // "Open Samba's configuration"
    QAction* SaveItem = nullptr;
    QAction* Saveas = nullptr;
    QAction* N1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* SetupPage = nullptr;
    QAction* N2 = nullptr;
    QAction* ExitItem = nullptr;
    QMenu* RecentMenu = nullptr;  // "Open Recent", rebuilt from the settings when shown
    QMenu* EditMenu = nullptr;  // enabled and shown through EditMenu->menuAction()
    QAction* NewMItem = nullptr;
    QAction* ModifyMItem = nullptr;
    QAction* Delete = nullptr;
    QAction* DupMItem = nullptr;
    QMenu* ViewMenu = nullptr;
    QAction* VisuelleConfiguration = nullptr;
    QAction* RohKonfiguration = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;

    // ---- visual pages ----
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  // "Global-Config"
    QScrollArea* GlobalScroll = nullptr;  // the global page's fields, scrolled on a small screen
    bool shownOnce_ = false;
    QWidget* TabSheet2 = nullptr;  // "Services-Config"
    QWidget* TabSheet3 = nullptr;  // "User-Config", under construction
    QWidget* TabSheet4 = nullptr;  // "Printer-Cap", under construction
    QWidget* TabSheet5 = nullptr;  // "Log-File"
    QPlainTextEdit* Memo4 = nullptr;
    QCheckBox* FollowLog = nullptr;  // "Follow": lines written to the log appear as it grows
    LogFollower* LogTail = nullptr;
    TextSearchBar* LogSearch = nullptr;
    QLabel* Image1 = nullptr;  // hidden 192 x 16 strip of view-button pictures, on TabSheet2

    // ---- global settings page ----
    QGroupBox* GroupBoxServer = nullptr;  // "Server-Configuration"
    QLineEdit* MaskEdit1 = nullptr;       // IP-Address
    QLineEdit* MaskEdit2 = nullptr;       // Subnet-Mask
    QLineEdit* Edit1 = nullptr;           // Workgroup
    QLineEdit* Edit2 = nullptr;           // Guest Account
    QLineEdit* Edit3 = nullptr;           // Debug-Level
    TUpDown* UpDown1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;       // Load Printers
    QPushButton* Button1 = nullptr;       // More to come
    QGroupBox* GroupBoxFiles = nullptr;   // "Configuration Files"
    QLineEdit* Edit4 = nullptr;           // Config-File, tag 200
    QLineEdit* Edit5 = nullptr;           // Log-File, tag 201
    QLineEdit* Edit6 = nullptr;           // Username Map, tag 202
    QLineEdit* Edit7 = nullptr;           // Printcap Name, tag 203
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QGroupBox* GroupBoxCommands = nullptr;  // "Commands"
    QLineEdit* Edit8 = nullptr;             // DiskFree Command, tag 1
    QLineEdit* Edit9 = nullptr;             // Execute by logon, tag 2
    QLineEdit* Edit10 = nullptr;            // Execute by logout, tag 3
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QToolButton* SpeedButton7 = nullptr;

    // ---- raw pages ----
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheetRaw1 = nullptr;
    QWidget* TabSheetRaw2 = nullptr;
    QWidget* TabSheetRaw3 = nullptr;
    RawEditor* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPlainTextEdit* Memo3 = nullptr;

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
    void BuildGlobalPage(QWidget* page);
    void BuildRawPages();
    void BuildLogPage();
    void LoadRawPages();  // the raw pages from disk, as each entry into the raw view shows them
    void WireCommands();
    void WatchPageEdits();    // a user's edit of the global page marks the document modified
    void WatchServiceList();  // the service commands change the list: the caption follows
    void RebuildRecentMenu();
    void LoadDocument(const QString& Path);
    void PageEdited(QWidget* field);
    // The key a field of the global page writes; none for another control.
    const char* GlobalPageKey(const QWidget* control) const;
    void SetPrintControlsVisible(bool visible);
    void EnableSaveControls();
    void ShowPage(QWidget* page);  // a page change made by the program, not by the user

    // What the page showed when it was filled, so an untouched field keeps its original bytes.
    struct FilledText {
        QString shown;
        std::optional<std::string> original;
    };
    void ShowText(QLineEdit* field, const std::optional<std::string>& value);
    std::optional<std::string> TakeText(QLineEdit* field) const;
    void RememberInterfaces(const std::optional<std::string>& value);
    // The debug level's field is read-only, with the file's value in its tool tip, while that value
    // names levels of debug classes (value; none: editable).
    void ShowDebugClasses(const std::optional<std::string>& value);
    bool debugClasses_ = false;

    QList<QPair<QLineEdit*, FilledText>> filled_;
    std::optional<std::string> loadedInterfaces_;
    QString shownAddress_, shownMask_;
    vellicor::Document document_;
    bool programChangesPage_ = false;
    bool fillingPage_ = false;  // the program, not the user, is setting the global page's fields
    QString programCaption_;    // from the version block, after the file's name in the caption
    bool rawView_ = false;  // the view the View menu's marks show
    int rawPage_ = 0;       // the raw page shown, to know when the working copy's page is left

public:
    // ---- services page: SdimainServices.cpp ----
    // Builds the "Pathlist" group box, ListView1 and the four view buttons into TabSheet2.
    void BuildServicesPage(QWidget* page);
    void FillServiceList();
    void ClearServiceList();
    void AddServiceItem(const std::string& Name, const std::string& Path, const std::string& Comment);
    void SetServiceImage(const std::string& Name, const QModelIndex& Item);
    void ArrangeViewListClick(QObject* Sender);
    // The details view's columns fit their widest texts; the list's rows are measured once per change.
    void FitDetailsColumns();
    void New1Click();
    void Delete1Click();
    void Duplicate1Click();
    void ListView1DblClick();
    // The keys of the list (Enter, Insert, Delete, F2, F5); true when Key is one of them. Nothing
    // happens while a caption is being edited in place.
    bool ListView1KeyUp(int Key);
    // The end of an in-place caption edit; S is the typed name and becomes the caption on return.
    void ListView1Edited(const QModelIndex& Item, std::string& S);
    bool RenameService(const QModelIndex& Item, bool& Existed, std::string& NewName);
    void CopyService(const std::string& Source, const std::string& Proposed);

    // The caption cell of the selected item, or an invalid index. An item of the list is the index
    // of its caption cell (column 0); hold it as a QPersistentModelIndex across a change of the rows.
    QModelIndex SelectedServiceItem() const;
    // The section name behind an item, as bytes (the caption shows it decoded).
    static std::string ServiceName(const QModelIndex& Item);
    void SetServiceCaption(const QModelIndex& Item, const std::string& Name);
    // F2: starts the in-place edit of the selected item's caption.
    void EditSelectedCaption();
    // Data roles of the caption cell: the section name's bytes and the image index.
    static constexpr int ServiceNameRole = 0x0100 + 1;
    static constexpr int ImageIndexRole = 0x0100 + 2;
    bool EditingCaption() const;  // an in-place caption edit is open
    void DetachCaptionEditors();  // on close: an open caption edit commits nothing
    int ViewStyle = 0;            // 0 big icons, 1 small icons, 2 list, 3 details

private:
    QGroupBox* GroupBox4 = nullptr;  // "Pathlist"
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QToolButton* BtnBigIcon = nullptr;    // tag 100
    QToolButton* BtnSmallIcon = nullptr;  // tag 101
    QToolButton* BtnList = nullptr;       // tag 102
    QToolButton* BtnDetail = nullptr;     // tag 103
    QButtonGroup* ViewButtons = nullptr;
    QStackedWidget* ListView1 = nullptr;  // the icon view and the details view over one model
    ServiceListModel* ListItems = nullptr;
    QListView* ListView1Icons = nullptr;
    QTreeView* ListView1Details = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* New1 = nullptr;
    QAction* Modify1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* Duplicate1 = nullptr;
    bool fitQueued_ = false;  // FitDetailsColumns runs once after a burst of changes
    // ---- end services page ----

public:
    // ---- problems panel: SdimainProblems.cpp ----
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
    TProblemsPanel* Problems = nullptr;  // the "Problems" dock

    // ---- undo and redo: SdimainHistory.cpp ----
    void BuildEditHistory();  // Edit > Undo and Redo, and their keys on every page
    // The working copy after undo or redo: the pages show it as after the raw editor's commit.
    void ShowRestoredWorkingCopy();
    EditHistory* History = nullptr;  // every change of the document, as steps
    QAction* UndoItem = nullptr;
    QAction* RedoItem = nullptr;
};

// The main window, for the whole run.
extern TSDIAppForm* SDIAppForm;

// The start-up sequence: splash screen shown and painted, the installed Samba's catalogue read, then
// a timer of the wait (2000 ms in the program; tests pass 0) that creates SDIAppForm (with its
// CommandForm and SectionForm), frees the splash and shows the main window. The wait runs in the
// caller's message loop, so StartProgram returns with the splash up.
// File, when given, is opened once the main window is up.
void StartProgram(int splashWaitMilliseconds, const QString& File = QString());
