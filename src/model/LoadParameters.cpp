// Filling the records from the working copy through the parameter table, as the installed Samba
// reads the file: of a group's keys the last line counts, a text Samba refuses leaves the value it
// would have without it, and a share starts from what it inherits.
#include <string>

#include "FieldValues.h"
#include "Model.h"
#include "ParmTable.h"
#include "ProfileFile.h"
#include "SectionLines.h"
#include "ServerDefaults.h"

namespace vellicor {

namespace {

// Reads every row of the class into its ValueText and found flag (when asked for), and the applied line
// of each group into the record.
template <class Record, std::size_t N>
void LoadRows(const ProfileFile& profile, const std::string& section, Record& record,
              std::array<uint8_t, N>* found, std::size_t firstRow, std::size_t endRow) {
    for (std::size_t row = firstRow; row < endRow;) {
        const RowGroup group = GroupOf(row);
        for (std::size_t r = group.First; r < group.End; ++r) {
            ParmTableRow& entry = ParmTable[r];
            entry.ValueText = profile.ReadValue(section, entry.Name);
            entry.ValueInvalid = false;
            if (entry.ValueText && found) (*found)[r - firstRow] = 1;
        }
        if (const auto applied = AppliedLineOf(profile, section, group))
            ParmTable[applied->Row].ValueInvalid = !AssignFromText(ParmTable[applied->Row], record, applied->Text);
        row = group.End;
    }
}

} // namespace

void ResetModel() {
    Globals = ServerGlobalDefaults();
    DefaultService = ServerServiceDefaults();
    // A new document keeps nothing of the old one: every found flag and the service being edited too.
    CurrentService = ServerServiceDefaults();
    GlobalsFound.fill(0);
    GlobalSectionFound.fill(0);
    for (ParmTableRow& row : ParmTable) {
        row.ValueText.reset();
        row.ValueInvalid = false;
    }
}

void LoadGlobals(const std::string& FileName) {
    Globals = ServerGlobalDefaults();
    GlobalsFound.fill(0);
    const ProfileFile profile(FileName);
    LoadRows(profile, "global", Globals, &GlobalsFound, 0, GlobalRowCount);
}

void LoadService(const std::string& FileName, const std::string& SectionName) {
    const bool isGlobal = IsGlobalSection(SectionName);
    const ProfileFile profile(FileName);
    if (isGlobal) {
        CurrentService = ServerServiceDefaults();
        GlobalSectionFound.fill(0);
    } else {
        CurrentService = InheritedBy(profile, SectionName).Values;
    }
    CurrentService.Name = SectionName;
    LoadRows(profile, SectionName, CurrentService, isGlobal ? &GlobalSectionFound : nullptr, FirstLocalRow, ParmCount);
}

} // namespace vellicor
