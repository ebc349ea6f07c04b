// The commands on whole sections: New, Delete, Duplicate and rename.
#include <QStandardItemModel>

#include "ErrorBox.h"
#include "IniFiles.h"
#include "MessageBox.h"
#include "Model.h"
#include "ProfileFile.h"
#include "Sdimain.h"
#include "SdimainServicesNames.h"
#include "TextHelpers.h"

using namespace vellicor;

namespace {

// A box closed by another result than Yes counts as a no, so the commands go on only after an
// explicit yes.
bool AskYes(const QString& caption, const QString& text, MsgIcon icon) {
    return MessageBox(caption, text, MsgButtons::YesNo, icon) == MsgResult::Yes;
}

} // namespace

// The number comes from the captions in the list, not from the file's sections: with "NewService"
// and "NewService1" shown, the next one is "NewService2". The item starts without path and comment
// because the section is created empty.
void TSDIAppForm::New1Click() {
    if (!DocumentPresent) return;
    RunCommand([this] {
        std::vector<std::string> captions;
        for (int row = 0; row < ListItems->rowCount(); ++row) captions.push_back(ServiceName(ListItems->item(row, 0)));
        const std::string name = NextNewServiceName(captions);
        AddServiceItem(name, "", "");
        TIniFiles store(document_.WorkFile());
        store.CreateSection(name);
        document_.SetModified();
    });
}

// A reserved section needs two yes answers: the second answer replaces the first in erase, so a no
// at either question leaves both the section and its row in place.
void TSDIAppForm::Delete1Click() {
    QStandardItem* item = SelectedServiceItem();
    if (!item || !DocumentPresent) return;
    RunCommand([this, item] {
        // Copied before the row goes: removeRow deletes the item, and the name is still needed for
        // the check of the global section at the end.
        const std::string name = ServiceName(item);
        ProfileFile profile(document_.WorkFile());
        bool erase = AskYes(QStringLiteral("Delete"), QStringLiteral("Are you sure ?"), MsgIcon::Question);
        if (erase && IsReservedName(name))
            erase = AskYes(QStringLiteral("!!!Caution!!!"),
                           QStringLiteral("You will erase a fundamental part of your Config-File. Are you sure ?"),
                           MsgIcon::Error);
        if (erase) {
            profile.EraseSection(name);
            document_.SetModified();
            ListItems->removeRow(item->row());
        }
        // The profile is updated before the defaults are reloaded, so that the reload follows the
        // erase. Only the global section supplies defaults, hence the check on the name.
        profile.UpdateFile();
        if (erase && IsGlobalSection(name)) document_.ReloadDefaultService();
    });
}

void TSDIAppForm::Duplicate1Click() {
    QStandardItem* item = SelectedServiceItem();
    if (!item || !DocumentPresent) return;
    const std::string name = ServiceName(item);
    RunCommand([&] { CopyService(name, "Copy of " + name); });
}

// Adds a section and its list item without touching Source. For the global section lines stays
// empty, so the copy is an empty section and its item has no comment.
void TSDIAppForm::CopyService(const std::string& Source, const std::string& Proposed) {
    TIniFiles store(document_.WorkFile());
    // The copy never merges into an existing section: if "Copy of data" is taken, the name becomes
    // "Copy 2 of data".
    const std::string name = FreeCopyName(Proposed, document_.Sections());
    std::vector<std::string> lines;
    if (IsGlobalSection(Source)) {
        store.CreateSection(name);  // the global keys never become a service's keys
    } else {
        store.ReadSectionValues(Source, lines);
        store.MergeSection(name, lines);
    }
    document_.SetModified();
    AddServiceItem(name, document_.PathOf(name), LineValue(lines, "comment"));
}

// S goes in as the edited text and comes out as the text that holds: the old caption when the
// rename is refused, and also when the global section was copied instead.
void TSDIAppForm::ListView1Edited(QStandardItem* Item, std::string& S) {
    if (!Item) return;
    const std::string caption = ServiceName(Item);
    if (SameText(S, caption)) return;  // a change of case only: the section keeps its name
    bool existed = false;
    if (!RenameService(Item, existed, S)) {
        S = caption;
        return;
    }
    // The section now behind the global name holds the values every service starts from.
    if (IsGlobalSection(S)) document_.ReloadDefaultService();
}

// Returns false when nothing was changed and the old caption must stay. Existed tells whether the
// name was already in use; NewName may be changed for the caller.
bool TSDIAppForm::RenameService(QStandardItem* Item, bool& Existed, std::string& NewName) {
    const std::string caption = ServiceName(Item);
    if (IsGlobalSection(caption)) {
        // The global section keeps its name, so NewName is set back before the question. After a
        // yes the result is true although only a copy was made, and ListView1Edited then sees a
        // global name and reloads the defaults.
        NewName = caption;
        if (!AskYes(QStringLiteral("Warning"),
                    QStringLiteral("Global Service could not be renamed. Do  you want to copy the service"),
                    MsgIcon::Warning))
            return false;
        CopyService(caption, "Copy of " + caption);
        Existed = true;
        return true;
    }
    if (!IsUsableServiceName(NewName)) {
        MessageBox(QStringLiteral("Sorry"),
                   QStringLiteral("A service name must not be empty and must not contain \"]\"."),
                   MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    TIniFiles store(document_.WorkFile());
    Existed = store.SectionExists(NewName);
    if (Existed && !AskYes(QStringLiteral("Warning"),
                           QStringLiteral("Section already exists. Do you want to overwrite it?"), MsgIcon::Warning))
        return false;
    SetServiceImage(NewName, Item);
    // Every line of the section moves: comments, keys without values and lines that are no keys.
    if (Existed) {
        // The lines are read from the old section before it is erased; the other order would lose
        // them.
        store.WriteSectionLines(NewName, store.ReadSectionLines(caption));
        store.EraseSection(caption);
        // The overwritten section's own item would show it twice, with its old path and comment.
        for (int row = ListItems->rowCount() - 1; row >= 0; --row) {
            // The rows are walked from the last to the first, so a removal does not shift the rows
            // still to be visited. The edited item itself is skipped, as it now stands for the
            // section.
            QStandardItem* other = ListItems->item(row, 0);
            if (other != Item && SameText(ServiceName(other), NewName)) ListItems->removeRow(row);
        }
    } else if (!store.RenameSection(caption, NewName)) {
        // If the rename reports no success, the new name gets a section without lines, so that the
        // item has a section behind it.
        store.WriteSectionLines(NewName, {});
    }
    document_.SetModified();
    // Flushed before returning, because ListView1Edited may reload the defaults straight
    // afterwards.
    store.Flush();
    return true;
}
