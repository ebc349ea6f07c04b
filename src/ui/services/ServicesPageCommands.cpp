// The commands on whole sections: New, Delete, Duplicate and rename.
#include <QPersistentModelIndex>

#include "Error.h"
#include "ErrorBox.h"
#include "EditHistory.h"
#include "MessageBox.h"
#include "Model.h"
#include "Document.h"
#include "DocumentEvents.h"
#include "ProfileDocument.h"
#include "ServicesPage.h"
#include "ServiceImages.h"
#include "ServiceListModel.h"
#include "ServiceNames.h"
#include "TextHelpers.h"

using namespace vellicor;

namespace {

// Every result other than Yes counts as a refusal, so callers can stop on false without telling
// the other answers apart.
bool AskYes(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons = MsgButtons::YesNo) {
    return MessageBox(caption, text, buttons, icon) == MsgResult::Yes;
}

} // namespace

// Returns quietly for a row of the file and throws for a registry row. Delete and Duplicate call
// it first inside their RunCommand lambda, before a question is asked or the document is touched.
void ServicesPage::RefuseRegistryRow(const QModelIndex& Item, const char* Command) const {
    if (!ServiceListModel::InRegistry(serviceRows->At(Item.row()))) return;
    throw Error("[" + ServiceName(Item) + "] is kept in Samba's registry, not in the file: " + Command +
                " works on the file's sections (run vellicor-conf on registry:" + document_.SourceFile() + ")");
}

void ServicesPage::NewService() {
    if (!hasDocument_()) return;
    RunCommand([this] {
        std::vector<std::string> captions;
        // The names come from the rows, not from the document, so shares listed from the registry
        // count as taken too.
        for (int row = 0; row < serviceRows->rowCount(); ++row) captions.push_back(serviceRows->At(row).name);
        const std::string name = NextNewServiceName(captions);
        // The row comes with the section: a create that fails leaves the list as it was.
        history_.Record(tr("New service [%1]").arg(QString::fromLocal8Bit(name)), [&] { events_.CreateService(name); });
    });
}

void ServicesPage::DeleteService() {
    // A persistent index keeps pointing at the same item if rows move while the questions below
    // are open, and turns invalid if its row goes.
    const QPersistentModelIndex item = SelectedServiceItem();
    if (!item.isValid() || !hasDocument_()) return;
    RunCommand([this, item] {
        RefuseRegistryRow(item, "Delete");
        // The name is copied out before the change, because the row behind the item goes together
        // with its section.
        const std::string name = ServiceName(item);
        const QString section = QString::fromLocal8Bit(name);
        bool erase = AskYes(QStringLiteral("Delete"), QStringLiteral("Are you sure ?\n[%1]").arg(section),
                            MsgIcon::Question);
        // A reserved name needs a second Yes, asked only after the first one, and here No is the
        // default button.
        if (erase && IsReservedName(name))
            erase = AskYes(QStringLiteral("!!!Caution!!!"),
                           QStringLiteral("You will erase a fundamental part of your Config-File. Are you sure ?"),
                           MsgIcon::Error, MsgButtons::YesNoDefaultNo);
        if (!erase) return;
        history_.Record(tr("Delete of [%1]").arg(section), [&] { events_.DeleteService(name); });
    });
}

void ServicesPage::DuplicateService() {
    const QModelIndex item = SelectedServiceItem();
    if (!item.isValid() || !hasDocument_()) return;
    const std::string name = ServiceName(item);
    // The lambda holds item and name by reference, so it has to run before this method returns.
    // The plain index is read only before the copy adds a row.
    RunCommand([&] {
        RefuseRegistryRow(item, "Duplicate");
        CopyService(name, "Copy of " + name);
    });
}

void ServicesPage::CopyService(const std::string& Source, const std::string& Proposed) {
    // The proposal is tested against the document's sections, so the name used may differ from it:
    // for "docs" the proposal is "Copy of docs".
    const std::string name = FreeCopyName(Proposed, [this](const std::string& n) { return document_.HasSection(n); });
    history_.Record(tr("Duplicate of [%1]").arg(QString::fromLocal8Bit(Source)),
                    [&] { events_.CopyService(Source, name); });
}

void ServicesPage::CaptionEdited(const QModelIndex& Item, std::string& S) {
    if (!Item.isValid()) return;
    const std::string caption = ServiceName(Item);
    if (SameText(S, caption)) return;  // a change of case only: the section keeps its name
    bool existed = false;
    // S goes in as the typed name and may come back rewritten: for the global section it returns
    // as the old caption.
    if (!RenameService(Item, existed, S)) {
        // After a refusal the old name goes back into S, since S becomes the caption on return.
        S = caption;
        return;
    }
    // The section behind the global name (a copy of it taken, or renamed onto it) gives the defaults.
    if (IsGlobalSection(S)) document_.ReloadDefaultService();
}

// True means the document was changed and NewName holds the caption to show. False means the
// document is untouched, and the caller restores the caption.
bool ServicesPage::RenameService(const QModelIndex& Item, bool& Existed, std::string& NewName) {
    const std::string caption = ServiceName(Item);
    if (IsGlobalSection(caption)) {
        // Set before the question, so the global row keeps its name whichever answer is given.
        NewName = caption;
        if (!AskYes(QStringLiteral("Warning"),
                    QStringLiteral("Global Service could not be renamed. Do  you want to copy the service"),
                    MsgIcon::Warning))
            return false;
        CopyService(caption, "Copy of " + caption);
        Existed = true;
        return true;
    }
    // Checked before the lookup and the overwrite question, so an unusable name never reaches
    // MoveService.
    if (!IsUsableServiceName(NewName)) {
        MessageBox(QStringLiteral("Sorry"),
                   QStringLiteral("A service name must not be empty and must not contain \"]\", a line break or a control character."),
                   MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    // Another spelling of the section's own name is no clash. Renaming "docs" to "music" while
    // [music] exists sets Existed, which brings up the question and then tells MoveService to
    // overwrite.
    Existed = document_.HasSection(NewName) && NormalSection(NewName) != NormalSection(caption);
    if (Existed && !AskYes(QStringLiteral("Warning"),
                           QStringLiteral("Section already exists. Do you want to overwrite it?"),
                           MsgIcon::Warning, MsgButtons::YesNoDefaultNo))
        return false;
    // Every line of the section moves: comments, keys without values and lines that are no keys. The
    // overwritten section's row goes with its section.
    history_.Record(tr("Rename of [%1]").arg(QString::fromLocal8Bit(caption)),
                    [&] { events_.MoveService(caption, NewName, Existed); });
    return true;
}
