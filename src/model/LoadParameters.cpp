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
              std::array<RowReading, ParmCount>& readings, std::array<uint8_t, N>* found, std::size_t firstRow,
              std::size_t endRow) {
    for (std::size_t row = firstRow; row < endRow;) {
        const RowGroup group = GroupOf(row);
        for (std::size_t r = group.First; r < group.End; ++r) {
            RowReading& reading = readings[r];
            reading.ValueText = profile.ReadValue(section, ParmTable[r].Name);
            reading.ValueInvalid = false;
            if (reading.ValueText && found) (*found)[r - firstRow] = 1;
            if (ParmTable[r].ParmType == ptVerbatim)
                record.*std::get<Text Record::*>(TargetField(ParmTable[r], &record)) = reading.ValueText;
        }
        if (const auto applied = AppliedLineOf(profile, section, group))
            readings[applied->Row].ValueInvalid = !AssignFromText(ParmTable[applied->Row], record, applied->Text);
        row = group.End;
    }
}

} // namespace

DocumentSettings NewDocumentSettings() {
    DocumentSettings settings;
    settings.Globals = ServerGlobalDefaults();
    settings.DefaultService = ServerServiceDefaults();
    settings.CurrentService = ServerServiceDefaults();
    return settings;
}

void LoadGlobals(DocumentSettings& Settings, const std::string& FileName) {
    Settings.Globals = ServerGlobalDefaults();
    Settings.GlobalsFound.fill(0);
    const ProfileFile profile(FileName);
    LoadRows(profile, "global", Settings.Globals, Settings.Rows, &Settings.GlobalsFound, 0, GlobalRowCount);
}

void LoadService(DocumentSettings& Settings, const std::string& FileName, const std::string& SectionName) {
    const bool isGlobal = IsGlobalSection(SectionName);
    const ProfileFile profile(FileName);
    ServiceSettings& service = Settings.CurrentService;
    if (isGlobal) {
        service = ServerServiceDefaults();
        Settings.GlobalSectionFound.fill(0);
    } else {
        service = InheritedBy(profile, SectionName, Settings.DefaultService).Values;
    }
    service.Name = SectionName;
    LoadRows(profile, SectionName, service, Settings.Rows, isGlobal ? &Settings.GlobalSectionFound : nullptr,
             FirstLocalRow, ParmCount);
}

} // namespace vellicor
