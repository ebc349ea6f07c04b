/*
 * Creates, deletes, copies and moves whole sections of a working copy through a store opened on
 * that file by name. Where a delete or a move ends at the global section, the default service is
 * reloaded last, so that it comes from the changed lines.
 */
#include "ServiceCommands.h"

#include "Error.h"
#include "IniFiles.h"
#include "Model.h"
#include "ProfileDocument.h"
#include "Records.h"

namespace vellicor {

namespace {

void RefuseTaken(const TIniFiles& store, const std::string& name) {
    if (store.SectionExists(name)) throw Error("Section " + name + " already exists");
}

} // namespace

void ReloadDefaultService(const std::string& WorkFile) {
    LoadService(WorkFile, "global");
    // The load goes through CurrentService, so a share held there before is gone after this.
    DefaultService = CurrentService;
}

void CreateService(const std::string& WorkFile, const std::string& Name) {
    TIniFiles store(WorkFile);
    store.CreateSection(Name);
}

void DeleteService(const std::string& WorkFile, const std::string& Name) {
    TIniFiles store(WorkFile);
    store.EraseSection(Name);
    if (IsGlobalSection(Name)) ReloadDefaultService(WorkFile);
}

void CopyService(const std::string& WorkFile, const std::string& Source, const std::string& NewName) {
    TIniFiles store(WorkFile);
    RefuseTaken(store, NewName);
    // A Source that does not exist gives an empty section too, not an error.
    if (IsGlobalSection(Source) || !store.SectionExists(Source)) {
        store.CreateSection(NewName);
        return;
    }
    store.WriteSectionLines(NewName, store.ReadSectionLines(Source));
}

void MoveService(const std::string& WorkFile, const std::string& Old, const std::string& New, bool Replace) {
    TIniFiles store(WorkFile);
    // Another spelling of the same section (case, Unicode case) renames it where it stands.
    const bool taken = store.SectionExists(New) && NormalSection(New) != NormalSection(Old);
    if (taken && !Replace) RefuseTaken(store, New);
    if (taken) {
        // Old must be read before it is erased, or New would get no lines.
        store.WriteSectionLines(New, store.ReadSectionLines(Old));
        store.EraseSection(Old);
    } else if (!store.RenameSection(Old, New)) {
        // When nothing could be renamed, New still comes into being, empty.
        store.WriteSectionLines(New, {});
    }
    if (IsGlobalSection(New)) ReloadDefaultService(WorkFile);
}

} // namespace vellicor
