// Writing the records back into the working copy through the parameter table.
//
// Only fields the user changed are written. A field is unchanged when it equals the value its
// section gives now, read from the file as the load reads it; its keys then stay exactly as the
// section holds them. Comparing with the file as it stands, rather than with a copy kept from the
// load, also covers a section that a command renamed, replaced or created since.
//
// A changed field goes to the line the server applies: the group's last line in the section keeps its
// key and place and takes the new text; the group's other lines stay as they are, since the server
// reads past them. When the new value is what the section would have without any line of the group
// (the global section's value for a share, the installed Samba's default for the global section),
// every line of the group goes, so none of them can take effect. A field the section does not set yet
// is added under the name the file already uses for it, else under the primary name.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "Error.h"
#include "FieldValues.h"
#include "Model.h"
#include "ParmTable.h"
#include "ProfileFile.h"
#include "ProfileSyntax.h"
#include "SambaView.h"
#include "SectionLines.h"
#include "ServerDefaults.h"
#include "ValueInEffect.h"

namespace vellicor {

namespace {

const std::string GlobalSectionName = "global";  // how a new global section is spelt

// What the section gives each field now: the starting record with the applied line of each group.
template <class Record>
Record ValuesInFile(const ProfileFile& profile, const std::string& section, Record values, std::size_t firstRow,
                    std::size_t endRow) {
    for (std::size_t row = firstRow; row < endRow;) {
        const RowGroup group = GroupOf(row);
        if (const auto applied = AppliedLineOf(profile, section, group))
            AssignFromText(ParmTable[applied->Row], values, applied->Text);
        row = group.End;
    }
    return values;
}

// The name a new line of the group takes: the global section's primary name wins when the file used
// it, a share's synonym wins when the file used one; else the first name the file used, else the primary.
template <std::size_t N>
std::size_t NameForNewLine(const RowGroup& group, const std::array<uint8_t, N>& found, std::size_t firstRow,
                           bool primaryFirst) {
    if (primaryFirst && found[group.First - firstRow]) return group.First;
    for (std::size_t row = group.First + 1; row < group.End; ++row)
        if (found[row - firstRow]) return row;
    return group.First;
}

// The primary's text in the sense of the row that carries it (a reversed key holds the negation).
Text InSenseOf(std::size_t carrier, std::size_t primary, const Text& text) {
    if (!text || ParmTable[carrier].ParmType == ParmTable[primary].ParmType) return text;
    return BoolToText(!TextToBool(*text));
}

// Returns whether the field was changed, so written.
template <class Record, std::size_t N>
bool SaveGroup(ProfileFile& profile, const std::string& section, const RowGroup& group, const Record& record,
               const Record& inFile, const std::optional<std::string>& inheritedMeaning,
               const std::array<uint8_t, N>& found, std::size_t firstRow, bool primaryFirst,
               std::array<RowReading, ParmCount>& readings) {
    const ParmTableRow& primary = ParmTable[group.First];
    const bool changed = !SameFieldValue(primary, record, inFile);
    if (changed) {
        const Text staged = FieldText(primary, record);
        const auto applied = AppliedLineOf(profile, section, group);
        const std::size_t carrier = applied ? applied->Row : NameForNewLine(group, found, firstRow, primaryFirst);
        const Text text = InSenseOf(carrier, group.First, staged);
        if (text && (!inheritedMeaning || ServerMeaning(ParmTable[carrier], *text) != inheritedMeaning)) {
            profile.WriteString(section, ParmTable[carrier].Name, *text);
        } else {
            for (std::size_t row = group.First; row < group.End; ++row) profile.DeleteKey(section, ParmTable[row].Name);
        }
    }
    for (std::size_t row = group.First; row < group.End; ++row) {
        readings[row].ValueText = profile.ReadValue(section, ParmTable[row].Name);
        readings[row].ValueInvalid = false;
    }
    return changed;
}

// A changed text the server could not read back as one value (a line break, NUL, Ctrl-Z, a final "\")
// stops the save before its first write, so no front end can put a line of its own into the file and a
// refused save leaves the section as it was.
template <class Record>
void CheckWritable(const Record& record, const Record& inFile, std::size_t firstRow, std::size_t endRow) {
    for (std::size_t row = firstRow; row < endRow;) {
        const RowGroup group = GroupOf(row);
        const ParmTableRow& primary = ParmTable[group.First];
        if (!SameFieldValue(primary, record, inFile))
            if (const Text text = FieldText(primary, record))
                if (const std::string why = WhyNotReadable(primary.Name, *text); !why.empty()) throw Error(why);
        row = group.End;
    }
}

template <std::size_t N>
std::array<uint8_t, N> WithHeldKeys(std::array<uint8_t, N> flags, const ProfileFile& profile,
                                    const std::string& section, std::size_t firstRow) {
    for (std::size_t i = 0; i < N; ++i)
        if (profile.ReadValue(section, ParmTable[firstRow + i].Name)) flags[i] = 1;
    return flags;
}

} // namespace

void SaveGlobals(DocumentSettings& Settings, const std::string& FileName) {
    ProfileFile profile(FileName);
    const GlobalSettings inFile = ValuesInFile(profile, GlobalSectionName, ServerGlobalDefaults(), 0, GlobalRowCount);
    CheckWritable(Settings.Globals, inFile, 0, GlobalRowCount);
    const auto found = WithHeldKeys(Settings.GlobalsFound, profile, GlobalSectionName, 0);
    for (std::size_t row = 0; row < GlobalRowCount;) {
        const RowGroup group = GroupOf(row);
        SaveGroup(profile, GlobalSectionName, group, Settings.Globals, inFile, DefaultMeaningOfGroup(group.First),
                  found, 0, true, Settings.Rows);
        row = group.End;
    }
}

std::vector<std::size_t> SaveService(DocumentSettings& Settings, const std::string& FileName, const std::string& SectionName) {
    ProfileFile profile(FileName);
    const InheritedValues inherited = InheritedBy(profile, SectionName, Settings.DefaultService);
    const ServiceSettings inFile = ValuesInFile(profile, SectionName, inherited.Values, FirstLocalRow, ParmCount);
    CheckWritable(Settings.CurrentService, inFile, FirstLocalRow, ParmCount);
    // The names the file used: those of the global section at its last load and those the section holds.
    const auto found = WithHeldKeys(Settings.GlobalSectionFound, profile, SectionName, FirstLocalRow);
    // Where the section copies or includes, what it has without its own lines is Samba's reading of it.
    const bool expanded = SambaViewFile(FileName, InstalledParameters()).Reading().Expanded;
    std::vector<std::size_t> changed;
    for (std::size_t row = FirstLocalRow; row < ParmCount;) {
        const RowGroup group = GroupOf(row);
        std::optional<std::string> baseline = inherited.Meaning[group.First - FirstLocalRow];
        if (expanded && !SameFieldValue(ParmTable[group.First], Settings.CurrentService, inFile))
            if (const SambaParameter* known = SambaParameterOf(ParmTable[group.First]))
                baseline = MeaningWithoutOwnLines(FileName, SectionName, InstalledParameters(), *known);
        if (SaveGroup(profile, SectionName, group, Settings.CurrentService, inFile, baseline, found, FirstLocalRow,
                      false, Settings.Rows))
            changed.push_back(group.First);
        row = group.End;
    }
    return changed;
}

} // namespace vellicor
