// Writing the records back into the working copy, key by key through the parameter table.
//
// Only fields the user changed are written. A field is unchanged when it equals the value its
// section gives now, read from the file by the load's rules; its keys are then left exactly as the
// section holds them (name, text, present or absent). Comparing with the file as it stands, rather
// than with a copy kept from the load, also covers a section that a command renamed, replaced or
// created since, and makes what a save wrote the baseline of the next save.
//
// A changed field is written by the usual steps (text form, removal when equal to the reference,
// choice of the name the file used), with one exception: a number, flag or character equal to a
// built-in default that the global section does not state is written, not removed, when the
// section holds a key of its group, because today's server assumes other defaults than the
// built-in ones and removing the key would change what it does.
#include <array>
#include <cstddef>
#include <string>

#include "FieldValues.h"
#include "Model.h"
#include "ParmTable.h"
#include "ProfileFile.h"

namespace vellicor {

namespace {

const std::string GlobalSectionName = "GLOBAL";

// The texts a section holds for a class's rows; index 0 is the class's first row.
template <std::size_t N>
std::array<Text, N> ReadHeldTexts(const ProfileFile& profile, const std::string& section,
                                  std::size_t firstRow) {
    std::array<Text, N> held;
    for (std::size_t i = 0; i < N; ++i) {
        std::string text = profile.ReadString(section, ParmTable[firstRow + i].Name, "");
        if (!text.empty()) held[i] = std::move(text);
    }
    return held;
}

// What the section gives for every field, read from the held texts onto the starting record.
template <class Record, std::size_t N>
Record ValuesInFile(const Record& start, const std::array<Text, N>& held, std::size_t firstRow) {
    Record values = start;
    for (std::size_t i = 0; i < N; ++i)
        if (held[i]) AssignFromText(ParmTable[firstRow + i], values, *held[i]);
    return values;
}

template <std::size_t N>
bool GroupHeld(const std::array<Text, N>& held, const TRowGroup& group, std::size_t firstRow) {
    for (std::size_t row = group.First; row < group.End; ++row)
        if (held[row - firstRow]) return true;
    return false;
}

// Found flags with every key the section holds now added.
template <std::size_t N>
std::array<uint8_t, N> WithHeldKeys(std::array<uint8_t, N> flags, const std::array<Text, N>& held) {
    for (std::size_t i = 0; i < N; ++i)
        if (held[i]) flags[i] = 1;
    return flags;
}

// The groups of a class in table order.
template <class Visit>
void ForEachGroup(std::size_t firstRow, std::size_t endRow, Visit visit) {
    for (std::size_t row = firstRow; row < endRow;) {
        const TRowGroup group = GroupOf(row);
        visit(group);
        row = group.End;
    }
}

// Leaves the group's staged value on the carrier row alone, every other name deleted. A reversed
// synonym carrying a boolean's value gets the negated text when convertTypes is set.
template <std::size_t N>
void MoveToCarrier(std::array<Text, N>& staged, const TRowGroup& group, std::size_t carrier,
                   std::size_t firstRow, bool convertTypes) {
    Text value = staged[group.First - firstRow];
    const TParmEntry& primary = ParmTable[group.First];
    if (convertTypes && value && ParmTable[carrier].ParmType != primary.ParmType)
        value = BoolToText(!TextToBool(*value));
    for (std::size_t row = group.First; row < group.End; ++row) staged[row - firstRow].reset();
    staged[carrier - firstRow] = value;
}

// A key as the profile engine (and the server) matches it: without regard to case and blanks, so
// "debug level" and "debuglevel" are one key.
std::string KeyForm(const std::string& name) {
    std::string form;
    for (char c : name)
        if (c != ' ') form += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return form;
}

// Writes the staged texts of a changed group, or leaves an unchanged one as the section holds it;
// either way the rows' ValueText ends as what the section now holds. A name that is the same key
// as the one written is not deleted: that would delete the value just written.
template <std::size_t N>
void WriteGroup(ProfileFile& profile, const std::string& section, const TRowGroup& group,
                bool changed, const std::array<Text, N>& staged, const std::array<Text, N>& held,
                std::size_t firstRow) {
    if (!changed) {
        for (std::size_t row = group.First; row < group.End; ++row)
            ParmTable[row].ValueText = held[row - firstRow];
        return;
    }
    auto writtenAs = [&](const std::string& key) -> const Text* {
        for (std::size_t row = group.First; row < group.End; ++row)
            if (staged[row - firstRow] && KeyForm(ParmTable[row].Name) == KeyForm(key))
                return &staged[row - firstRow];
        return nullptr;
    };
    for (std::size_t row = group.First; row < group.End; ++row) {
        TParmEntry& entry = ParmTable[row];
        entry.ValueText = staged[row - firstRow];
        if (entry.ValueText) {
            profile.WriteString(section, entry.Name, *entry.ValueText);
        } else if (const Text* written = writtenAs(entry.Name)) {
            entry.ValueText = *written;
        } else {
            profile.DeleteKey(section, entry.Name);
        }
    }
}

} // namespace

void SaveGlobals(const std::string& FileName) {
    ProfileFile profile(FileName);
    const auto held = ReadHeldTexts<GlobalRowCount>(profile, GlobalSectionName, 0);
    const TGlobalSettings inFile = ValuesInFile(BuiltinGlobalDefaults, held, 0);

    // The names the file used: at the last LoadGlobals, and those the section holds now.
    const auto found = WithHeldKeys(GlobalsFound, held);

    std::array<Text, GlobalRowCount> staged;
    for (std::size_t row = 0; row < GlobalRowCount; ++row)
        if (GlobalPrimary[row]) staged[row] = FieldText(ParmTable[row], Globals);

    ForEachGroup(0, GlobalRowCount, [&](const TRowGroup& group) {
        const TParmEntry& primary = ParmTable[group.First];
        // Texts are never dropped for equalling a default: only an absent text deletes its key.
        if (!IsTextRow(primary) && SameFieldValue(primary, Globals, BuiltinGlobalDefaults) &&
            !GroupHeld(held, group, 0))
            staged[group.First].reset();

        // The primary name wins when the file used it; else the first synonym the file used.
        std::size_t carrier = group.First;
        if (!found[group.First])
            for (std::size_t row = group.First + 1; row < group.End; ++row)
                if (found[row]) {
                    carrier = row;
                    break;
                }
        MoveToCarrier(staged, group, carrier, 0, false);
    });

    ForEachGroup(0, GlobalRowCount, [&](const TRowGroup& group) {
        const bool changed = !SameFieldValue(ParmTable[group.First], Globals, inFile);
        WriteGroup(profile, GlobalSectionName, group, changed, staged, held, 0);
    });
}

void SaveService(const std::string& FileName, const std::string& SectionName) {
    const bool isGlobal = IsGlobalSection(SectionName);
    const TServiceRecord& reference = isGlobal ? BuiltinServiceDefaults : DefaultService;
    ProfileFile profile(FileName);
    const auto held = ReadHeldTexts<LocalRowCount>(profile, SectionName, FirstLocalRow);
    // The names the file used: those of the global section at its last load and those the section
    // holds, as LoadService sets ServiceFound. Taken from the section being saved, so a save under
    // another name than the last loaded one (a renamed or a new section) keeps that section's names.
    const auto found = WithHeldKeys(GlobalSectionFound, held);
    const TServiceRecord inFile = ValuesInFile(reference, held, FirstLocalRow);
    // For an ordinary service: whether the global section states a key of the group.
    auto statedInGlobal = [&](const TRowGroup& group) {
        for (std::size_t row = group.First; row < group.End; ++row)
            if (!profile.ReadString(GlobalSectionName, ParmTable[row].Name, "").empty()) return true;
        return false;
    };

    std::array<Text, LocalRowCount> staged;
    for (std::size_t row = FirstLocalRow; row < ParmCount; ++row)
        if (LocalPrimary[row - FirstLocalRow])
            staged[row - FirstLocalRow] = FieldText(ParmTable[row], CurrentService);

    ForEachGroup(FirstLocalRow, ParmCount, [&](const TRowGroup& group) {
        const std::size_t p = group.First - FirstLocalRow;
        const TParmEntry& primary = ParmTable[group.First];
        if (SameFieldValue(primary, CurrentService, reference)) {
            const bool keepBuiltinValue = !IsTextRow(primary) &&
                                          GroupHeld(held, group, FirstLocalRow) &&
                                          (isGlobal || !statedInGlobal(group));
            if (!keepBuiltinValue) staged[p].reset();
        }

        // A synonym the file used wins, even over a primary that was present too.
        std::size_t carrier = group.First;
        for (std::size_t row = group.First + 1; row < group.End; ++row)
            if (found[row - FirstLocalRow]) {
                carrier = row;
                break;
            }
        MoveToCarrier(staged, group, carrier, FirstLocalRow, true);
    });

    ForEachGroup(FirstLocalRow, ParmCount, [&](const TRowGroup& group) {
        const bool changed = !SameFieldValue(ParmTable[group.First], CurrentService, inFile);
        WriteGroup(profile, SectionName, group, changed, staged, held, FirstLocalRow);
    });
}

} // namespace vellicor
