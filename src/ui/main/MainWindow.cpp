// The main window's construction, start-up handler and window commands.
#include "MainWindow.h"
#include "EditHistory.h"
#include "ProductVersion.h"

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
#include <QLineEdit>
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

#include "AboutDialog.h"
#include "AdvancedGlobalsDialog.h"
#include "AllParametersView.h"
#include "CommandComposerDialog.h"
#include "ErrorBox.h"
#include "GlobalPage.h"
#include "FileDialogs.h"
#include "ServiceListModel.h"
#include "DocumentEvents.h"
#include "ServicesPage.h"
#include "SingleLineGuard.h"
#include "Hints.h"
#include "IconLibrary.h"
#include "LogPage.h"
#include "RawEditor.h"
#include "RawPage.h"
#include "MessageBox.h"
#include "Pictures.h"
#include "ToolbarPanel.h"
#include "SectionEditorDialog.h"
#include "WindowFit.h"

MainWindow* TheMainWindow = nullptr;

using vellicor::RunCommand;

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainWindow");
    setWindowTitle(QStringLiteral("Vellicor - Version"));  // the design-time caption
    resize(482, 439);

    // The pages make their edits through documentEvents and record them in the history.
    documentEvents = new DocumentEvents(document_, this);
    History = new EditHistory(document_, [this] { ShowRestoredWorkingCopy(); }, this);
    BuildMenus();
    auto* client = new QWidget(this);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    setCentralWidget(client);
    BuildToolbar();
    clientLayout->addWidget(toolbarPanel);
    BuildPages();
    clientLayout->addWidget(visualPages, 1);
    clientLayout->addWidget(rawPages, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(true);
    setStatusBar(StatusBar);
    GuardSingleLineEdits(this);

    BuildEditHistory();
    WireCommands();
    WatchServiceList();
    BuildProblemsPanel();
    setAcceptDrops(true);
    RunCommand([this] { StartUp(); });
    // The dialogs of the whole run are the window's children: they go when it goes.
    CommandComposer = new CommandComposerDialog(this);
    SectionEditor = new SectionEditorDialog(this);
    CatchFileDrops();
}

MainWindow::~MainWindow() {
    servicesPage->DetachCaptionEditors();
    if (TheMainWindow == this) TheMainWindow = nullptr;
}

// ---- construction ----

namespace {

// One page whose only content is the "under construction" notice.
QWidget* UnderConstructionPage(const char* name) {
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

} // namespace

void MainWindow::BuildPages() {
    visualPages = new QTabWidget(this);
    visualPages->setObjectName("visualPages");

    globalTab = new QWidget;
    globalTab->setObjectName("globalTab");
    globalPage = new GlobalPage(document_);
    connect(globalPage, &GlobalPage::edited, this, [this](QWidget* field) { PageEdited(field); });
    connect(globalPage, &GlobalPage::advancedRequested, this, [this] { RunCommand([this] { ShowAdvancedGlobals(); }); });
    auto* globalLayout = new QVBoxLayout(globalTab);
    globalLayout->setContentsMargins(0, 0, 0, 0);
    GlobalScroll = ScrollingPage(globalPage);  // a small screen scrolls the fields
    globalLayout->addWidget(GlobalScroll);
    visualPages->addTab(globalTab, QStringLiteral("Global-Config"));

    const ServicesPage::Commands serviceCommands{newServiceAction,       modifyServiceAction, deleteServiceAction,
                                                 duplicateServiceAction, renameServiceAction, refillServiceListAction,
                                                 accessMatrixAction,     moveToRegistryAction, copyToFileAction};
    servicesPage = new ServicesPage(*documentEvents, *History, [this] { return DocumentPresent; }, serviceCommands);
    servicesPage->setObjectName("servicesTab");
    connect(servicesPage, &ServicesPage::hintChanged, this, &MainWindow::ShowHint);
    servicesTab = servicesPage;
    viewButtonStrip = new QLabel(servicesTab);
    viewButtonStrip->setObjectName("viewButtonStrip");
    const QPixmap strip = vellicor::DrawViewStrip(devicePixelRatioF());
    viewButtonStrip->setPixmap(strip);
    viewButtonStrip->setFixedSize(192, 16);
    viewButtonStrip->setVisible(false);
    visualPages->addTab(servicesTab, QStringLiteral("Services-Config"));

    usersTab = UnderConstructionPage("usersTab");
    visualPages->addTab(usersTab, QStringLiteral("User-Config"));
    visualPages->setTabEnabled(2, false);
    printcapTab = UnderConstructionPage("printcapTab");
    visualPages->addTab(printcapTab, QStringLiteral("Printer-Cap"));
    visualPages->setTabEnabled(3, false);

    logTab = new LogPage;
    visualPages->addTab(logTab, QStringLiteral("Log-File"));
    ShowLogTab(false);
    visualPages->setCurrentIndex(0);

    BuildRawPages();
}

void MainWindow::BuildRawPages() {
    rawPages = new RawPage(this);
    rawEditor = rawPages->Editor();
    rawPages->setVisible(false);
    rawPages->setEnabled(false);
    connect(rawEditor->document(), &QTextDocument::modificationChanged, this, [this] { UpdateCaption(); });
    connect(rawPages, &RawPage::workingCopyLeft, this, [this] {
        // Leaving the working copy's page writes what was typed there; should that fail, the page stays.
        if (!rawView_) return;
        bool written = false;
        RunCommand([&] {
            CommitRawText();
            written = true;
        });
        if (!written) rawPages->setCurrentIndex(0);
        UpdateCaption();
    });
}

// ---- start-up handler ----

void MainWindow::StartUp() {
    // 1. Hints reach ShowHint through the status-tip events of event().
    // 2. The caption: the program's name and the version it was built as. The desktop's name of the
    // program; the caption of every document is built from it.
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(vellicor::ProductName) + QStringLiteral(" - ") +
                                               QString::fromUtf8(vellicor::ProductVersion));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    programCaption_ = QGuiApplication::applicationDisplayName();
    // 3. The service icons; an index without an icon is skipped, so later icons move up.
    smallServiceIcons.clear();
    largeServiceIcons.clear();
    for (int index = 0; index < vellicor::kServiceIconCount; ++index) {
        const QIcon icon = vellicor::ExtractIcon(QString::fromLatin1(vellicor::kIconLibraryName), index);
        if (icon.isNull()) continue;
        smallServiceIcons.append(icon);
        largeServiceIcons.append(icon);
    }
    servicesPage->SetServiceIcons(smallServiceIcons, largeServiceIcons);
    // 4. The view buttons' pictures from the strip.
    int offset = 0;
    for (QToolButton* button : servicesPage->ViewStyleButtons()) {
        LoadViewButtonGlyph(button, 16, offset);
        offset += 16;
    }
    // 5. An empty, untitled document, and the files of earlier runs.
    NewDocument();
    RebuildRecentMenu();
    // 6. The Edit menu follows the active page.
    FollowPage();
}

void MainWindow::LoadViewButtonGlyph(QToolButton* button, int size, int offset) {
    if (!button || !viewButtonStrip) return;
    const QPixmap strip = viewButtonStrip->pixmap();
    const qreal ratio = strip.devicePixelRatio();
    // The cell that starts at x = offset, clipped to size by size.
    QPixmap glyph = strip.copy(QRect(QPoint(int(offset * ratio), 0), QSize(int(size * ratio), int(size * ratio))));
    glyph.setDevicePixelRatio(ratio);
    button->setIcon(QIcon(glyph));
    button->setIconSize(QSize(size, size));
}

// ---- hints ----

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // The window opens as large as the global page's fields want, where the screen has the room.
    const QSize wanted = GlobalScroll->widget()->minimumSizeHint();
    const QSize shown = GlobalScroll->viewport()->size();
    const QSize missing(std::max(0, wanted.width() - shown.width()), std::max(0, wanted.height() - shown.height()));
    if (missing.width() > 0 || missing.height() > 0) ResizeWithinScreen(this, size() + missing);
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::ShowHint(const QString& hint) { StatusBar->showMessage(hint); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (FileDropOnChild(watched, event)) return true;
    if (event->type() == QEvent::Enter && qobject_cast<QToolButton*>(watched) &&
        watched->parent() == toolbarPanel) {
        ShowHint(vellicor::LongHint(watched->property("Hint").toString()));
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- window commands ----

void MainWindow::closeEvent(QCloseEvent* event) {
    bool canClose = false;  // an error in the Save asked for keeps the window open
    RunCommand([&] { canClose = MayClose(); });
    if (canClose) event->accept();
    else event->ignore();
}

void MainWindow::Exit() { close(); }

namespace {

// The one local file of a drop; empty when it holds anything else.
QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    // The question may open a box: not while the drag's source waits for the drop to end.
    QTimer::singleShot(0, this, [this, file] {
        RunCommand([&] { OpenPath(file); });
        UpdateCaption();
    });
}

void MainWindow::CatchFileDrops() {
    // A text field would take a dropped file as its URL's text, typed into the value.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->acceptDrops()) child->installEventFilter(this);
}

bool MainWindow::FileDropOnChild(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* drag = static_cast<QDropEvent*>(event);
    if (DroppedFile(drag->mimeData()).isEmpty()) return false;  // text and the rest go to the field
    auto* widget = qobject_cast<QWidget*>(watched);
    // A file dropped on a dialog of the window (the section editor) opens nothing and types nothing.
    if (!widget || widget->window() != this) {
        drag->setDropAction(Qt::IgnoreAction);
        drag->ignore();
        return true;
    }
    if (type == QEvent::Drop) dropEvent(drag);
    else drag->acceptProposedAction();
    return true;
}

void MainWindow::WatchServiceList() {
    // Every service command changes the list; the document's state is read after the command ends.
    auto follow = [this] { QTimer::singleShot(0, this, [this] { UpdateCaption(); }); };
    const ServiceListModel* rows = servicesPage->Rows();
    connect(rows, &QAbstractItemModel::rowsInserted, this, follow);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, follow);
    connect(rows, &QAbstractItemModel::dataChanged, this, follow);
    connect(rows, &QAbstractItemModel::modelReset, this, follow);
}

void MainWindow::ShowAbout() {
    AboutDialog box(this);
    box.exec();
}

void MainWindow::ShowAdvancedGlobals() {
    AdvancedGlobalsDialog form(this);
    if (DocumentPresent) {
        if (document_.Modified()) WriteGlobalPage();  // the table starts from what the page shows
        form.ShowAllParameters(document_.WorkFile(), "global");
    }
    if (form.exec() != QDialog::Accepted || !DocumentPresent) return;
    History->Record(tr("Edit of [global] in All parameters"),
                    [&] { document_.SaveParameterRows(*form.AllParametersPage()->Rows(), "global"); });
    FillGlobalPage();
    UpdateCaption();
}

void MainWindow::Print() {
    if (!vellicor::RunPrintDialog(this)) return;
    vellicor::MessageBox("Sorry", "This function isn't implemented yet!", vellicor::MsgButtons::Ok,
                         vellicor::MsgIcon::Information);
}

void MainWindow::PrinterSetup() { vellicor::RunPrinterSetupDialog(this); }

// ---- the global page ----

void MainWindow::FillGlobalPage() { globalPage->Fill(); }
void MainWindow::WriteGlobalPage() { globalPage->Write(); }
void MainWindow::GlobalPageHelp() { globalPage->Help(); }

void MainWindow::PageEdited(QWidget* field) {
    if (!DocumentPresent) return;
    // Each edit reaches the working copy at once, as a step that typing on in the same field extends.
    RunCommand([&] {
        History->Record(tr("Edit of %1").arg(QString::fromLatin1(globalPage->KeyOf(field))),
                        [this] { WriteGlobalPage(); }, field);
    });
    UpdateCaption();
}
