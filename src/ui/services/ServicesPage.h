#pragma once
// The services page: the "Pathlist" box with the list of the document's sections in four styles
// (big icons, small icons, list, details) and the commands on whole sections. The window owns the
// commands' QActions and triggers the page's slots; the list's keys and pop-up menu trigger those
// actions, so menus, keys and the pop-up run the same command. The commands change the document
// through DocumentEvents, and the list's rows follow its signals alone: a row exists exactly when
// its section does.
#include <QHash>
#include <QIcon>
#include <QList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "RegistryChanges.h"

class QAction;
class QButtonGroup;
class QFrame;
class QGroupBox;
class QListView;
class QMenu;
class QModelIndex;
class QPersistentModelIndex;
class QStackedWidget;
class QToolButton;
class QTreeView;
class RegistryBar;
class RegistryRights;
class DocumentEvents;
class EditHistory;
class ServiceListModel;

namespace vellicor {
class Document;
class RegistryDocument;
struct RegistryWriteResult;
}

class ServicesPage : public QWidget {
    Q_OBJECT
public:
    // The window's actions of the list's commands: the pop-up menu shows the first four, the keys
    // trigger all of them.
    struct Commands {
        QAction* newService = nullptr;
        QAction* modify = nullptr;
        QAction* remove = nullptr;
        QAction* duplicate = nullptr;
        QAction* rename = nullptr;  // F2: the caption edited in place
        QAction* refill = nullptr;  // F5: the list read again from the file
        QAction* accessMatrix = nullptr;  // "Who can use what", in the pop-up menu
        QAction* moveToRegistry = nullptr;  // in the pop-up menu too
        QAction* copyToFile = nullptr;
    };
    // HasDocument tells whether the window holds a document the commands may change.
    ServicesPage(DocumentEvents& events, EditHistory& history, std::function<bool()> hasDocument,
                 const Commands& commands, QWidget* parent = nullptr);
    ~ServicesPage() override;

    ServiceListModel* Rows() const { return serviceRows; }
    // The section name of the selected item, empty when none is selected.
    std::string CurrentSectionName() const;
    // Selects the item of the section Name and shows it; false when the list has none.
    bool SelectSection(const std::string& Name);

    // The pictures of the list's items, by image index: 16 x 16 (small) and 32 x 32 (large).
    void SetServiceIcons(const QList<QIcon>& small, const QList<QIcon>& large);

    void ClearServiceList();
    void AddServiceItem(const std::string& Name, const std::string& Path, const std::string& Comment);
    void SetServiceImage(const std::string& Name, const QModelIndex& Item);
    // Shows the list in style (viewStyle's values), the style's button pressed.
    void ArrangeServiceList(int style);
    // The view-style buttons in the order of the styles.
    std::array<QToolButton*, 4> ViewStyleButtons() const;
    // The details view's columns fit their widest texts; the list's rows are measured once per change.
    void FitDetailsColumns();
    // The keys of the list (Enter, Insert, Delete, F2, F5); true when Key is one of them. Nothing
    // happens while a caption is being edited in place.
    bool ServiceListKey(int Key);
    // The end of an in-place caption edit; S is the typed name and becomes the caption on return.
    void CaptionEdited(const QModelIndex& Item, std::string& S);
    bool RenameService(const QModelIndex& Item, bool& Existed, std::string& NewName);
    void CopyService(const std::string& Source, const std::string& Proposed);

    // The caption cell of the selected item, or an invalid index. An item of the list is the index
    // of its caption cell (column 0); hold it as a QPersistentModelIndex across a change of the rows.
    QModelIndex SelectedServiceItem() const;
    // The section name behind an item, as bytes (the caption shows it decoded).
    static std::string ServiceName(const QModelIndex& Item);
    void SetServiceCaption(const QModelIndex& Item, const std::string& Name);
    // Data roles of the caption cell: the section name's bytes and the image index.
    static constexpr int ServiceNameRole = 0x0100 + 1;
    static constexpr int ImageIndexRole = 0x0100 + 2;
    bool EditingCaption() const;  // an in-place caption edit is open
    void DetachCaptionEditors();  // on close: an open caption edit commits nothing
    int viewStyle = 0;  // 0 big icons, 1 small icons, 2 list, 3 details

public slots:
    void NewService();
    void ModifyService();
    void DeleteService();
    void DuplicateService();
    // F2: starts the in-place edit of the selected item's caption.
    void EditSelectedCaption();
    // The list read again from the document.
    void FillServiceList();
    void AddRegistryRow(const vellicor::RegistryShare& Share);  // a share of Samba's registry, greyed
    // The selected share of the file into Samba's registry, and one of the registry into the file: each
    // shown first in the review dialog with both sides, and made only when the user accepts it.
    void MoveToRegistry();
    void CopyToFile();

signals:
    // The status bar's text for the pop-up menu's item under the mouse (empty when it closes).
    void hintChanged(const QString& hint);

private:
    void Build();
    void FollowDocument();  // the rows follow the document's signals
    // The list's side of the document's signals.
    void SectionAdded(const std::string& Name);
    void SectionRemoved(const std::string& Name);
    void SectionRenamed(const std::string& Old, const std::string& New);
    void SectionChanged(const std::string& Name);
    QIcon ServiceIcon(int ImageIndex, bool Registry);
    // Throws Error naming Command when Item is a share of Samba's registry, which the file's commands
    // do not change.
    void RefuseRegistryRow(const QModelIndex& Item, const char* Command) const;
    // The registry of Configuration opened as a document, beside the window, with the rights it needs.
    std::unique_ptr<vellicor::RegistryDocument> ReadRegistry(const std::string& Configuration);
    // Modify on a share of Samba's registry: the section editor on it, OK writes the registry.
    void ModifyRegistryShare(const QPersistentModelIndex& Item);
    // Writes the registry's edits (Listing, made from its Opened(), in place of its document's),
    // asking whether to go on past a check that fails; What names the change in that question. After a
    // write the list reads the registry again.
    vellicor::RegistryWriteResult WriteRegistryAsked(vellicor::RegistryDocument& Registry, const QString& What,
                                                     const std::optional<std::string>& Listing = std::nullopt);
    // The review of a move or copy, the file's and the registry's text before and after it; true when
    // the user accepts it.
    bool ReviewMove(const QString& Caption, const QString& Question, const std::string& FileBefore,
                    const std::string& FileAfter, const std::string& RegistryBefore, const std::string& RegistryAfter,
                    const QString& Accept);

    DocumentEvents& events_;
    vellicor::Document& document_;
    EditHistory& history_;
    std::function<bool()> hasDocument_;
    Commands commands_;
    QList<QIcon> smallIcons_;
    QList<QIcon> largeIcons_;
    QHash<QPair<qint64, qint64>, QIcon> ServiceIcons;  // the list's icon of each pair of pictures
    QHash<QPair<qint64, qint64>, QIcon> RegistryIcons;  // the same, with the registry's mark

    QGroupBox* pathListBox = nullptr;  // "Pathlist"
    // How net reaches the registry: as this user, or as the administrator once the user agreed.
    std::unique_ptr<RegistryRights> registryRights_;
    RegistryBar* registryBar = nullptr;  // above the list, for a file that brings in Samba's registry
    QFrame* viewButtonsRow = nullptr;
    QFrame* viewButtonsPanel = nullptr;
    QToolButton* bigIconsButton = nullptr;
    QToolButton* smallIconsButton = nullptr;
    QToolButton* listButton = nullptr;
    QToolButton* detailsButton = nullptr;
    QButtonGroup* viewStyleButtons = nullptr;
    QStackedWidget* serviceViews = nullptr;  // the icon view and the details view over one model
    ServiceListModel* serviceRows = nullptr;
    QListView* serviceIconView = nullptr;
    QTreeView* serviceDetailsView = nullptr;
    QMenu* serviceMenu = nullptr;
    bool fitQueued_ = false;  // FitDetailsColumns runs once after a burst of changes
};
