// The main window's construction, start-up handler and window commands.
#include "Sdimain.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QCheckBox>
#include <QTextDocument>
#include <utility>
#include <vector>

#include "About.h"
#include "AdvGobal.h"
#include "AllParametersView.h"
#include "ModalResult.h"
#include "Command.h"
#include "EditHistory.h"
#include "ErrorBox.h"
#include "FileDialogs.h"
#include "ServiceListModel.h"
#include "SingleLineGuard.h"
#include "Hints.h"
#include "IconLibrary.h"
#include "LogFollower.h"
#include "RawEditor.h"
#include "TextSearchBar.h"
#include "MessageBox.h"
#include "Pictures.h"
#include "SdimainWidgets.h"
#include "Section.h"
#include "VersionInfo.h"
#include "WindowFit.h"

// Null until a window is assigned; the window's destructor clears it again if it still points
// there.
TSDIAppForm* SDIAppForm = nullptr;

using vellicor::RunCommand;

// The order of the steps matters. Menus, toolbar and pages come first because the wiring and the
// watchers connect to their widgets. FormCreate follows them, since it opens an empty document and
// so needs the finished pages, the status bar and the edit history.
TSDIAppForm::TSDIAppForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("SDIAppForm");
    setWindowTitle(QStringLiteral("Vellicor - Version"));  // the design-time caption
    resize(482, 439);

    BuildMenus();
    auto* client = new QWidget(this);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    setCentralWidget(client);
    BuildToolbar();
    clientLayout->addWidget(SpeedPanel);
    BuildPages();
    // Both tab sets get the same stretch in one column. BuildRawPages hides the second, and a
    // hidden widget takes no room, so the visible set fills the window.
    clientLayout->addWidget(PageControl1, 1);
    clientLayout->addWidget(PageControl2, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(true);
    setStatusBar(StatusBar);
    GuardSingleLineEdits(this);

    BuildEditHistory();
    WireCommands();
    WatchPageEdits();
    WatchServiceList();
    BuildProblemsPanel();
    setAcceptDrops(true);
    RunCommand([this] { FormCreate(); });
    // The dialogs of the whole run are the window's children: they go when it goes.
    CommandForm = new TCommandForm(this);
    SectionForm = new TSectionForm(this);
    // Comes last because it looks through the children existing at that moment; the fields of the
    // two dialogs just made are then included.
    CatchFileDrops();
}

TSDIAppForm::~TSDIAppForm() {
    DetachCaptionEditors();
    // Another window may have been assigned meanwhile, and its pointer must survive this one's
    // end.
    if (SDIAppForm == this) SDIAppForm = nullptr;
}

// ---- construction ----

namespace {

// The menu owns the returned action, so the members that keep these pointers need not delete them.
QAction* MenuItem(QMenu* menu, const char* name, const QString& caption, const QString& hint) {
    auto* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    vellicor::SetHint(action, hint);
    return action;
}

QAction* Separator(QMenu* menu, const char* name) {
    QAction* action = menu->addSeparator();
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QToolButton* ToolButton(QWidget* parent, const char* name, vellicor::ToolGlyph glyph, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(vellicor::ToolbarIcon(glyph));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(25, 25);
    button->setAutoRaise(true);
    // Without focus of their own the buttons leave the keyboard focus where it was, so a click on
    // Save does not take the cursor out of the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    vellicor::SetHint(button, hint);
    return button;
}

// One page whose only content is the "under construction" notice.
QWidget* UnderConstructionPage(const char* name) {
    // Made without a parent: addTab hands the page to the tab widget, which then owns it.
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* label = new QLabel(QStringLiteral("under construction"), page);
    QFont font = label->font();
    font.setPixelSize(32);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    return page;
}

// A server file the program shows and never writes, with a line saying so above it.
QPlainTextEdit* ReadOnlyTextPage(QWidget* page, const char* memoName, const char* noteName) {
    auto* note = new QLabel(QStringLiteral("Read-only: shown as the server has it. Edit it on the server."), page);
    note->setObjectName(QString::fromLatin1(noteName));
    note->setContentsMargins(6, 3, 6, 3);
    note->setStyleSheet(QStringLiteral("QLabel { background: #fff4c2; color: #4a3b00; }"));
    auto* memo = new QPlainTextEdit(page);
    memo->setObjectName(QString::fromLatin1(memoName));
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));  // columns of a file line up
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setReadOnly(true);
    // Has to follow setReadOnly, which sets interaction flags itself and would drop the selection
    // by keyboard.
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(note);
    layout->addWidget(memo, 1);
    return memo;
}

} // namespace

// Creates the actions and their starting state; WireCommands later attaches the handlers, so it
// has to run after this. Items appear in the order they are added, which is why the recent files
// menu and the review items are built in the middle of the File menu.
void TSDIAppForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");

    FileMenu = bar->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName("FileMenu");
    NewItem = MenuItem(FileMenu, "NewItem", "&New", "Create");
    OpenItem = MenuItem(FileMenu, "OpenItem", "&Open...", "Open an existing configuration file.");
    OpenSambaItem = MenuItem(FileMenu, "OpenSambaItem", "Open Samba's &configuration",
                             "Open the configuration file the installed Samba reads.");
    RecentMenu = new QMenu(QStringLiteral("Open &Recent"), FileMenu);
    RecentMenu->setObjectName("RecentMenu");
    FileMenu->addMenu(RecentMenu);
    SaveItem = MenuItem(FileMenu, "SaveItem", "&Save", "Update the last saved version of a config file.");
    Saveas = MenuItem(FileMenu, "Saveas", "Save &as...",
                      "Save a config with a specific filename to any directory.");
    BuildReviewItems();
    N1 = Separator(FileMenu, "N1");
    Print1 = MenuItem(FileMenu, "Print1", "&Print...", "Print the config files.");
    SetupPage = MenuItem(FileMenu, "SetupPage", "P&rinter setup...",
                         "Choose a printer and adjust the printer settings.");
    N2 = Separator(FileMenu, "N2");
    ExitItem = MenuItem(FileMenu, "ExitItem", "E&xit", "Exit the application");
    // The desktop's usual keys beside the program's own Alt+X.
    NewItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    OpenItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Saveas->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    ExitItem->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    // The shortcut then answers when another window of the program is active, not just this one.
    ExitItem->setShortcutContext(Qt::ApplicationShortcut);
    // Nothing can be saved before a document exists, so both start disabled, as SaveBtn does on
    // the toolbar.
    SaveItem->setEnabled(false);
    Saveas->setEnabled(false);
    Print1->setVisible(false);
    SetupPage->setVisible(false);
    // With the two print items hidden, N1 and N2 would stand next to each other as a double line.
    N2->setVisible(false);

    EditMenu = bar->addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName("EditMenu");
    NewMItem = MenuItem(EditMenu, "NewMItem", "&New", "Adds a new entry to the list");
    ModifyMItem = MenuItem(EditMenu, "ModifyMItem", "&Modify", "Modifies the current selected entry");
    Delete = MenuItem(EditMenu, "Delete", "&Delete", "Removes the current selected entry");
    DupMItem = MenuItem(EditMenu, "DupMItem", "D&uplicate", "Duplicates the current selected service");
    // Disables the menu's title and so the whole menu. FormCreate then sets it by the page in
    // front.
    EditMenu->menuAction()->setEnabled(false);

    ViewMenu = bar->addMenu(QStringLiteral("&View"));
    ViewMenu->setObjectName("ViewMenu");
    VisuelleConfiguration = MenuItem(ViewMenu, "VisuelleConfiguration", "&Visual Configuration",
                                     "Enables the visual configuration");
    RohKonfiguration = MenuItem(ViewMenu, "RohKonfiguration", "&Raw Edit",
                                "Edit the configuration file as a text file");
    // Each choice swaps both marks, so the items are checkable but not grouped.
    VisuelleConfiguration->setCheckable(true);
    VisuelleConfiguration->setChecked(true);
    RohKonfiguration->setCheckable(true);

    Help1 = bar->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName("Help1");
    About1 = MenuItem(Help1, "About1", "Inf&o...",
                      "Display information about Vellicor release version, and manufacturer.");
    // F1 is the help on the focused field, on every page and in the editor.
}

void TSDIAppForm::BuildToolbar() {
    SpeedPanel = new TSpeedPanel(this);
    SpeedPanel->setObjectName("SpeedPanel");
    SpeedPanel->setFixedHeight(30);
    SpeedPanel->setFrameShape(QFrame::StyledPanel);
    SpeedPanel->setFrameShadow(QFrame::Raised);
    SpeedButton8 = ToolButton(SpeedPanel, "SpeedButton8", vellicor::ToolGlyph::New, "Create|");
    OpenBtn = ToolButton(SpeedPanel, "OpenBtn", vellicor::ToolGlyph::Open, "Open|");
    SaveBtn = ToolButton(SpeedPanel, "SaveBtn", vellicor::ToolGlyph::Save, "Save|");
    ExitBtn = ToolButton(SpeedPanel, "ExitBtn", vellicor::ToolGlyph::Exit, "Exit|");
    PrintBtn = ToolButton(SpeedPanel, "PrintBtn", vellicor::ToolGlyph::Print, "Print|");
    SaveBtn->setEnabled(false);
    PrintBtn->setVisible(false);
    auto* layout = new QHBoxLayout(SpeedPanel);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(0);
    layout->addWidget(SpeedButton8);
    layout->addWidget(OpenBtn);
    layout->addWidget(SaveBtn);
    layout->addSpacing(8);
    layout->addWidget(PrintBtn);
    // Print is hidden and its place collapses, but both gaps remain: Exit stands 16 pixels after
    // Save.
    layout->addSpacing(8);
    layout->addWidget(ExitBtn);
    layout->addStretch(1);
    // The long part of a toolbar hint is empty: the status bar shows nothing over these buttons.
    for (QToolButton* button : {SpeedButton8, OpenBtn, SaveBtn, ExitBtn, PrintBtn})
        button->installEventFilter(this);
}

// Adds the tabs in a fixed order, and the calls below address them by index: 2 and 3 are the two
// pages under construction, which stay visible but cannot be chosen. FormCreate finds the services
// page by its caption, so a changed caption has to be changed there too.
void TSDIAppForm::BuildPages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    auto* globalFields = new QWidget;
    globalFields->setObjectName("GlobalFields");
    BuildGlobalPage(globalFields);
    auto* globalLayout = new QVBoxLayout(TabSheet1);
    globalLayout->setContentsMargins(0, 0, 0, 0);
    GlobalScroll = ScrollingPage(globalFields);  // a small screen scrolls the fields
    globalLayout->addWidget(GlobalScroll);
    PageControl1->addTab(TabSheet1, QStringLiteral("Global-Config"));

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    Image1 = new QLabel(TabSheet2);
    Image1->setObjectName("Image1");
    // Drawn for the screen's pixel ratio, so the glyphs cut from it stay sharp on a high-density
    // display.
    const QPixmap strip = vellicor::DrawViewStrip(devicePixelRatioF());
    Image1->setPixmap(strip);
    Image1->setFixedSize(192, 16);
    // The label is never meant to be seen; it holds the strip from which LoadViewButtonGlyph cuts
    // the pictures of the view buttons.
    Image1->setVisible(false);
    BuildServicesPage(TabSheet2);
    PageControl1->addTab(TabSheet2, QStringLiteral("Services-Config"));

    TabSheet3 = UnderConstructionPage("TabSheet3");
    PageControl1->addTab(TabSheet3, QStringLiteral("User-Config"));
    PageControl1->setTabEnabled(2, false);
    TabSheet4 = UnderConstructionPage("TabSheet4");
    PageControl1->addTab(TabSheet4, QStringLiteral("Printer-Cap"));
    PageControl1->setTabEnabled(3, false);

    TabSheet5 = new QWidget;
    TabSheet5->setObjectName("TabSheet5");
    BuildLogPage();
    PageControl1->addTab(TabSheet5, QStringLiteral("Log-File"));
    ShowLogTab(false);
    PageControl1->setCurrentIndex(0);

    BuildRawPages();
}

// Builds the second set of tabs, which takes the place of PageControl1 in the raw view. It starts
// hidden and disabled, and its captions are empty. Index 0 is the editable text, and the handler
// below depends on that.
void TSDIAppForm::BuildRawPages() {
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName("PageControl2");
    TabSheetRaw1 = new QWidget;
    TabSheetRaw1->setObjectName("TabSheetRaw1");
    Memo1 = new RawEditor(TabSheetRaw1);
    Memo1->setObjectName("Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* rawLayout = new QVBoxLayout(TabSheetRaw1);
    rawLayout->setContentsMargins(0, 0, 0, 0);
    rawLayout->addWidget(Memo1);
    PageControl2->addTab(TabSheetRaw1, QString());
    TabSheetRaw2 = new QWidget;
    TabSheetRaw2->setObjectName("TabSheetRaw2");
    Memo2 = ReadOnlyTextPage(TabSheetRaw2, "Memo2", "ReadOnlyNote2");
    PageControl2->addTab(TabSheetRaw2, QString());
    TabSheetRaw3 = new QWidget;
    TabSheetRaw3->setObjectName("TabSheetRaw3");
    Memo3 = ReadOnlyTextPage(TabSheetRaw3, "Memo3", "ReadOnlyNote3");
    PageControl2->addTab(TabSheetRaw3, QString());
    PageControl2->setCurrentIndex(0);
    PageControl2->setVisible(false);
    PageControl2->setEnabled(false);
    // The signal comes when the modified state flips, not at each key, so typing does not rebuild
    // the caption every time.
    connect(Memo1->document(), &QTextDocument::modificationChanged, this, [this] { UpdateCaption(); });
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
        // Leaving the working copy's page writes what was typed there; should that fail, the page stays.
        const int left = std::exchange(rawPage_, index);
        // Three changes need no write: going between the read-only pages, coming back to the text,
        // and any change while the raw view is not in use. rawPage_ is already updated by then, so
        // the next change starts from the right page.
        if (left != 0 || index == 0 || !rawView_) return;
        bool written = false;
        RunCommand([&] {
            CommitRawText();
            // Reached only if CommitRawText returns normally; an error leaves the flag false.
            written = true;
        });
        // This enters the handler again with index 0. That inner call sets rawPage_ back to 0 and
        // returns at the test above, so nothing is written twice.
        if (!written) PageControl2->setCurrentIndex(0);
        UpdateCaption();
    });
}

void TSDIAppForm::BuildLogPage() {
    auto* layout = new QVBoxLayout(TabSheet5);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(4, 2, 4, 0);
    FollowLog = new QCheckBox(QStringLiteral("F&ollow"), TabSheet5);
    FollowLog->setObjectName("FollowLog");
    vellicor::SetHint(FollowLog, "Follow|Show new lines as the server writes them to its log");
    tools->addWidget(FollowLog);
    tools->addStretch(1);
    Memo4 = new QPlainTextEdit(TabSheet5);
    Memo4->setObjectName("Memo4");
    Memo4->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));  // a log's columns line up
    Memo4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo4->setReadOnly(true);
    Memo4->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The search bar and the follower below both work on Memo4, so the text view has to exist
    // before either of them.
    LogSearch = new TextSearchBar(Memo4, QStringLiteral("Log"), TabSheet5);
    LogSearch->setMinimumWidth(260);
    tools->addWidget(LogSearch);
    layout->addLayout(tools);
    layout->addWidget(Memo4, 1);
    // The Tab key goes from the check box to the search and then to the log text, as they stand on
    // the page.
    setTabOrder(FollowLog, LogSearch);
    setTabOrder(LogSearch, Memo4);
    LogTail = new LogFollower(Memo4, this);
    connect(FollowLog, &QCheckBox::toggled, this, [this](bool on) { LogTail->SetFollowing(on); });
}

// Connects menu items and toolbar buttons to member functions. The two helpers take a pointer to a
// member, copy it into the slot, run it inside RunCommand and refresh the caption afterwards, so
// the title shows what the command did to the document. A button and a menu item for the same
// command share one handler and cannot drift apart.
void TSDIAppForm::WireCommands() {
    auto wire = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, [this, handler] {
            RunCommand([&] { (this->*handler)(); });
            UpdateCaption();
        });
    };
    auto wireButton = [this](QToolButton* button, auto handler) {
        connect(button, &QToolButton::clicked, this, [this, handler] {
            RunCommand([&] { (this->*handler)(); });
            UpdateCaption();
        });
    };
    wire(NewItem, &TSDIAppForm::NewItemClick);
    wire(OpenItem, &TSDIAppForm::OpenItemClick);
    wire(OpenSambaItem, &TSDIAppForm::OpenSambaConfigurationClick);
    wire(SaveItem, &TSDIAppForm::SaveItemClick);
    wire(Saveas, &TSDIAppForm::SaveasClick);
    wire(Print1, &TSDIAppForm::Print1Click);
    wire(SetupPage, &TSDIAppForm::SetupPageClick);
    wire(ExitItem, &TSDIAppForm::ExitItemClick);
    wire(About1, &TSDIAppForm::About1Click);
    wire(VisuelleConfiguration, &TSDIAppForm::ChooseVisualView);
    wire(RohKonfiguration, &TSDIAppForm::ChooseRawView);
    wire(NewMItem, &TSDIAppForm::New1Click);
    wire(ModifyMItem, &TSDIAppForm::ListView1DblClick);
    wire(Delete, &TSDIAppForm::Delete1Click);
    wire(DupMItem, &TSDIAppForm::Duplicate1Click);
    wireButton(SpeedButton8, &TSDIAppForm::NewItemClick);
    wireButton(OpenBtn, &TSDIAppForm::OpenItemClick);
    wireButton(SaveBtn, &TSDIAppForm::SaveItemClick);
    wireButton(ExitBtn, &TSDIAppForm::ExitItemClick);
    wireButton(PrintBtn, &TSDIAppForm::Print1Click);
    connect(SpeedPanel, &TSpeedPanel::clicked, this, [this] { RunCommand([this] { NewItemClick(); }); });
    // The entries are built anew each time the menu opens, so they match the stored list at that
    // moment.
    connect(RecentMenu, &QMenu::aboutToShow, this, [this] { RebuildRecentMenu(); });
    // One connection on the menu serves every entry, including those made later by a rebuild.
    connect(RecentMenu, &QMenu::triggered, this, [this](QAction* chosen) {
        // The path is copied out of the action first, so the command does not depend on the menu
        // entry staying alive.
        const QString path = chosen->data().toString();
        RunCommand([&] { OpenRecentFile(path); });
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // While the program itself switches pages the flag is set, and the handler meant for the
        // user's choice stays out.
        if (!programChangesPage_) RunCommand([this] { PageControl1Change(); });
    });
}

// ---- start-up handler ----

void TSDIAppForm::FormCreate() {
    // 1. Hints reach ShowHint through the status-tip events of event().
    // 2. The caption from the version block.
    const QString self = QCoreApplication::applicationFilePath();
    const uint32_t size = vellicor::GetFileVersionInfoSize(self);
    // Without a version block, or when reading it fails, the caption given in the constructor
    // stays and programCaption_ is left as it was.
    if (size > 0) {
        std::vector<char> block(size);
        if (vellicor::GetFileVersionInfo(self, size, block.data())) {
            QString caption = vellicor::VersionValue(block.data(), "\\StringFileInfo\\040904E4\\ProductName");
            caption += " - ";
            caption += vellicor::VersionValue(block.data(), "\\StringFileInfo\\040904E4\\ProductVersion");
            // The desktop's name of the program; the caption of every document is built from it.
            QGuiApplication::setApplicationDisplayName(caption);
            // Read back from the application rather than taken from the local string, so the
            // window, the application and programCaption_ agree on one text.
            setWindowTitle(QGuiApplication::applicationDisplayName());
            programCaption_ = QGuiApplication::applicationDisplayName();
        }
    }
    // 3. The service icons; an index without an icon is skipped, so later icons move up.
    ImageList1.clear();
    // Both lists are emptied before filling, so a second run would not append the icons again.
    ImageList2.clear();
    for (int index = 0; index < vellicor::kServiceIconCount; ++index) {
        const QIcon icon = vellicor::ExtractIcon(QString::fromLatin1(vellicor::kIconLibraryName), index);
        if (icon.isNull()) continue;
        // Each icon goes into both lists, which keeps their positions equal. If index 3 has no
        // icon, the one of index 4 lands at position 3 in both.
        ImageList1.append(icon);
        ImageList2.append(icon);
    }
    // 4. The view buttons' pictures from the strip.
    LoadViewButtonGlyph(BtnBigIcon, 16, 0);
    // The last argument is the cell's left edge in the strip: with cells 16 wide the four buttons
    // take 0, 16, 32 and 48.
    LoadViewButtonGlyph(BtnSmallIcon, 16, 16);
    LoadViewButtonGlyph(BtnList, 16, 32);
    LoadViewButtonGlyph(BtnDetail, 16, 48);
    // 5. An empty, untitled document, and the files of earlier runs.
    NewItemClick();
    // The menu is also rebuilt whenever it opens; this first run fills it before the user gets
    // there.
    RebuildRecentMenu();
    // 6. The Edit menu follows the active page.
    EditMenu->menuAction()->setEnabled(PageControl1->tabText(PageControl1->currentIndex()) == "Services-Config");
}

void TSDIAppForm::LoadViewButtonGlyph(QToolButton* button, int size, int offset) {
    // A missing button or strip leaves the button without a picture instead of stopping the
    // start-up.
    if (!button || !Image1) return;
    const QPixmap strip = Image1->pixmap();
    const qreal ratio = strip.devicePixelRatio();
    // The cell that starts at x = offset, clipped to size by size.
    QPixmap glyph = strip.copy(QRect(QPoint(int(offset * ratio), 0), QSize(int(size * ratio), int(size * ratio))));
    // copy works in device pixels. At a ratio of 2 the cell at offset 16 is cut at x = 32 as 32 by
    // 32 pixels; giving the ratio back makes it 16 by 16 again on the button.
    glyph.setDevicePixelRatio(ratio);
    button->setIcon(QIcon(glyph));
    button->setIconSize(QSize(size, size));
}

// ---- hints ----

void TSDIAppForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window hidden and shown again keeps the size the user gave it; just the first showing
    // adjusts it.
    if (shownOnce_) return;
    shownOnce_ = true;
    // The window opens as large as the global page's fields want, where the screen has the room.
    const QSize wanted = GlobalScroll->widget()->minimumSizeHint();
    const QSize shown = GlobalScroll->viewport()->size();
    // Only a shortage counts. Fields wanting 700 by 500 in a viewport of 460 by 380 give 240 by
    // 120, which is added to the window's size; with room to spare the difference is cut to 0 and
    // the window does not shrink.
    const QSize missing(std::max(0, wanted.width() - shown.width()), std::max(0, wanted.height() - shown.height()));
    if (missing.width() > 0 || missing.height() > 0) ResizeWithinScreen(this, size() + missing);
}

bool TSDIAppForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Takes the place of QMainWindow's own handling, so menu hints go through ShowHint as
        // well. Qt sends an empty tip when the pointer leaves an item, and that clears the bar.
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// Shown without a time limit, so a hint stays until the next message replaces it.
void TSDIAppForm::ShowHint(const QString& hint) { StatusBar->showMessage(hint); }

// Serves the toolbar buttons and the widgets that take drops or carry a tag. File drops are tested
// first, because a text field must not see them. An entered toolbar button just shows its hint and
// the event goes on to the button, while a handled double click ends here.
bool TSDIAppForm::eventFilter(QObject* watched, QEvent* event) {
    if (FileDropOnChild(watched, event)) return true;
    if (event->type() == QEvent::Enter && qobject_cast<QToolButton*>(watched) &&
        watched->parent() == SpeedPanel) {
        ShowHint(vellicor::LongHint(watched->property("Hint").toString()));
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        // An object without the property yields 0, which lies in neither range, so its double
        // click passes on unchanged. Tags 200 to 203 go to FileBtnClick and 1 to 3 to
        // CommandBtnClick.
        const int tag = watched->property("Tag").toInt();
        if (tag >= 200 && tag <= 203) {
            RunCommand([&] { FileBtnClick(watched); });
            // Returning true keeps the double click from the widget, which would otherwise select
            // a word in a text field.
            return true;
        }
        if (tag >= 1 && tag <= 3) {
            RunCommand([&] { CommandBtnClick(watched); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- window commands ----

void TSDIAppForm::closeEvent(QCloseEvent* event) {
    bool canClose = false;  // an error in the Save asked for keeps the window open
    RunCommand([&] { canClose = FormCloseQuery(); });
    if (canClose) event->accept();
    else event->ignore();
}

// close() sends a close event, so this path meets the same FormCloseQuery as the window's own
// close button.
void TSDIAppForm::ExitItemClick() { close(); }

namespace {

// The one local file of a drop; empty when it holds anything else.
QString DroppedFile(const QMimeData* data) {
    // Two files at once, a web link or plain text all give an empty string, which the callers take
    // as a drop that is not theirs.
    if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

void TSDIAppForm::dragEnterEvent(QDragEnterEvent* event) {
    // An enter event that is not accepted makes Qt refuse the whole drag over the window, so the
    // cursor shows at once that the drop is not possible.
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TSDIAppForm::dropEvent(QDropEvent* event) {
    // The path is copied now because the mime data belongs to the drag and is not there when the
    // timer runs.
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    // The question may open a box: not while the drag's source waits for the drop to end.
    QTimer::singleShot(0, this, [this, file] {
        RunCommand([&] { OpenPath(file); });
        UpdateCaption();
    });
}

// Puts the event filter on each child that takes drops, so eventFilter sees the file before the
// field does. Widgets created later are not covered until this runs again.
void TSDIAppForm::CatchFileDrops() {
    // A text field would take a dropped file as its URL's text, typed into the value.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->acceptDrops()) child->installEventFilter(this);
}

// Returns true when the event has been dealt with and must not reach the child, false when the
// child should handle it as usual.
bool TSDIAppForm::FileDropOnChild(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    // Drag-enter and drag-move events derive from QDropEvent in Qt, so the one cast holds for all
    // three types let through above.
    auto* drag = static_cast<QDropEvent*>(event);
    if (DroppedFile(drag->mimeData()).isEmpty()) return false;  // text and the rest go to the field
    auto* widget = qobject_cast<QWidget*>(watched);
    // A file dropped on a dialog of the window (the section editor) opens nothing and types nothing.
    if (!widget || widget->window() != this) {
        // The event is refused and still reported as handled: passed on, the field would insert
        // the file's URL as text.
        drag->setDropAction(Qt::IgnoreAction);
        drag->ignore();
        return true;
    }
    // A drop on a field takes the same path as one on the bare window, including the delay before
    // the file is opened.
    if (type == QEvent::Drop) dropEvent(drag);
    else drag->acceptProposedAction();
    return true;
}

// Refreshes the caption after changes to the list. The zero timer puts the refresh behind the
// running command, since the signals come while the command is still at work and the document may
// not be final.
void TSDIAppForm::WatchServiceList() {
    // Every service command changes the list; the document's state is read after the command ends.
    auto follow = [this] { QTimer::singleShot(0, this, [this] { UpdateCaption(); }); };
    // These four signals cover added, removed and altered rows and a refilled model; a command
    // that raises several just refreshes the caption several times.
    connect(ListItems, &QAbstractItemModel::rowsInserted, this, follow);
    connect(ListItems, &QAbstractItemModel::rowsRemoved, this, follow);
    connect(ListItems, &QAbstractItemModel::dataChanged, this, follow);
    connect(ListItems, &QAbstractItemModel::modelReset, this, follow);
}

void TSDIAppForm::About1Click() {
    TAboutBox box(this);
    box.exec();
}

// Opens the dialog with all parameters for the [global] section. It also opens without a document,
// but then shows no rows and its result is dropped.
void TSDIAppForm::Button1Click() {
    TAdvGlobalForm form(this);
    if (DocumentPresent) {
        if (document_.Modified()) WriteGlobalPage();  // the table starts from what the page shows
        form.ShowAllParameters(document_.WorkFile(), "global");
    }
    // Cancel leaves the document as it was, apart from the page's own pending values, which were
    // written before the dialog opened.
    if (form.exec() != vellicor::mrOk || !DocumentPresent) return;
    History->Record(tr("Edit of [global] in All parameters"),
                    [&] { document_.SaveParameterRows(*form.AllParametersPage()->Rows(), "global"); });
    // The page still shows the values from before the dialog; without this refill a later
    // WriteGlobalPage would put them back over the new ones.
    FillGlobalPage();
    UpdateCaption();
}

void TSDIAppForm::Print1Click() {
    if (!vellicor::RunPrintDialog(this)) return;
    vellicor::MessageBox("Sorry", "This function isn't implemented yet!", vellicor::MsgButtons::Ok,
                         vellicor::MsgIcon::Information);
}

void TSDIAppForm::SetupPageClick() { vellicor::RunPrinterSetupDialog(this); }
