// The main window's commands: one QAction each, shared by the menus, the toolbar, the services list's
// pop-up menu and its keys, and enabled in one place (UpdateActions) from the document's state; the
// Edit menu and printing follow the page the user chose (FollowPage).
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

#include "AccessMatrixDialog.h"
#include "ErrorBox.h"
#include "Hints.h"
#include "MainWindow.h"
#include "Pictures.h"
#include "ServicesPage.h"
#include "ToolbarPanel.h"

using vellicor::RunCommand;

namespace {

// The call order in BuildMenus is the order of the entries, since each action is appended. The
// menu owns the action it creates, so the pointer returned here must not be deleted by the caller
// and is valid only as long as the menu is.
QAction* MenuItem(QMenu* menu, const char* name, const QString& caption, const QString& hint) {
    auto* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    vellicor::SetHint(action, hint);
    return action;
}

// A separator is an action too, and it is named and returned so that it can be shown and hidden
// later: FollowPage switches exitSeparator together with the print commands.
QAction* Separator(QMenu* menu, const char* name) {
    QAction* action = menu->addSeparator();
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A command of the list that no menu shows: its key reaches it (ServicesPage::ServiceListKey).
QAction* KeyCommand(QObject* owner, const char* name, const QString& caption) {
    // The owner is only the Qt parent that deletes the action. It is put in no menu and gets no
    // shortcut here, so nothing but code that triggers it can run it.
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A toolbar button of action: a click triggers it, and it is enabled and shown as the action is.
QToolButton* ToolButton(QWidget* parent, const char* name, vellicor::ToolGlyph glyph, const QString& hint,
                        QAction* action) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(vellicor::ToolbarIcon(glyph));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(25, 25);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus in the field being edited, so a command cannot count on
    // that field losing focus first. SaveDocument, for one, calls WriteGlobalPage itself.
    button->setFocusPolicy(Qt::NoFocus);
    vellicor::SetHint(button, hint);
    // The state is copied once here because the signals connected below report later changes only.
    // Save, for example, is already disabled and Print already hidden when their buttons are made.
    button->setEnabled(action->isEnabled());
    if (!action->isVisible()) button->setVisible(false);
    // The button triggers the action instead of calling a handler, so a click, a menu choice and a
    // shortcut all run the same slot, and a disabled action ignores all three.
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    // Unlike enabledChanged, visibleChanged carries no value, so the new state is read from the
    // action.
    QObject::connect(action, &QAction::visibleChanged, button, [button, action] { button->setVisible(action->isVisible()); });
    return button;
}

// The tab's caption serves as the page's key: FollowPage compares it with literal texts, so
// renaming a tab means changing them as well. With no current page the index is -1 and the text is
// empty, which matches no page.
QString ActiveCaption(const QTabWidget* pages) { return pages->tabText(pages->currentIndex()); }

} // namespace

// Creates the actions that BuildToolbar and WireCommands use, so it must run before both. It only
// sets their look and first state; nothing happens on a click until WireCommands connects them.
void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("mainMenu");

    fileMenu = bar->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName("fileMenu");
    newAction = MenuItem(fileMenu, "newAction", "&New", "Create");
    openAction = MenuItem(fileMenu, "openAction", "&Open...", "Open an existing configuration file.");
    openSambaAction = MenuItem(fileMenu, "openSambaAction", "Open Sa&mba's configuration",
                               "Open the configuration file the installed Samba reads.");
    openRemoteAction = MenuItem(fileMenu, "openRemoteAction", "Open remo&te...",
                                "Open the configuration file of another machine, through ssh.");
    // Adding an existing menu to another does not hand over ownership, so fileMenu is given as the
    // parent. The submenu stays empty here and is filled by RebuildRecentMenu.
    recentMenu = new QMenu(QStringLiteral("Open &Recent"), fileMenu);
    recentMenu->setObjectName("recentMenu");
    fileMenu->addMenu(recentMenu);
    saveAction = MenuItem(fileMenu, "saveAction", "&Save", "Update the last saved version of a config file.");
    saveAsAction = MenuItem(fileMenu, "saveAsAction", "Save &as...",
                            "Save a config with a specific filename to any directory.");
    // The place of this call puts the review commands between Save as and the print block.
    // UpdateActions uses their pointers without a null check, so they must exist before its first
    // run.
    BuildReviewActions();
    printSeparator = Separator(fileMenu, "printSeparator");
    printAction = MenuItem(fileMenu, "printAction", "&Print...", "Print the config files.");
    printerSetupAction = MenuItem(fileMenu, "printerSetupAction", "P&rinter setup...",
                                  "Choose a printer and adjust the printer settings.");
    exitSeparator = Separator(fileMenu, "exitSeparator");
    exitAction = MenuItem(fileMenu, "exitAction", "E&xit", "Exit the application");
    // The desktop's usual keys beside the program's own Alt+X.
    newAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // The first key of the list is the primary one, which the menu shows beside the entry: Alt+X.
    // Ctrl+Q works as well.
    exitAction->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    // With the default context these keys would answer only while this window is the active one.
    exitAction->setShortcutContext(Qt::ApplicationShortcut);
    // Until the first document: UpdateActions sets them from then on.
    saveAction->setEnabled(false);
    saveAsAction->setEnabled(false);
    // Printing starts hidden because the window starts in the visual view. exitSeparator goes with
    // it: printSeparator alone then divides Exit from the commands above.
    printAction->setVisible(false);
    printerSetupAction->setVisible(false);
    exitSeparator->setVisible(false);

    editMenu = bar->addMenu(QStringLiteral("&Edit"));
    editMenu->setObjectName("editMenu");
    newServiceAction = MenuItem(editMenu, "newServiceAction", "&New", "Adds a new entry to the list");
    modifyServiceAction = MenuItem(editMenu, "modifyServiceAction", "&Modify", "Modifies the current selected entry");
    deleteServiceAction = MenuItem(editMenu, "deleteServiceAction", "&Delete", "Removes the current selected entry");
    duplicateServiceAction =
        MenuItem(editMenu, "duplicateServiceAction", "D&uplicate", "Duplicates the current selected service");
    accessMatrixAction = MenuItem(editMenu, "accessMatrixAction", "&Who can use what...",
                                  "Shows for every share and user whether the user can read or write it");
    moveToRegistryAction = MenuItem(editMenu, "moveToRegistryAction", "Move to the &registry...",
                                    "Moves the selected share of the file into Samba's registry, after a review");
    copyToFileAction = MenuItem(editMenu, "copyToFileAction", "Copy to the &file...",
                                "Copies the selected share of Samba's registry into the file, after a review");
    // A menu in the bar is switched through its menuAction. It stays disabled until FollowPage
    // enables it for the visual view.
    editMenu->menuAction()->setEnabled(false);
    // FollowPage does not list this action or the next one, so a page change leaves them enabled.
    renameServiceAction = KeyCommand(this, "renameServiceAction", QStringLiteral("&Rename"));
    refillServiceListAction = KeyCommand(this, "refillServiceListAction", QStringLiteral("&Refill"));

    viewMenu = bar->addMenu(QStringLiteral("&View"));
    viewMenu->setObjectName("viewMenu");
    visualViewAction =
        MenuItem(viewMenu, "visualViewAction", "&Visual Configuration", "Enables the visual configuration");
    rawViewAction = MenuItem(viewMenu, "rawViewAction", "&Raw Edit", "Edit the configuration file as a text file");
    // Each choice swaps both marks, so the items are checkable but not grouped.
    visualViewAction->setCheckable(true);
    // Matches rawView_, which starts as false. Setting the mark from code emits no triggered
    // signal, so it never runs a view change.
    visualViewAction->setChecked(true);
    rawViewAction->setCheckable(true);

    helpMenu = bar->addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName("helpMenu");
    aboutAction = MenuItem(helpMenu, "aboutAction", "Inf&o...",
                           "Display information about Vellicor release version, and manufacturer.");
    // F1 is the help on the focused field, on every page and in the editor.
}

// Each button reads its action while it is being made, so BuildMenus must have run. The buttons
// are 25 pixels high and the margins add 1 above and 1 below, which makes 27 of the fixed 30 and
// leaves 3 for the frame.
void MainWindow::BuildToolbar() {
    toolbarPanel = new ToolbarPanel(this);
    toolbarPanel->setObjectName("toolbarPanel");
    toolbarPanel->setFixedHeight(30);
    toolbarPanel->setFrameShape(QFrame::StyledPanel);
    toolbarPanel->setFrameShadow(QFrame::Raised);
    newButton = ToolButton(toolbarPanel, "newButton", vellicor::ToolGlyph::New, "Create|", newAction);
    openButton = ToolButton(toolbarPanel, "openButton", vellicor::ToolGlyph::Open, "Open|", openAction);
    saveButton = ToolButton(toolbarPanel, "saveButton", vellicor::ToolGlyph::Save, "Save|", saveAction);
    exitButton = ToolButton(toolbarPanel, "exitButton", vellicor::ToolGlyph::Exit, "Exit|", exitAction);
    printButton = ToolButton(toolbarPanel, "printButton", vellicor::ToolGlyph::Print, "Print|", printAction);
    auto* layout = new QHBoxLayout(toolbarPanel);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(0);
    layout->addWidget(newButton);
    layout->addWidget(openButton);
    layout->addWidget(saveButton);
    layout->addSpacing(8);
    layout->addWidget(printButton);
    // The gaps are layout items of their own and remain when printButton is hidden: Save and Exit
    // are then 8 + 8 = 16 pixels apart.
    layout->addSpacing(8);
    layout->addWidget(exitButton);
    layout->addStretch(1);
    // The long part of a toolbar hint is empty: the status bar shows nothing over these buttons.
    for (QToolButton* button : {newButton, openButton, saveButton, exitButton, printButton})
        button->installEventFilter(this);
}

// Connects to triggered, so each command has one path whatever started it. The toolbar panel and
// visualPages must exist by now, as their signals are connected here.
void MainWindow::WireCommands() {
    auto wire = [this](QAction* action, auto handler) {
        // The handler is captured by value because the parameter of wire is gone when the action
        // fires. UpdateCaption follows each command and calls UpdateActions first, so the title
        // and the enabled commands match the document even if the command was cancelled.
        connect(action, &QAction::triggered, this, [this, handler] {
            RunCommand([&] { (this->*handler)(); });
            UpdateCaption();
        });
    };
    wire(newAction, &MainWindow::NewDocument);
    wire(openAction, &MainWindow::OpenDocument);
    wire(openSambaAction, &MainWindow::OpenSambaConfiguration);
    wire(openRemoteAction, &MainWindow::OpenRemoteDocument);
    wire(saveAction, &MainWindow::SaveDocument);
    wire(saveAsAction, &MainWindow::SaveDocumentAs);
    wire(printAction, &MainWindow::Print);
    wire(printerSetupAction, &MainWindow::PrinterSetup);
    wire(exitAction, &MainWindow::Exit);
    wire(aboutAction, &MainWindow::ShowAbout);
    wire(visualViewAction, &MainWindow::ChooseVisualView);
    wire(rawViewAction, &MainWindow::ChooseRawView);
    // The service commands are the services page's.
    auto wirePage = [this](QAction* action, void (ServicesPage::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] {
            // The page is read when the command runs, not when it is wired, so servicesPage may be
            // set after this method.
            ServicesPage* page = servicesPage;
            RunCommand([page, handler] { (page->*handler)(); });
            UpdateCaption();
        });
    };
    wirePage(newServiceAction, &ServicesPage::NewService);
    wirePage(modifyServiceAction, &ServicesPage::ModifyService);
    wirePage(deleteServiceAction, &ServicesPage::DeleteService);
    wirePage(duplicateServiceAction, &ServicesPage::DuplicateService);
    wirePage(renameServiceAction, &ServicesPage::EditSelectedCaption);
    wirePage(refillServiceListAction, &ServicesPage::FillServiceList);
    wirePage(moveToRegistryAction, &ServicesPage::MoveToRegistry);
    wirePage(copyToFileAction, &ServicesPage::CopyToFile);
    connect(accessMatrixAction, &QAction::triggered, this, [this] {
        RunCommand([&] {
            // FollowPage enables this action by page and not by document, so it can be triggered
            // before there is one.
            if (!DocumentPresent) return;
            auto* dialog = new AccessMatrixDialog(this);
            // open() returns at once and the dialog outlives this slot, so it deletes itself when
            // closed.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            const std::string& source = document_.SourceFile();
            // A document without a source file passes its working copy for both arguments.
            dialog->ShowFile(source.empty() ? document_.WorkFile() : source, document_.WorkFile());
            dialog->open();
        });
    });
    connect(toolbarPanel, &ToolbarPanel::clicked, newAction, &QAction::trigger);
    connect(recentMenu, &QMenu::aboutToShow, this, [this] { RebuildRecentMenu(); });
    connect(recentMenu, &QMenu::triggered, this, [this](QAction* chosen) {
        // The path is copied out first: opening a file rebuilds the recent menu, which removes the
        // chosen action and schedules its deletion.
        const QString path = chosen->data().toString();
        RunCommand([&] { OpenRecentFile(path); });
    });
    connect(visualPages, &QTabWidget::currentChanged, this, [this] {
        // currentChanged is emitted inside setCurrentWidget, while ShowPage still holds the flag,
        // so a page shown by the program does not count as the user's choice.
        if (!programChangesPage_) RunCommand([this] { VisualPageChanged(); });
    });
}

void MainWindow::UpdateActions() {
    // Revert and restore need a file on disk to go back to. Before any document all five commands
    // are off; after New, Save, Save as and review are on; after Open all five are.
    const bool onDisk = DocumentPresent && !DocumentUntitled();
    saveAction->setEnabled(DocumentPresent);
    saveAsAction->setEnabled(DocumentPresent);
    reviewAction->setEnabled(DocumentPresent);
    revertAction->setEnabled(onDisk);
    restoreAction->setEnabled(onDisk);
}

void MainWindow::FollowPage() {
    // The service commands belong to the services page; printing to the raw pages and the log. A page
    // the program shows (New shows the global page) leaves both as the user's last choice set them.
    // Undo and Redo, at the top of the Edit menu, serve every page of the visual view.
    const QString page = ActiveCaption(visualPages);
    editMenu->menuAction()->setVisible(!rawView_);
    editMenu->menuAction()->setEnabled(!rawView_);
    // The tabs keep their current page behind the raw view, so the caption may still read
    // "Services-Config" there. Without the rawView_ test the service commands would stay enabled.
    const bool services = !rawView_ && page == "Services-Config";
    for (QAction* action : {newServiceAction, modifyServiceAction, deleteServiceAction, duplicateServiceAction,
                            accessMatrixAction, moveToRegistryAction, copyToFileAction})
        action->setEnabled(services);
    // In the raw view printing is offered whatever tab lies behind it; in the visual view only on
    // the log. On "Global-Config" both tests fail and the commands are hidden.
    const bool printable = rawView_ || page == "Log-File";
    // The toolbar's print button follows through the visibleChanged connection made in ToolButton.
    for (QAction* action : {printAction, printerSetupAction, exitSeparator}) action->setVisible(printable);
}
