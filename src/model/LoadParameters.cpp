// Filling the records from the working copy, key by key through the parameter table.
#include <string>

#include "FieldValues.h"
#include "Model.h"
#include "ParmTable.h"
#include "ProfileFile.h"

namespace vellicor {

void ResetModel() {
    Globals = BuiltinGlobalDefaults;
    DefaultService = BuiltinServiceDefaults;
    // A new document keeps nothing of the old one: every found flag and the service being edited too.
    CurrentService = BuiltinServiceDefaults;
    GlobalsFound.fill(0);
    GlobalSectionFound.fill(0);
    ServiceFound.fill(0);
    for (TParmEntry& row : ParmTable) row.ValueText.reset();
}

void LoadGlobals(const std::string& FileName) {
    Globals = BuiltinGlobalDefaults;
    GlobalsFound.fill(0);
    const ProfileFile profile(FileName);
    for (std::size_t row = 0; row < GlobalRowCount; ++row) {
        TParmEntry& entry = ParmTable[row];
        const std::string text = profile.ReadString("GLOBAL", entry.Name, "");
        if (text.empty()) {
            entry.ValueText.reset();
            continue;
        }
        GlobalsFound[row] = 1;
        entry.ValueText = text;
        AssignFromText(entry, Globals, text);
    }
}

void LoadService(const std::string& FileName, const std::string& SectionName) {
    const bool isGlobal = IsGlobalSection(SectionName);
    if (isGlobal) {
        CurrentService = BuiltinServiceDefaults;
        GlobalSectionFound.fill(0);
    } else {
        CurrentService = DefaultService;
        ServiceFound = GlobalSectionFound;
    }
    CurrentService.Name = SectionName;
    auto& found = isGlobal ? GlobalSectionFound : ServiceFound;
    const ProfileFile profile(FileName);
    for (std::size_t row = FirstLocalRow; row < ParmCount; ++row) {
        TParmEntry& entry = ParmTable[row];
        const std::string text = profile.ReadString(SectionName, entry.Name, "");
        if (text.empty()) {
            entry.ValueText.reset();
            continue;
        }
        found[row - FirstLocalRow] = 1;
        entry.ValueText = text;
        AssignFromText(entry, CurrentService, text);
    }
}

} // namespace vellicor
