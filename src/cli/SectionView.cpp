/*
 * Works out which value Samba would use for a setting and where it comes from: the section, the
 * global lines or a default. ValueOf asks the installed catalogue first, then the program's own
 * table, then the raw line; TableValues and OtherKeys give whole lists. TableValues takes its
 * values from the shared records Globals and CurrentService, so LoadAsSambaReads must have run for
 * the same section. SectionSambaReads supplies the section's name for that.
 */
#include "SectionView.h"

#include <cstdio>

#include "Document.h"
#include "Error.h"
#include "FieldValues.h"
#include "Model.h"
#include "ParameterCatalogue.h"
#include "ParameterValues.h"
#include "ParmTable.h"
#include "ProfileDocument.h"
#include "ProfileFile.h"
#include "QuotedText.h"
#include "SambaView.h"
#include "SambaReading.h"
#include "SectionLines.h"
#include "ServerDefaults.h"

namespace vellicor::cli {

namespace {

const std::string GlobalName = "global";

// The key as the section spells it in the file.
std::optional<std::string> SpeltIn(const ProfileFile& profile, const std::string& section, const std::string& key) {
    std::vector<std::string> keys;
    profile.ReadSection(section, keys);
    for (const std::string& spelt : keys)
        if (NormalKey(spelt) == NormalKey(key)) return spelt;
    return std::nullopt;
}

bool InTable(const std::string& key) { return RowOfKey(key).has_value(); }

// A meaning in testparm's form: flags as Yes and No, an enumeration's word as its list spells it,
// masks in octal with four digits.
std::string AsTestparmShows(const SambaParameter& parameter, const std::string& meaning) {
    if (meaning == "yes" || meaning == "no") {
        // Only these types turn the words into Yes and No; a text parameter whose value happens to
        // be "yes" keeps it as written.
        const bool isFlag = parameter.Type == SambaType::Bool || parameter.Type == SambaType::BoolRev ||
                            parameter.Type == SambaType::Enum;
        if (isFlag) return meaning == "yes" ? "Yes" : "No";
    }
    if (parameter.Type == SambaType::Enum)
        for (const std::string& word : parameter.EnumWords)
            if (NormalKey(word) == meaning) return word;
    if (parameter.Type == SambaType::Octal) {
        // A negative result is no mask, so the text is shown as it is; otherwise 420 becomes
        // "0644" and 0 becomes "0000".
        const int32_t mask = SambaInteger(meaning);
        if (mask < 0) return meaning;
        char text[16];
        std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mask));
        return text;
    }
    return meaning;
}

std::optional<ShownValue> CatalogueValue(const ProfileFile& profile, const std::string& section,
                                         const ParameterCatalogue& catalogue, const SambaParameter& parameter) {
    // Looks for the last line that sets one of the parameter's names, first where it belongs and
    // then in the global lines a share inherits, and falls back to the default. Meanings are kept
    // in the primary name's sense until the end, whichever synonym the line used.
    const auto group = catalogue.GroupOf(parameter);
    std::vector<std::string> names;
    for (const SambaParameter* name : group) names.push_back(name->Name);
    const SambaParameter& primary = catalogue.PrimaryOf(parameter);
    // A global parameter asked of a share is looked up in the global section, since its value
    // holds for the whole server.
    const bool shareAsks = !IsGlobalSection(section) && !primary.Global;
    const std::string where = shareAsks ? section : GlobalName;

    std::optional<std::string> meaning, spelt;
    std::string from = "default";
    auto take = [&](int found, bool seenFromShare) {
        // The first source that yields a meaning wins, which is why the order of the calls below
        // matters. A line whose text has no meaning for the parameter leaves the way open for the
        // next source, as if it were absent.
        if (found < 0 || meaning) return;
        const SambaParameter& name = *group[static_cast<std::size_t>(found)];
        const auto text = seenFromShare ? profile.ReadGlobalValueSeenBy(section, name.Name)
                                        : profile.ReadValue(where, name.Name);
        if (!text) return;
        meaning = MeaningOf(catalogue, name, *text);
        if (!meaning) return;
        spelt = SpeltIn(profile, seenFromShare ? GlobalName : where, name.Name);
        // A share's value from the global lines, or a global parameter asked of a share, is the global one.
        from = seenFromShare || (!IsGlobalSection(section) && where == GlobalName) ? "global" : "section";
    };
    take(profile.LastKeyOf(where, names), false);
    if (shareAsks) take(profile.LastGlobalKeySeenBy(section, names), true);
    if (!meaning && primary.Default) meaning = MeaningOf(catalogue, primary, *primary.Default);
    if (!meaning) meaning = "";
    // An inverse synonym reads the other way round: with "read only = yes", asking for "writeable"
    // gives No.
    if (parameter.Inverse && &primary != &parameter) meaning = NegatedMeaning(*meaning);
    return ShownValue{parameter.Name, spelt, AsTestparmShows(parameter, *meaning), from};
}

} // namespace

std::string SectionSambaReads(const Document& Doc, const SambaViewFile& View, const std::string& Section) {
    if (IsGlobalSection(Section)) return GlobalName;
    if (auto spelt = View.SectionAsSpelt(Section)) return *spelt;
    throw Error("section " + QuotedText(Section) + " does not exist in " + Doc.SourceFile());
}

void LoadAsSambaReads(const Document& Doc, const SambaViewFile& View, const std::string& Section) {
    if (View.Path() != Doc.WorkFile()) LoadDocumentModel(View.Path());
    if (!IsGlobalSection(Section)) LoadService(View.Path(), Section);
}

std::vector<ShownValue> TableValues(const std::string& WorkFile, const std::string& Section) {
    const ProfileFile profile(WorkFile);
    const bool global = IsGlobalSection(Section);
    const InheritedValues inherited = InheritedBy(profile, Section);
    std::vector<ShownValue> values;
    // Fills one row: the value from the loaded record, the origin from the line in the profile
    // that applies, first in the section itself, then, for a per-service row of a share, in the
    // global lines.
    auto add = [&](std::size_t row, const auto& record, const std::string& where) {
        const TParmEntry& entry = ParmTable[row];
        const Text text = FieldText(entry, record);
        const TRowGroup group = GroupOf(row);
        ShownValue shown{entry.Name, std::nullopt, text.value_or(""), "default"};
        std::optional<std::string> meaning;
        if (const auto applied = AppliedLineOf(profile, where, group)) {
            meaning = ServerMeaning(ParmTable[applied->Row], applied->Text);
            shown.Spelt = SpeltIn(profile, where, ParmTable[applied->Row].Name);
            shown.From = "section";
        } else if (!global && entry.ParmClass == pcLocal) {
            if (const auto seen = GlobalLineSeenBy(profile, Section, group)) {
                shown.Spelt = SpeltIn(profile, GlobalName, ParmTable[seen->Row].Name);
                shown.From = "global";
            }
        }
        // An empty value the file sets is shown as set ("comment ="); an empty default is no value.
        if (shown.Value.empty() && !shown.Spelt) return;
        // A value the field cannot hold (a flag's "auto") is shown as the server has it.
        if (!meaning) meaning = row < FirstLocalRow ? DefaultMeaningOfGroup(row) : inherited.Meaning.at(row - FirstLocalRow);
        // Text rows keep the field's text. For the others the field is shown unless its meaning
        // differs from the server's, in which case the server's meaning replaces it.
        if (!IsTextRow(entry) && meaning && meaning != ServerMeaning(entry, shown.Value)) shown.Value = *meaning;
        values.push_back(std::move(shown));
    };
    if (global) {
        for (std::size_t row = 0; row < GlobalRowCount; ++row)
            if (IsPrimaryRow(row)) add(row, Globals, GlobalName);
    } else {
        for (std::size_t row = FirstLocalRow; row < ParmCount; ++row)
            if (IsPrimaryRow(row)) add(row, CurrentService, Section);
    }
    return values;
}

std::vector<ShownValue> OtherKeys(const std::string& WorkFile, const std::string& Section) {
    const ProfileFile profile(WorkFile);
    std::vector<std::string> keys;
    profile.ReadSection(Section, keys);
    std::vector<ShownValue> values;
    for (const std::string& key : keys)
        if (!InTable(key)) {
            const SambaParameter* known = InstalledParameters().Find(key);
            values.push_back({known ? known->Name : key, key, profile.ReadValue(Section, key).value_or(""), "section"});
        }
    return values;
}

std::optional<ShownValue> ValueOf(const std::string& WorkFile, const std::string& Section, const std::string& Key) {
    const ProfileFile profile(WorkFile);
    const ParameterCatalogue& catalogue = InstalledParameters();
    if (const SambaParameter* parameter = catalogue.Find(Key))
        return CatalogueValue(profile, Section, catalogue, *parameter);
    if (const auto found = RowOfKey(Key)) {
        // TableValues lists primary rows, so a synonym is looked up by the first row of its group
        // and given its own name afterwards. A global row is read from the global section even
        // when a share is asked.
        const std::size_t row = *found, primary = GroupOf(row).First;
        for (ShownValue& shown : TableValues(WorkFile, IsGlobalSection(Section) || row < FirstLocalRow ? GlobalName : Section))
            if (shown.Name == ParmTable[primary].Name) {
                // A synonym whose type differs from the primary's is the inverted flag, so its
                // value is negated.
                if (ParmTable[row].ParmType != ParmTable[primary].ParmType) shown.Value = NegatedMeaning(shown.Value);
                shown.Name = ParmTable[row].Name;
                return shown;
            }
        // TableValues leaves out an empty value that no line sets; here it is answered as an empty
        // default, not as an unknown parameter.
        return ShownValue{ParmTable[row].Name, std::nullopt, "", "default"};
    }
    if (auto text = profile.ReadValue(Section, Key)) return ShownValue{Key, SpeltIn(profile, Section, Key), *text, "section"};
    return std::nullopt;
}

} // namespace vellicor::cli
