// The document's commands on whole sections.
#include "Document.h"

#include "Error.h"
#include "IniFiles.h"
#include "Model.h"
#include "ParameterCatalogue.h"
#include "ProfileDocument.h"
#include "ProfileFile.h"
#include "QuotedText.h"
#include "SambaView.h"

namespace vellicor {

namespace {

// CopyService and MoveService call this before they change the store, so its throw leaves the
// sections as they were.
void RefuseTaken(const TIniFiles& store, const std::string& name) {
    if (store.SectionExists(name)) throw Error("Section " + name + " already exists");
}

} // namespace

std::optional<std::string> Document::IncludedFileOf(const std::string& Name) const {
    return SambaViewFile(work_, InstalledParameters()).IncludedFileOf(Name);
}

// Runs on the new name in create, copy and move before they open the store, so a refused name
// changes nothing in the working copy.
void Document::RefuseIncludedSection(const std::string& Name) const {
    if (const auto included = IncludedFileOf(Name))
        throw Error("section " + QuotedText(Name) + " is read from the included file " + *included + ", which " +
                    source_ + " does not hold: change it there");
}

bool Document::HasSection(const std::string& Name) const { return TIniFiles(work_).SectionExists(Name); }

void Document::DeleteKeys(const std::string& Section, const std::vector<std::string>& Keys) {
    ProfileFile profile(work_);
    for (const std::string& key : Keys) profile.DeleteKey(Section, key);
    // The deletions have to reach the file first, since LoadDocumentModel is given only its path.
    profile.UpdateFile();
    modified_ = true;
    if (IsGlobalSection(Section)) LoadDocumentModel(settings_, work_);  // the settings follow the file
}

void Document::CreateService(const std::string& Name) {
    RefuseIncludedSection(Name);
    TIniFiles store(work_);
    store.CreateSection(Name);
    store.Flush();
    modified_ = true;
}

void Document::DeleteService(const std::string& Name) {
    TIniFiles store(work_);
    store.EraseSection(Name);
    store.Flush();
    modified_ = true;
    // Services start from the global section's values, so once that section is gone the defaults
    // in memory would be stale.
    if (IsGlobalSection(Name)) ReloadDefaultService();
}

void Document::CopyService(const std::string& Source, const std::string& NewName) {
    RefuseIncludedSection(NewName);
    TIniFiles store(work_);
    RefuseTaken(store, NewName);
    // A copy of the global section starts empty, because a service has those values as its
    // defaults already. A source that CopySection cannot copy also gives an empty section, not an
    // error.
    if (IsGlobalSection(Source) || !store.CopySection(Source, NewName)) store.CreateSection(NewName);
    store.Flush();
    modified_ = true;
}

void Document::MoveService(const std::string& Old, const std::string& New, bool Replace) {
    RefuseIncludedSection(New);
    TIniFiles store(work_);
    // When both names normalize to the same section, SectionExists finds the section being renamed
    // itself, so a mere change of spelling is not refused as taken.
    const bool taken = store.SectionExists(New) && NormalSection(New) != NormalSection(Old);
    if (taken && !Replace) RefuseTaken(store, New);
    if (taken) {
        store.ReplaceSection(New, Old);
    } else if (!store.RenameSection(Old, New)) {
        // With nothing renamed, New is still written, as a section without lines.
        store.WriteSectionLines(New, {});
    }
    store.Flush();
    modified_ = true;
    // The section now behind the global name holds the values every service starts from.
    if (IsGlobalSection(New)) ReloadDefaultService();
}

} // namespace vellicor
