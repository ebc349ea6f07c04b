// The services page: the list of the document's sections in its four styles.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <memory>

#include "CaptionWidths.h"
#include "ErrorBox.h"
#include "Model.h"
#include "Pictures.h"
#include "ProfileDocument.h"
#include "Document.h"
#include "DocumentEvents.h"
#include "RegistryBar.h"
#include "RegistryRights.h"
#include "RegistryNotice.h"
#include "ServiceImages.h"
#include "ServicesPage.h"
#include "ServiceListModel.h"
#include "TextHelpers.h"

using namespace vellicor;

// ServiceName reads the model's cells with the page's own role constant, so a difference between
// the two must stop the build.
static_assert(ServicesPage::ServiceNameRole == ServiceListModel::ServiceNameRole);
static_assert(ServicesPage::ImageIndexRole == ServiceListModel::ImageIndexRole);

namespace {

// For display: bytes that are invalid in the local encoding do not survive the decoding, so
// lookups use the stored name and not this text.
QString Shown(const std::string& bytes) { return QString::fromLocal8Bit(bytes); }

// The in-place caption edit: Qt writes the typed text back through setModelData, which hands it to
// CaptionEdited; Escape closes the editor without calling it.
class CaptionDelegate : public QStyledItemDelegate {
public:
    // One delegate per view: the views send an editor's commit to their own delegate only.
    CaptionDelegate(ServicesPage* form, QObject* view) : QStyledItemDelegate(view), form_(form) {}

    // createEditor and destroyEditor keep the count, so it is above zero from an editor's creation
    // until the view destroys it.
    bool Editing() const { return editors_ > 0; }
    // Every caption gets the size of the widest one: the icon view then lays out many rows with
    // one size hint instead of one text layout per row.
    void SetUniformSizes(bool Uniform) { uniform_ = Uniform; }

    // With uniform sizes, the model finds the widest caption and that one cell is measured for
    // whichever index was asked. Shortfall adds the width the base hint lacks for that text. An
    // empty list or a foreign model falls back to the ordinary hint.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* rows = qobject_cast<const ServiceListModel*>(index.model());
        if (!uniform_ || !rows) return QStyledItemDelegate::sizeHint(option, index);
        CaptionWidths& widths = WidthsIn(option.font);
        const int widest = rows->WidestRow(ServiceListModel::NameColumn, widths);
        if (widest < 0) return QStyledItemDelegate::sizeHint(option, index);
        const QModelIndex sample = rows->index(widest, ServiceListModel::NameColumn);
        return QStyledItemDelegate::sizeHint(option, sample) + QSize(widths.Shortfall(sample.data().toString()), 0);
    }
    // The widths of texts in Font, kept while the font stays.
    CaptionWidths& WidthsIn(const QFont& Font) const {
        // A new font replaces the measurer, so a reference returned earlier must not be kept
        // across a call with another font.
        if (!widths_ || widths_->Font() != Font) widths_ = std::make_unique<CaptionWidths>(Font);
        return *widths_;
    }
    // The page is going away: an editor still open then commits nothing.
    void Detach() { form_ = nullptr; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Counting here makes the page leave its list keys alone while the user types a name.
        ++editors_;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        --editors_;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    // Takes the typed caption to the document first and to the list second, so a refused rename
    // leaves the row's old name standing.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // A question asked below takes the focus from the editor, which commits once more.
        if (committing_ || !form_) return;
        auto* line = qobject_cast<QLineEdit*>(editor);
        // The caption cell stands for the row whichever column was edited, and an index of another
        // model is turned away.
        const QModelIndex caption = index.siblingAtColumn(ServiceListModel::NameColumn);
        if (!line || !caption.isValid() || caption.model() != model) return;
        const QString typed = line->text();
        if (typed == caption.data().toString()) return;  // unchanged: the name keeps its bytes
        // Set before the command runs, since the nested commit arrives while CaptionEdited is
        // still waiting for an answer.
        committing_ = true;
        // The rename may remove other rows (an overwritten section): the item is followed by a
        // persistent index.
        const QPersistentModelIndex where(caption);
        // Back to local 8-bit bytes, the form in which the model stores names and Shown decodes
        // them.
        std::string name = typed.toLocal8Bit().toStdString();
        bool done = false;  // after an error the caption stays as it was
        RunCommand([&] {
            form_->CaptionEdited(where, name);
            done = true;
        });
        // The index turns invalid if the rename removed this very row or the list was refilled,
        // and then there is no caption left to write.
        if (done && where.isValid()) form_->SetServiceCaption(where, name);
        committing_ = false;
        // A question box took the focus from the editor, which has closed meanwhile: the list takes
        // it back, so its keys work again without a click.
        if (auto* view = qobject_cast<QWidget*>(parent()))
            QTimer::singleShot(0, view, [this, view] {
                // The view is the timer's context, so nothing runs once it is destroyed; the
                // delegate is the view's child and goes with it.
                if (Editing()) return;  // the user opened the next editor meanwhile
                QWidget* focus = QApplication::focusWidget();
                // Focus is taken when no widget has it or when something inside the view does. A
                // user who has moved on to another field is not pulled back.
                if (!focus || view->isAncestorOf(focus)) view->setFocus();
            });
    }

private:
    // Null once the page has called Detach; setModelData checks it before any use.
    ServicesPage* form_;
    mutable int editors_ = 0;
    mutable bool committing_ = false;
    bool uniform_ = false;
    mutable std::unique_ptr<CaptionWidths> widths_;
};

// The keys of the list reach the page's commands while no caption editor is open.
class ListKeys : public QObject {
public:
    // Being the page's child, the filter never outlives the page it points to.
    explicit ListKeys(ServicesPage* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The editor is a child of the view's viewport, so a key it ignores travels up to the view
        // and arrives here; the check keeps such a key from starting a command. A key the page
        // takes ends here, while others, such as the arrows, go on to the view.
        if (event->type() == QEvent::KeyPress && !form_->EditingCaption())
            if (form_->ServiceListKey(static_cast<QKeyEvent*>(event)->key())) return true;
        return QObject::eventFilter(watched, event);
    }

private:
    ServicesPage* form_;
};

QToolButton* MakeViewButton(QWidget* parent, const char* name, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setFixedSize(25, 25);
    button->setIconSize(QSize(16, 16));
    return button;
}

} // namespace

ServicesPage::ServicesPage(DocumentEvents& events, EditHistory& history, std::function<bool()> hasDocument,
                           const Commands& commands, QWidget* parent)
    : QWidget(parent), events_(events), document_(events.Doc()), history_(history), hasDocument_(std::move(hasDocument)),
      commands_(commands) {
    // The widgets and the row model are built before the document's signals are connected, because
    // the handlers use serviceRows without checking it.
    Build();
    FollowDocument();
}

// Runs while the page's members still exist. The child views are destroyed later, by the QWidget
// base, and an editor closing then would otherwise commit into a page that is already gone.
ServicesPage::~ServicesPage() { DetachCaptionEditors(); }

void ServicesPage::Build() {
    pathListBox = new QGroupBox(QStringLiteral("Pathlist"), this);
    pathListBox->setObjectName(QStringLiteral("pathListBox"));
    auto* pageLayout = new QVBoxLayout(this);
    // Made before the bar, which is given a reference to it.
    registryRights_ = std::make_unique<RegistryRights>();
    registryBar = new RegistryBar(*registryRights_, this);
    // Registry shares reach the list through this receiver, one appended row per share, and do not
    // come from the document's summaries.
    registryBar->SetSharesReceiver([this](const std::vector<vellicor::RegistryShare>& shares) {
        for (const vellicor::RegistryShare& share : shares) AddRegistryRow(share);
    });
    pageLayout->addWidget(registryBar);
    pageLayout->addWidget(pathListBox, 1);

    viewButtonsRow = new QFrame(pathListBox);
    viewButtonsRow->setObjectName(QStringLiteral("viewButtonsRow"));
    viewButtonsPanel = new QFrame(viewButtonsRow);
    viewButtonsPanel->setObjectName(QStringLiteral("viewButtonsPanel"));
    bigIconsButton = MakeViewButton(viewButtonsPanel, "bigIconsButton", QStringLiteral("Big Symbols"));
    smallIconsButton = MakeViewButton(viewButtonsPanel, "smallIconsButton", QStringLiteral("Small Symbols"));
    listButton = MakeViewButton(viewButtonsPanel, "listButton", QStringLiteral("List"));
    detailsButton = MakeViewButton(viewButtonsPanel, "detailsButton", QStringLiteral("Details"));
    viewStyleButtons = new QButtonGroup(this);
    viewStyleButtons->setExclusive(true);
    auto* buttons = new QHBoxLayout(viewButtonsPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(1);
    int style = 0;  // the buttons in the order of the styles
    for (QToolButton* button : ViewStyleButtons()) {
        viewStyleButtons->addButton(button);
        buttons->addWidget(button);
        // The style is captured by value, so each button keeps its own number: the third one,
        // listButton, calls ArrangeServiceList(2) although the counter moves on.
        connect(button, &QToolButton::clicked, this, [this, style] { ArrangeServiceList(style); });
        ++style;
    }
    bigIconsButton->setChecked(true);
    auto* strip = new QHBoxLayout(viewButtonsRow);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addStretch();
    strip->addWidget(viewButtonsPanel);

    serviceRows = new ServiceListModel(this);
    serviceRows->setObjectName(QStringLiteral("serviceRows"));
    serviceRows->SetIconSource([this](int image, bool registry) { return ServiceIcon(image, registry); });
    // The return type is written out because a lambda cannot deduce it from braced lists. The
    // error is caught here since the views call this from inside Qt's painting and layout, which
    // exceptions must not cross.
    serviceRows->SetDetailsSource([this](const std::string& name) -> ServiceListModel::Details {
        try {
            return {Shown(document_.PathOf(name)), Shown(document_.CommentOf(name))};
        } catch (const vellicor::Error&) {
            return {};  // a working copy that cannot be read: FillServiceList said so
        }
    });

    serviceViews = new QStackedWidget(pathListBox);
    serviceViews->setObjectName(QStringLiteral("serviceViews"));
    serviceIconView = new QListView(serviceViews);
    serviceIconView->setObjectName(QStringLiteral("serviceIconView"));
    serviceIconView->setModel(serviceRows);
    serviceDetailsView = new QTreeView(serviceViews);
    serviceDetailsView->setObjectName(QStringLiteral("serviceDetailsView"));
    serviceDetailsView->setModel(serviceRows);
    // One selection serves both views, so a change of style keeps the selected section and
    // SelectedServiceItem can ask the icon view alone. This has to follow setModel, which gives a
    // view a selection model of its own.
    serviceDetailsView->setSelectionModel(serviceIconView->selectionModel());
    serviceDetailsView->setRootIsDecorated(false);
    serviceDetailsView->setItemsExpandable(false);
    // The tree then measures one row for its height instead of all of them.
    serviceDetailsView->setUniformRowHeights(true);
    serviceDetailsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    serviceDetailsView->setIconSize(QSize(16, 16));
    serviceDetailsView->header()->setStretchLastSection(false);
    // The columns are fitted to their widest texts by FitDetailsColumns: the header's own fitting
    // measures every row on each change.
    serviceDetailsView->header()->setSectionResizeMode(QHeaderView::Fixed);
    serviceDetailsView->header()->setSectionsClickable(false);
    serviceIconView->setUniformItemSizes(true);
    serviceViews->addWidget(serviceIconView);
    serviceViews->addWidget(serviceDetailsView);
    // The rows changed: the details columns follow once the change is done.
    auto fit = [this] {
        // Many changes in one go cost one fit: 20 appended shares send 20 rowsInserted signals,
        // but the first queues the timer and the other 19 return here. FitDetailsColumns clears
        // the flag.
        if (fitQueued_) return;
        fitQueued_ = true;
        QTimer::singleShot(0, this, [this] { FitDetailsColumns(); });
    };
    connect(serviceRows, &QAbstractItemModel::modelReset, this, fit);
    connect(serviceRows, &QAbstractItemModel::rowsInserted, this, fit);
    connect(serviceRows, &QAbstractItemModel::rowsRemoved, this, fit);
    connect(serviceRows, &QAbstractItemModel::dataChanged, this, fit);

    auto* keys = new ListKeys(this);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(serviceIconView),
                                    static_cast<QAbstractItemView*>(serviceDetailsView)}) {
        // EditingCaption, DetachCaptionEditors and FitDetailsColumns cast the views' delegates to
        // CaptionDelegate unchecked, so no other kind of delegate may be set on these views.
        auto* captions = new CaptionDelegate(this, view);
        // The details view keeps each cell's own hint, because its columns are fitted one by one
        // from their widest cells.
        captions->SetUniformSizes(view == serviceIconView);
        view->setItemDelegate(captions);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        // A click on the selected caption opens the editor. F2 is not a trigger here: ListKeys
        // sends it to the rename command.
        view->setEditTriggers(QAbstractItemView::SelectedClicked);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->installEventFilter(keys);
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { ModifyService(); });
        // An item view reports this position in its viewport's coordinates, so the viewport does
        // the mapping; the view's own mapping would be off by its frame and header.
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { serviceMenu->popup(view->viewport()->mapToGlobal(at)); });
    }

    serviceMenu = new QMenu(this);
    serviceMenu->setObjectName(QStringLiteral("serviceMenu"));
    // The Edit menu's own commands.
    serviceMenu->addActions({commands_.newService, commands_.modify, commands_.remove, commands_.duplicate});
    // These actions may be null: the matrix entry appears if it is given, the registry pair if
    // both of its actions are.
    if (commands_.accessMatrix) {
        serviceMenu->addSeparator();
        serviceMenu->addAction(commands_.accessMatrix);
    }
    if (commands_.moveToRegistry && commands_.copyToFile) {
        serviceMenu->addSeparator();
        serviceMenu->addActions({commands_.moveToRegistry, commands_.copyToFile});
    }
    // A pop-up menu is a window of its own, so its status tips stop there; they are passed on by hand.
    connect(serviceMenu, &QMenu::hovered, this, [this](QAction* action) { emit hintChanged(action->statusTip()); });
    connect(serviceMenu, &QMenu::aboutToHide, this, [this] { emit hintChanged(QString()); });

    auto* layout = new QVBoxLayout(pathListBox);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(2);
    layout->addWidget(viewButtonsRow);
    layout->addWidget(serviceViews, 1);
    // Comes last because it touches the buttons, the stack and both views, which must exist by
    // then.
    ArrangeServiceList(0);
}

// ---- the list ----

void ServicesPage::FollowDocument() {
    // Single edits change single rows, which spares the selection and the scroll position; a reset
    // of the document rebuilds the list.
    connect(&events_, &DocumentEvents::sectionAdded, this, &ServicesPage::SectionAdded);
    connect(&events_, &DocumentEvents::sectionRemoved, this, &ServicesPage::SectionRemoved);
    connect(&events_, &DocumentEvents::sectionRenamed, this, &ServicesPage::SectionRenamed);
    connect(&events_, &DocumentEvents::sectionChanged, this, &ServicesPage::SectionChanged);
    connect(&events_, &DocumentEvents::reset, this, &ServicesPage::FillServiceList);
}

void ServicesPage::SectionAdded(const std::string& Name) {
    // The row goes to the end of the list, below any registry shares, until the next refill puts
    // the rows in the order of the summaries.
    AddServiceItem(Name, document_.PathOf(Name), document_.CommentOf(Name));
}

void ServicesPage::SectionRemoved(const std::string& Name) {
    // RowOf passes over registry shares, so removing a section leaves a share of the same name in
    // the list.
    if (const int row = serviceRows->RowOf(Name); row >= 0) serviceRows->removeRow(row);
}

void ServicesPage::SectionRenamed(const std::string& Old, const std::string& New) {
    const int row = serviceRows->RowOf(Old);
    if (row < 0) return;
    serviceRows->SetName(row, New);
    // The picture depends on the name: renaming "homes" to "data" takes it from 3 to 0.
    serviceRows->SetImage(row, ImageIndexOf(New));
}

void ServicesPage::SectionChanged(const std::string& Name) {
    const int row = serviceRows->RowOf(Name);
    // Both texts are read afresh, since the signal names the section and not the value that
    // changed.
    if (row >= 0) serviceRows->SetDetails(row, Shown(document_.PathOf(Name)), Shown(document_.CommentOf(Name)));
}

void ServicesPage::FillServiceList() {
    // Without a document the list stays as it is; emptying it is ClearServiceList's work.
    if (!hasDocument_()) return;
    RunCommand([this] {
        document_.Flush();
        // The document's own sections by name alone: the list asks their details as it shows them.
        std::vector<vellicor::ServiceSummary> summaries = document_.ServiceSummaries(false);
        std::vector<ServiceListModel::Row> rows;
        rows.reserve(summaries.size());
        for (vellicor::ServiceSummary& service : summaries) {
            // Taken before the name is moved into the row below, after which service.Name can no
            // longer be relied on.
            const int image = ImageIndexOf(service.Name);
            rows.push_back(
                {std::move(service.Name), image, Shown(service.Source), Shown(service.Path), Shown(service.Comment)});
        }
        // Replaces all rows, registry shares included. The bar is called after this, so that
        // shares it hands to AddRegistryRow join the new list instead of being wiped with the old
        // one.
        serviceRows->Reset(std::move(rows));
        // The file's bytes are read only where its global section names the registry: a big file pays nothing.
        const auto mentions = [this](const char* key) {
            // A global section without the key gives no value and counts as not naming the
            // registry.
            const std::optional<std::string> value = document_.ValueOf("global", key);
            return value && vellicor::NamesRegistry(*value);
        };
        registryBar->ShowFor(mentions("config backend") || mentions("include") ? document_.OutputBytes() : std::string(),
                             document_.SourceFile());
    });
}

void ServicesPage::AddRegistryRow(const vellicor::RegistryShare& Share) {
    std::string path, comment;
    // Keys are compared exactly, and a repeated key leaves its last value. A share with neither
    // key gets empty texts; its registry source keeps the model from asking the document for them.
    for (const auto& [key, value] : Share.Values) {
        if (key == "path") path = value;
        if (key == "comment") comment = value;
    }
    serviceRows->Append(
        {Share.Name, ImageIndexOf(Share.Name), ServiceListModel::RegistrySource(), Shown(path), Shown(comment)});
}

void ServicesPage::ClearServiceList() {
    // Does nothing before Build has made the model.
    if (serviceRows) serviceRows->Reset({});
}

void ServicesPage::AddServiceItem(const std::string& Name, const std::string& Path, const std::string& Comment) {
    // The empty third field is the source, which marks the row as a section of the document's own.
    serviceRows->Append({Name, ImageIndexOf(Name), {}, Shown(Path), Shown(Comment)});
}

void ServicesPage::SetServiceImage(const std::string& Name, const QModelIndex& Item) {
    // A row number means something in its own model alone, so an index from elsewhere is ignored.
    if (Item.isValid() && Item.model() == serviceRows) serviceRows->SetImage(Item.row(), ImageIndexOf(Name));
}

void ServicesPage::SetServiceIcons(const QList<QIcon>& small, const QList<QIcon>& large) {
    smallIcons_ = small;
    largeIcons_ = large;
    // The composed icons are dropped, so the next request builds them from the new pictures. The
    // views are not told to repaint here.
    ServiceIcons.clear();
    RegistryIcons.clear();
}

// ImageIndex must not be negative: it is checked against the upper end of the lists alone. Past
// that end the key part is 0 and that size is left out of the icon.
QIcon ServicesPage::ServiceIcon(int ImageIndex, bool Registry) {
    // One icon per picture, shared by every row that shows it (QIcon is shared on copy): a list of
    // many services renders each picture twice, not twice per service.
    const qint64 small = ImageIndex < smallIcons_.size() ? smallIcons_[ImageIndex].cacheKey() : 0;
    const qint64 large = ImageIndex < largeIcons_.size() ? largeIcons_[ImageIndex].cacheKey() : 0;
    // Plain and marked icons have the same key for the same picture, so they need separate tables.
    QHash<QPair<qint64, qint64>, QIcon>& icons = Registry ? RegistryIcons : ServiceIcons;
    // The key is the pictures' identity and not the index, so two indexes that show the same pair
    // of icons share one entry.
    auto icon = icons.find({small, large});
    if (icon == icons.end()) {
        // A registry share shows the picture of its kind with the registry's mark on it.
        const auto add = [Registry](QIcon& to, const QIcon& from, int size) {
            const QPixmap picture = from.pixmap(size, size);
            to.addPixmap(Registry ? QPixmap::fromImage(vellicor::MarkedAsRegistry(picture.toImage())) : picture);
        };
        // Both sizes go into one icon, and the view picks by its icon size: 32 for the big
        // symbols, 16 for the other styles.
        QIcon both;
        if (ImageIndex < smallIcons_.size()) add(both, smallIcons_[ImageIndex], 16);
        if (ImageIndex < largeIcons_.size()) add(both, largeIcons_[ImageIndex], 32);
        icon = icons.insert({small, large}, both);
    }
    return *icon;
}

void ServicesPage::SetServiceCaption(const QModelIndex& Item, const std::string& Name) {
    // Changes the list alone; telling the document is the caller's part, as in the caption
    // editor's commit.
    if (Item.isValid() && Item.model() == serviceRows) serviceRows->SetName(Item.row(), Name);
}

std::string ServicesPage::ServiceName(const QModelIndex& Item) {
    // Any cell of the row will do, as column 0 holds the name. An invalid index yields an empty
    // string.
    return Item.siblingAtColumn(0).data(ServiceNameRole).toByteArray().toStdString();
}

std::string ServicesPage::CurrentSectionName() const {
    const QModelIndex item = SelectedServiceItem();
    // No selection gives an empty name, so callers must test for that before they look a section
    // up.
    return item.isValid() ? ServiceName(item) : std::string();
}

bool ServicesPage::SelectSection(const std::string& Name) {
    for (int row = 0; row < serviceRows->rowCount(); ++row) {
        // Registry shares count here, unlike in RowOf. Where a section and a share have the same
        // name, the first in the list is selected.
        if (NormalSection(serviceRows->At(row).name) != NormalSection(Name)) continue;
        const QModelIndex item = serviceRows->index(row, 0);
        // The stack holds the two item views and nothing else, which makes the cast valid.
        auto* view = static_cast<QAbstractItemView*>(serviceViews->currentWidget());
        view->setCurrentIndex(item);
        view->scrollTo(item);
        view->setFocus();
        return true;
    }
    return false;
}

QModelIndex ServicesPage::SelectedServiceItem() const {
    if (!serviceIconView) return {};
    const QModelIndexList selected = serviceIconView->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return {};
    // The details view selects whole rows, so one selected section may yield four indexes, one per
    // column; any of them leads to the caption cell.
    return selected.first().siblingAtColumn(0);
}

std::array<QToolButton*, 4> ServicesPage::ViewStyleButtons() const {
    // The position is the style's number: 0 big symbols, 1 small symbols, 2 list, 3 details.
    return {bigIconsButton, smallIconsButton, listButton, detailsButton};
}

void ServicesPage::ArrangeServiceList(int style) {
    // Any other number leaves the current style as it is.
    if (style < 0 || style > 3) return;
    viewStyle = style;
    ViewStyleButtons()[static_cast<std::size_t>(style)]->setChecked(true);
    if (style == 3) {
        serviceViews->setCurrentWidget(serviceDetailsView);
        // Called after the switch, because the fit returns early while the details view is not the
        // current one.
        FitDetailsColumns();
        return;
    }
    // Large icons wrap left to right under their captions; small icons run left to right in rows;
    // the list runs top to bottom in columns.
    serviceIconView->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
    serviceIconView->setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
    serviceIconView->setFlow(style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    serviceIconView->setWrapping(true);
    serviceIconView->setResizeMode(QListView::Adjust);
    serviceIconView->setMovement(QListView::Static);
    serviceIconView->setWordWrap(style == 0);
    // An empty QSize switches the grid off, and the items are then placed by their own size hints
    // with a spacing of 2.
    serviceIconView->setGridSize(style == 0 ? QSize(96, 64) : QSize());
    serviceIconView->setSpacing(style == 0 ? 0 : 2);
    serviceViews->setCurrentWidget(serviceIconView);
}

void ServicesPage::FitDetailsColumns() {
    // Cleared before the early return: if the flag stayed set while the view is hidden, no later
    // change could queue a fit.
    fitQueued_ = false;
    if (!serviceDetailsView || serviceViews->currentWidget() != serviceDetailsView) return;  // fitted when shown
    QHeaderView* header = serviceDetailsView->header();
    auto* captions = static_cast<CaptionDelegate*>(serviceDetailsView->itemDelegate());
    // The delegate's measurer is used, so its known widths carry over from one fit to the next
    // while the font stays.
    CaptionWidths& widths = captions->WidthsIn(serviceDetailsView->font());
    const Document::ReadPass pass;  // the widest path and comment ask the document of every row
    for (int column = 0; column < ServiceListModel::ColumnCount; ++column) {
        // The heading's width is the least a column gets, and all it gets in an empty list. A
        // heading of 60 with a widest cell of 140 and a shortfall of 5 gives max(60, 145), which
        // is 145.
        int width = header->sectionSizeHint(column);
        if (const int widest = serviceRows->WidestRow(column, widths); widest >= 0) {
            const QModelIndex sample = serviceRows->index(widest, column);
            width = std::max(width, serviceDetailsView->sizeHintForIndex(sample).width() +
                                        widths.Shortfall(sample.data().toString()));
        }
        header->resizeSection(column, width);
    }
}

bool ServicesPage::ServiceListKey(int Key) {
    // Repeats the filter's check, so the rule holds for a caller that does not come through
    // ListKeys.
    if (EditingCaption()) return false;
    QAction* command = nullptr;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: command = commands_.modify; break;
    case Qt::Key_Insert: command = commands_.newService; break;
    case Qt::Key_Delete: command = commands_.remove; break;
    case Qt::Key_F2: command = commands_.rename; break;
    case Qt::Key_F5: command = commands_.refill; break;
    default: return false;
    }
    // A disabled action ignores trigger(), yet the key still counts as handled and does not reach
    // the view.
    command->trigger();
    return true;
}

bool ServicesPage::EditingCaption() const {
    for (const QAbstractItemView* view : {static_cast<const QAbstractItemView*>(serviceIconView),
                                          static_cast<const QAbstractItemView*>(serviceDetailsView)})
        if (view && static_cast<const CaptionDelegate*>(view->itemDelegate())->Editing()) return true;
    return false;
}

void ServicesPage::DetachCaptionEditors() {
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(serviceIconView),
                                    static_cast<QAbstractItemView*>(serviceDetailsView)})
        if (view) static_cast<CaptionDelegate*>(view->itemDelegate())->Detach();
}

// Opens the editor in the view on show, since the selection is shared but an editor belongs to one
// view. The typed text comes back through CaptionDelegate::setModelData. A row whose flags lack
// ItemIsEditable, such as a registry share, opens none.
void ServicesPage::EditSelectedCaption() {
    const QModelIndex item = SelectedServiceItem();
    if (!item.isValid()) return;
    auto* view = static_cast<QAbstractItemView*>(serviceViews->currentWidget());
    view->setCurrentIndex(item);
    view->edit(item);
}
