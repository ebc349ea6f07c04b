// The services page of the main window: the list of sections and the commands on them.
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
#include <memory>

#include "CaptionWidths.h"
#include "ErrorBox.h"
#include "IniFiles.h"
#include "MessageBox.h"
#include "Model.h"
#include "ProfileFile.h"
#include "Sdimain.h"
#include "SdimainServicesNames.h"
#include "SectionEditorDialog.h"
#include "ServiceListModel.h"
#include "TextHelpers.h"
#include "WorkingCopy.h"

using namespace vellicor;

// ServiceName reads the model's data by the form's role number, so the two sets of constants must
// agree; a difference stops the build here.
static_assert(TSDIAppForm::ServiceNameRole == ServiceListModel::ServiceNameRole);
static_assert(TSDIAppForm::ImageIndexRole == ServiceListModel::ImageIndexRole);

namespace {

// Names, paths and comments are held as bytes in the local 8-bit encoding and decoded for display.
// Bytes that cannot be decoded would not convert back to what they were, so a row carries the raw
// name beside its caption.
QString Shown(const std::string& bytes) { return QString::fromLocal8Bit(bytes); }

// The in-place caption edit: Qt writes the typed text back through setModelData, which hands it to
// ListView1Edited; Escape closes the editor without calling it.
class CaptionDelegate : public QStyledItemDelegate {
public:
    // One delegate per view: the views send an editor's commit to their own delegate only.
    CaptionDelegate(TSDIAppForm* form, QObject* view) : QStyledItemDelegate(view), form_(form) {}

    // createEditor and destroyEditor keep the count, so this holds from the opening of an editor
    // until the view gives it up.
    bool Editing() const { return editors_ > 0; }
    // Every caption gets the size of the widest one: the icon view then lays out many rows with
    // one size hint instead of one text layout per row.
    void SetUniformSizes(bool Uniform) { uniform_ = Uniform; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* rows = qobject_cast<const ServiceListModel*>(index.model());
        if (!uniform_ || !rows) return QStyledItemDelegate::sizeHint(option, index);
        // The quick widths pick the widest row, that row alone is laid out, and Shortfall is
        // added. If the widest caption sums to 103 but is laid out in 100, the hint grows by 3, so
        // a caption that sums to 102 and really needs 102 still fits.
        CaptionWidths& widths = WidthsIn(option.font);
        const int widest = rows->WidestRow(ServiceListModel::NameColumn, widths);
        if (widest < 0) return QStyledItemDelegate::sizeHint(option, index);
        const QModelIndex sample = rows->index(widest, ServiceListModel::NameColumn);
        return QStyledItemDelegate::sizeHint(option, sample) + QSize(widths.Shortfall(sample.data().toString()), 0);
    }
    // The widths of texts in Font, kept while the font stays.
    CaptionWidths& WidthsIn(const QFont& Font) const {
        // A new font drops the cached advances together with the old object. A reference returned
        // earlier is then dangling, so use it at once and do not keep it.
        if (!widths_ || widths_->Font() != Font) widths_ = std::make_unique<CaptionWidths>(Font);
        return *widths_;
    }
    // The window is going away: an editor still open then commits nothing.
    void Detach() { form_ = nullptr; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        ++editors_;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        --editors_;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // A question asked below takes the focus from the editor, which commits once more.
        if (committing_ || !form_) return;
        auto* line = qobject_cast<QLineEdit*>(editor);
        const QModelIndex caption = index.siblingAtColumn(ServiceListModel::NameColumn);
        if (!line || !caption.isValid() || caption.model() != model) return;
        const QString typed = line->text();
        if (typed == caption.data().toString()) return;  // unchanged: the name keeps its bytes
        committing_ = true;
        // The rename may remove other rows (an overwritten section): the item is followed by a
        // persistent index.
        const QPersistentModelIndex where(caption);
        std::string name = typed.toLocal8Bit().toStdString();
        bool done = false;  // after an error the caption stays as it was
        RunCommand([&] {
            // An exception out of this call skips the next line, so done stays false and the
            // caption is left alone below.
            form_->ListView1Edited(where, name);
            done = true;
        });
        // A persistent index turns invalid when its row is removed or the model is reset; there is
        // then no caption left to change.
        if (done && where.isValid()) form_->SetServiceCaption(where, name);
        committing_ = false;
        // A question box took the focus from the editor, which has closed meanwhile: the list takes
        // it back, so its keys work again without a click.
        if (auto* view = qobject_cast<QWidget*>(parent()))
            QTimer::singleShot(0, view, [this, view] {
                if (Editing()) return;  // the user opened the next editor meanwhile
                // The focus is taken back only if no widget has it or it is still inside the list.
                // If the user has moved on to another control, it stays there.
                QWidget* focus = QApplication::focusWidget();
                if (!focus || view->isAncestorOf(focus)) view->setFocus();
            });
    }

private:
    TSDIAppForm* form_;
    // The Qt functions that create, commit and destroy editors are const, so the state they change
    // has to be mutable.
    mutable int editors_ = 0;
    mutable bool committing_ = false;
    bool uniform_ = false;
    mutable std::unique_ptr<CaptionWidths> widths_;
};

// The keys of the list reach the window while no caption editor is open.
class ListKeys : public QObject {
public:
    explicit ListKeys(TSDIAppForm* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key that ListView1KeyUp handles is swallowed here, before the view can act on it too;
        // others, such as the arrow keys, go on to the view. During a caption edit, Enter and
        // Delete belong to the editor.
        if (event->type() == QEvent::KeyPress && !form_->EditingCaption())
            if (form_->ListView1KeyUp(static_cast<QKeyEvent*>(event)->key())) return true;
        return QObject::eventFilter(watched, event);
    }

private:
    TSDIAppForm* form_;
};

QToolButton* MakeViewButton(QWidget* parent, const char* name, int tag, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // ArrangeViewListClick subtracts 100 from this to get the view style: 100 becomes 0, the big
    // icons, and 103 becomes 3, the details.
    button->setProperty("Tag", tag);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setFixedSize(25, 25);
    button->setIconSize(QSize(16, 16));
    return button;
}

QAction* MakeMenuAction(QMenu* menu, const char* name, const QString& caption, const QString& hint) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    // This tip does not reach the status line by itself; the hovered connection in
    // BuildServicesPage passes it to ShowHint.
    action->setStatusTip(hint);
    return action;
}

} // namespace

// Creates the page from the outside in: the frame and view buttons, the model, the two views on it
// in a stack, then the menu and the layout. The order matters where a later step uses an earlier
// object: the views need the model, and the closing ArrangeViewListClick needs both views and the
// stack.
void TSDIAppForm::BuildServicesPage(QWidget* page) {
    GroupBox4 = new QGroupBox(QStringLiteral("Pathlist"), page);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto* pageLayout = qobject_cast<QVBoxLayout*>(page->layout());
    if (!pageLayout) pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(GroupBox4, 1);

    Panel1 = new QFrame(GroupBox4);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    BtnBigIcon = MakeViewButton(Panel2, "BtnBigIcon", 100, QStringLiteral("Big Symbols"));
    BtnSmallIcon = MakeViewButton(Panel2, "BtnSmallIcon", 101, QStringLiteral("Small Symbols"));
    BtnList = MakeViewButton(Panel2, "BtnList", 102, QStringLiteral("List"));
    BtnDetail = MakeViewButton(Panel2, "BtnDetail", 103, QStringLiteral("Details"));
    ViewButtons = new QButtonGroup(this);
    ViewButtons->setExclusive(true);
    auto* buttons = new QHBoxLayout(Panel2);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(1);
    for (QToolButton* button : {BtnBigIcon, BtnSmallIcon, BtnList, BtnDetail}) {
        ViewButtons->addButton(button);
        buttons->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, button] { ArrangeViewListClick(button); });
    }
    BtnBigIcon->setChecked(true);
    auto* strip = new QHBoxLayout(Panel1);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addStretch();
    strip->addWidget(Panel2);

    ListItems = new ServiceListModel(this);
    ListItems->setObjectName(QStringLiteral("ListItems"));
    // The model asks back for an icon by image number, so the image lists and the icon cache stay
    // with the form.
    ListItems->SetIconSource([this](int image) { return ServiceIcon(image); });

    ListView1 = new QStackedWidget(GroupBox4);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1Icons = new QListView(ListView1);
    ListView1Icons->setObjectName(QStringLiteral("ListView1Icons"));
    ListView1Icons->setModel(ListItems);
    ListView1Details = new QTreeView(ListView1);
    ListView1Details->setObjectName(QStringLiteral("ListView1Details"));
    ListView1Details->setModel(ListItems);
    // Both views share one selection, so the selected service survives a change of view and
    // SelectedServiceItem need only ask the icon view. This has to follow both setModel calls,
    // because setModel gives a view a new selection model of its own.
    ListView1Details->setSelectionModel(ListView1Icons->selectionModel());
    ListView1Details->setRootIsDecorated(false);
    ListView1Details->setItemsExpandable(false);
    ListView1Details->setUniformRowHeights(true);
    ListView1Details->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1Details->setIconSize(QSize(16, 16));
    ListView1Details->header()->setStretchLastSection(false);
    // The columns are fitted to their widest texts by FitDetailsColumns: the header's own fitting
    // measures every row on each change.
    ListView1Details->header()->setSectionResizeMode(QHeaderView::Fixed);
    ListView1Details->header()->setSectionsClickable(false);
    ListView1Icons->setUniformItemSizes(true);
    ListView1->addWidget(ListView1Icons);
    ListView1->addWidget(ListView1Details);
    // The rows changed: the details columns follow once the change is done.
    auto fit = [this] {
        // Joins many changes into one fit: the first sets the flag and queues the call, and the
        // rest return here until FitDetailsColumns clears it. Ten rows added in one go cost one
        // fit, not ten.
        if (fitQueued_) return;
        fitQueued_ = true;
        QTimer::singleShot(0, this, [this] { FitDetailsColumns(); });
    };
    connect(ListItems, &QAbstractItemModel::modelReset, this, fit);
    connect(ListItems, &QAbstractItemModel::rowsInserted, this, fit);
    connect(ListItems, &QAbstractItemModel::rowsRemoved, this, fit);
    connect(ListItems, &QAbstractItemModel::dataChanged, this, fit);

    auto* keys = new ListKeys(this);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ListView1Icons),
                                    static_cast<QAbstractItemView*>(ListView1Details)}) {
        // FitDetailsColumns, EditingCaption and DetachCaptionEditors cast the views' delegates to
        // CaptionDelegate without a check, so neither view may be given a delegate of another
        // kind.
        auto* captions = new CaptionDelegate(this, view);
        // Uniform sizes are for the icon view alone. In the details view they would give the size
        // of the widest name to cells of the other columns too, and FitDetailsColumns relies on
        // the hint of the very cell it asks about.
        captions->SetUniformSizes(view == ListView1Icons);
        view->setItemDelegate(captions);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        // A click on the item that is already selected opens its caption editor. F2 is not among
        // the triggers because ListView1KeyUp handles it.
        view->setEditTriggers(QAbstractItemView::SelectedClicked);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->installEventFilter(keys);
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { ListView1DblClick(); });
        // An item view reports this position in its viewport's coordinates, so it is mapped from
        // the viewport and not from the view.
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { PopupMenu1->popup(view->viewport()->mapToGlobal(at)); });
    }

    // The context menu handlers above read PopupMenu1 when they run, not when they are connected,
    // so it can be created after them.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    New1 = MakeMenuAction(PopupMenu1, "New1", QStringLiteral("&New"), QStringLiteral("Adds a new entry to the list"));
    Modify1 = MakeMenuAction(PopupMenu1, "Modify1", QStringLiteral("&Modify"),
                             QStringLiteral("Modifies the current selected entry"));
    Delete1 = MakeMenuAction(PopupMenu1, "Delete1", QStringLiteral("&Delete"),
                             QStringLiteral("Removes the current selected entry"));
    Duplicate1 = MakeMenuAction(PopupMenu1, "Duplicate1", QStringLiteral("D&uplicate"),
                                QStringLiteral("Duplicates the current selected service"));
    connect(New1, &QAction::triggered, this, [this] { New1Click(); });
    connect(Modify1, &QAction::triggered, this, [this] { ListView1DblClick(); });
    connect(Delete1, &QAction::triggered, this, [this] { Delete1Click(); });
    connect(Duplicate1, &QAction::triggered, this, [this] { Duplicate1Click(); });
    // A pop-up menu is a window of its own, so its status tips stop there; they are passed on by hand.
    connect(PopupMenu1, &QMenu::hovered, this, [this](QAction* action) { ShowHint(action->statusTip()); });
    connect(PopupMenu1, &QMenu::aboutToHide, this, [this] { ShowHint(QString()); });

    auto* layout = new QVBoxLayout(GroupBox4);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(2);
    layout->addWidget(Panel1);
    layout->addWidget(ListView1, 1);
    ArrangeViewListClick(BtnBigIcon);
}

// ---- the list ----

void TSDIAppForm::FillServiceList() {
    if (!DocumentPresent) return;
    RunCommand([this] {
        ProfileFile(document_.WorkFile()).UpdateFile();
        std::vector<vellicor::ServiceSummary> summaries = document_.ServiceSummaries();
        std::vector<ServiceListModel::Row> rows;
        rows.reserve(summaries.size());
        for (vellicor::ServiceSummary& service : summaries) {
            // Image and caption are taken before the name is moved into the row; after the move
            // service.Name no longer has a dependable value.
            const int image = ImageIndexOf(service.Name);
            QString caption = Shown(service.Name);
            rows.push_back({std::move(service.Name), std::move(caption), Shown(service.Path), Shown(service.Comment), image,
                            Shown(service.Source)});
        }
        // The rows are collected first and handed over together, so an exception on the way here
        // leaves the old list in place.
        ListItems->Reset(std::move(rows));
    });
}

void TSDIAppForm::ClearServiceList() {
    // The model exists once BuildServicesPage has run; a call before that does nothing.
    if (ListItems) ListItems->Reset({});
}

void TSDIAppForm::AddServiceItem(const std::string& Name, const std::string& Path, const std::string& Comment) {
    // The row's last field, the source, is not given here and stays at its default until
    // FillServiceList reads the list again.
    ListItems->Append({Name, Shown(Name), Shown(Path), Shown(Comment), ImageIndexOf(Name)});
}

void TSDIAppForm::SetServiceImage(const std::string& Name, const QModelIndex& Item) {
    // Only the row number is passed on, so an index of another model would change an unrelated
    // row; the check keeps it out.
    if (Item.isValid() && Item.model() == ListItems) ListItems->SetImage(Item.row(), ImageIndexOf(Name));
}

QIcon TSDIAppForm::ServiceIcon(int ImageIndex) {
    // One icon per picture, shared by every row that shows it (QIcon is shared on copy): a list of
    // many services renders each picture twice, not twice per service.
    const qint64 small = ImageIndex < ImageList1.size() ? ImageList1[ImageIndex].cacheKey() : 0;
    // 0 stands for a missing picture. The cache goes by the pictures' own keys and not by
    // ImageIndex, so after a change of the image lists new icons are made instead of old ones
    // being returned.
    const qint64 large = ImageIndex < ImageList2.size() ? ImageList2[ImageIndex].cacheKey() : 0;
    auto icon = ServiceIcons.find({small, large});
    if (icon == ServiceIcons.end()) {
        QIcon both;
        if (ImageIndex < ImageList1.size()) both.addPixmap(ImageList1[ImageIndex].pixmap(16, 16));
        if (ImageIndex < ImageList2.size()) both.addPixmap(ImageList2[ImageIndex].pixmap(32, 32));
        icon = ServiceIcons.insert({small, large}, both);
    }
    return *icon;
}

void TSDIAppForm::SetServiceCaption(const QModelIndex& Item, const std::string& Name) {
    if (Item.isValid() && Item.model() == ListItems) ListItems->SetName(Item.row(), Name);
}

std::string TSDIAppForm::ServiceName(const QModelIndex& Item) {
    // Any cell of the row will do, as the lookup moves to column 0. It returns the name's raw
    // bytes, not the caption shown; an invalid index gives an empty name.
    return Item.siblingAtColumn(0).data(ServiceNameRole).toByteArray().toStdString();
}

QModelIndex TSDIAppForm::SelectedServiceItem() const {
    if (!ListView1Icons) return {};
    // The details view selects whole rows, so this can hold several cells of one row; whichever
    // comes first leads to the same item in column 0.
    const QModelIndexList selected = ListView1Icons->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return {};
    return selected.first().siblingAtColumn(0);
}

void TSDIAppForm::ArrangeViewListClick(QObject* Sender) {
    // Tags 100 to 103 become styles 0 to 3. No sender gives -1, and a sender without a Tag reads
    // as 0 and gives -100; both are turned away below.
    const int style = Sender ? Sender->property("Tag").toInt() - 100 : -1;
    if (style < 0 || style > 3) return;
    ViewStyle = style;
    if (auto* button = qobject_cast<QToolButton*>(Sender)) button->setChecked(true);
    if (style == 3) {
        // The switch comes before the fit, because FitDetailsColumns does nothing while the
        // details view is not the current one. Changes made while it was hidden are caught up
        // here.
        ListView1->setCurrentWidget(ListView1Details);
        FitDetailsColumns();
        return;
    }
    // Large icons wrap left to right under their captions; small icons run left to right in rows;
    // the list runs top to bottom in columns.
    ListView1Icons->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
    // setViewMode brings defaults of its own for properties such as flow, wrapping and movement,
    // so they are set explicitly after it for the three icon styles.
    ListView1Icons->setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
    ListView1Icons->setFlow(style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    ListView1Icons->setWrapping(true);
    ListView1Icons->setResizeMode(QListView::Adjust);
    ListView1Icons->setMovement(QListView::Static);
    ListView1Icons->setWordWrap(style == 0);
    // An empty size turns the grid off. Small icons and the list are then placed by the delegate's
    // uniform size hint and the spacing of 2, while big icons sit in cells of 96 by 64.
    ListView1Icons->setGridSize(style == 0 ? QSize(96, 64) : QSize());
    ListView1Icons->setSpacing(style == 0 ? 0 : 2);
    ListView1->setCurrentWidget(ListView1Icons);
}

void TSDIAppForm::FitDetailsColumns() {
    // Cleared before the early return: a change made while the icons are shown would otherwise
    // leave the flag set, and no later change would queue a fit.
    fitQueued_ = false;
    if (!ListView1Details || ListView1->currentWidget() != ListView1Details) return;  // fitted when shown
    QHeaderView* header = ListView1Details->header();
    auto* captions = static_cast<CaptionDelegate*>(ListView1Details->itemDelegate());
    CaptionWidths& widths = captions->WidthsIn(ListView1Details->font());
    for (int column = 0; column < ServiceListModel::ColumnCount; ++column) {
        // The title's own width is the lower limit, so a column of short or no texts still shows
        // its heading.
        int width = header->sectionSizeHint(column);
        if (const int widest = ListItems->WidestRow(column, widths); widest >= 0) {
            const QModelIndex sample = ListItems->index(widest, column);
            // With a hint of 110 for the widest text and a shortfall of 3 the column gets 113,
            // unless its title needs more.
            width = std::max(width, ListView1Details->sizeHintForIndex(sample).width() +
                                        widths.Shortfall(sample.data().toString()));
        }
        header->resizeSection(column, width);
    }
}

// The result tells ListKeys whether to swallow the key. It is true for a command key even when the
// command finds nothing to do, as F2 without a selection.
bool TSDIAppForm::ListView1KeyUp(int Key) {
    if (EditingCaption()) return false;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: ListView1DblClick(); return true;
    case Qt::Key_Insert: New1Click(); return true;
    case Qt::Key_Delete: Delete1Click(); return true;
    case Qt::Key_F2: EditSelectedCaption(); return true;
    case Qt::Key_F5: FillServiceList(); return true;
    default: return false;
    }
}

// Each view's delegate counts its own editors, so both are asked. Before the page is built the
// views are null and the answer is false.
bool TSDIAppForm::EditingCaption() const {
    for (const QAbstractItemView* view : {static_cast<const QAbstractItemView*>(ListView1Icons),
                                          static_cast<const QAbstractItemView*>(ListView1Details)})
        if (view && static_cast<const CaptionDelegate*>(view->itemDelegate())->Editing()) return true;
    return false;
}

// Has to run while the views still exist and before the form loses what a rename needs; from then
// on setModelData returns at its first check.
void TSDIAppForm::DetachCaptionEditors() {
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ListView1Icons),
                                    static_cast<QAbstractItemView*>(ListView1Details)})
        if (view) static_cast<CaptionDelegate*>(view->itemDelegate())->Detach();
}

void TSDIAppForm::EditSelectedCaption() {
    const QModelIndex item = SelectedServiceItem();
    if (!item.isValid()) return;
    auto* view = static_cast<QAbstractItemView*>(ListView1->currentWidget());
    // The shown view must be the one to edit, as an editor opens inside its own view. The item is
    // in column 0, the caption in both views, and edit opens it whatever the edit triggers are.
    view->setCurrentIndex(item);
    view->edit(item);
}
