#include "ShownValues.h"

#include <cstdio>
#include <map>
#include <unordered_map>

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
#include "ValueInEffect.h"
#include "ValueText.h"

namespace vellicor {

namespace {

const std::string GlobalName = "global";

// How each section spells its keys in the file, read once per section: a section's values are shown
// key by key, and reading its keys again for each would cost the square of its length.
class KeySpellings {
public:
    explicit KeySpellings(const ProfileFile& profile) : profile_(profile) {}

    // The key as the section spells it in the file (its first line of that key).
    std::optional<std::string> Of(const std::string& section, const std::string& key) {
        auto [found, added] = bySection_.try_emplace(section);
        if (added) {
            std::vector<std::string> keys;
            profile_.ReadSection(section, keys);
            for (std::string& spelt : keys) found->second.try_emplace(NormalKey(spelt), std::move(spelt));
        }
        const auto spelt = found->second.find(NormalKey(key));
        if (spelt == found->second.end()) return std::nullopt;
        return spelt->second;
    }

private:
    const ProfileFile& profile_;
    std::map<std::string, std::unordered_map<std::string, std::string>> bySection_;
};

bool InTable(const std::string& key) { return RowOfKey(key).has_value(); }

// What one read of the file looks at for each value: its lines, its keys' spellings and what Samba
// makes of them, each worked out once for the values of the read.
struct FileRead {
    explicit FileRead(const std::string& workFile)
        : profile(workFile), spellings(profile), effects(workFile, InstalledParameters()) {}
    const ProfileFile profile;
    KeySpellings spellings;
    ValuesSambaUses effects;
};

std::optional<ShownValue> CatalogueValue(FileRead& read, const std::string& section, const ParameterCatalogue& catalogue,
                                         const SambaParameter& parameter) {
    const ProfileFile& profile = read.profile;
    const auto group = catalogue.GroupOf(parameter);
    std::vector<std::string> names;
    for (const SambaParameter* name : group) names.push_back(name->Name);
    const SambaParameter& primary = catalogue.PrimaryOf(parameter);
    const bool shareAsks = !IsGlobalSection(section) && !primary.Global;
    const std::string where = shareAsks ? section : GlobalName;

    std::optional<std::string> meaning, spelt;
    std::string from = "default";
    auto take = [&](int found, bool seenFromShare) {
        if (found < 0 || meaning) return;
        const SambaParameter& name = *group[static_cast<std::size_t>(found)];
        const auto text = seenFromShare ? profile.ReadGlobalValueSeenBy(section, name.Name)
                                        : profile.ReadValue(where, name.Name);
        if (!text) return;
        meaning = MeaningOf(catalogue, name, *text);
        if (!meaning) return;
        spelt = read.spellings.Of(seenFromShare ? GlobalName : where, name.Name);
        // A share's value from the global lines, or a global parameter asked of a share, is the global one.
        from = seenFromShare || (!IsGlobalSection(section) && where == GlobalName) ? "global" : "section";
    };
    take(profile.LastKeyOf(where, names), false);
    if (shareAsks) take(profile.LastGlobalKeySeenBy(section, names), true);
    // The value itself is Samba's, with what it sets after loading a section; the lines above say
    // only where it comes from.
    if (const auto used = read.effects.Of(where, primary).Meaning) meaning = used;
    if (!meaning && primary.Default) meaning = MeaningOf(catalogue, primary, *primary.Default);
    if (!meaning) meaning = "";
    if (parameter.Inverse && &primary != &parameter) meaning = NegatedMeaning(*meaning);
    return ShownValue{parameter.Name, spelt, PrintedText(parameter, *meaning), from};
}

std::vector<ShownValue> TableValuesOf(const DocumentSettings& Settings, FileRead& read, const std::string& Section) {
    const ProfileFile& profile = read.profile;
    KeySpellings& spellings = read.spellings;
    const bool global = IsGlobalSection(Section);
    const InheritedValues inherited = InheritedBy(profile, Section, Settings.DefaultService);
    const ParameterCatalogue& catalogue = InstalledParameters();
    std::vector<ShownValue> values;
    auto add = [&](std::size_t row, const auto& record, const std::string& where) {
        const ParmTableRow& entry = ParmTable[row];
        const Text text = FieldText(entry, record);
        const RowGroup group = GroupOf(row);
        ShownValue shown{entry.Name, std::nullopt, text.value_or(""), "default"};
        std::optional<std::string> meaning;
        // A value one of Samba's rules after loading decides is shown as Samba has it.
        if (const SambaParameter* known = SambaParameterOf(entry)) {
            const auto rule = read.effects.ByLoadRule(where, *known);
            if (rule && rule->Meaning) {
                const std::string value = known->Inverse ? NegatedMeaning(*rule->Meaning) : *rule->Meaning;
                shown.Value = PrintedText(*known, value);
                values.push_back(std::move(shown));
                return;
            }
        }
        if (const auto applied = AppliedLineOf(profile, where, group)) {
            meaning = ServerMeaning(ParmTable[applied->Row], applied->Text);
            shown.Spelt = spellings.Of(where, ParmTable[applied->Row].Name);
            shown.From = "section";
        } else if (!global && entry.ParmClass == pcLocal) {
            if (const auto seen = GlobalLineSeenBy(profile, Section, group)) {
                shown.Spelt = spellings.Of(GlobalName, ParmTable[seen->Row].Name);
                shown.From = "global";
            }
        }
        // An empty value the file sets is shown as set ("comment ="); an empty default is no value.
        if (shown.Value.empty() && !shown.Spelt) return;
        // A value the field cannot hold (a flag's "auto") is shown as the server has it.
        if (!meaning) meaning = row < FirstLocalRow ? DefaultMeaningOfGroup(row) : inherited.Meaning.at(row - FirstLocalRow);
        if (!IsTextRow(entry) && meaning && meaning != ServerMeaning(entry, shown.Value)) shown.Value = *meaning;
        // Where the installed Samba knows the key, the value is its own, in the form testparm prints.
        if (const SambaParameter* known = catalogue.Find(entry.Name))
            shown.Value = CatalogueValue(read, Section, catalogue, *known)->Value;
        values.push_back(std::move(shown));
    };
    if (global) {
        for (std::size_t row = 0; row < GlobalRowCount; ++row)
            if (IsPrimaryRow(row)) add(row, Settings.Globals, GlobalName);
    } else {
        for (std::size_t row = FirstLocalRow; row < ParmCount; ++row)
            if (IsPrimaryRow(row)) add(row, Settings.CurrentService, Section);
    }
    return values;
}

} // namespace

std::string SectionSambaReads(const Document& Doc, const SambaViewFile& View, const std::string& Section) {
    if (IsGlobalSection(Section)) return GlobalName;
    if (auto spelt = View.SectionAsSpelt(Section)) return *spelt;
    throw Error("section " + QuotedText(Section) + " does not exist in " + Doc.SourceFile());
}

void LoadAsSambaReads(Document& Doc, const SambaViewFile& View, const std::string& Section) {
    const ProfileOperationScope loading;
    if (View.Path() != Doc.WorkFile()) LoadDocumentModel(Doc.Settings(), View.Path());
    if (!IsGlobalSection(Section)) LoadService(Doc.Settings(), View.Path(), Section);
}

std::vector<ShownValue> TableValues(const DocumentSettings& Settings, const std::string& WorkFile,
                                    const std::string& Section) {
    const ProfileOperationScope reading;  // one look at the file on disk for all of the section's values
    FileRead read(WorkFile);
    return TableValuesOf(Settings, read, Section);
}

std::vector<ShownValue> OtherKeys(const std::string& WorkFile, const std::string& Section) {
    const ProfileOperationScope reading;
    FileRead read(WorkFile);
    const ProfileFile& profile = read.profile;
    std::vector<std::string> keys;
    profile.ReadSection(Section, keys);
    std::vector<ShownValue> values;
    for (const std::string& key : keys)
        if (!InTable(key) && SambaKeepsKey(WorkFile, Section, key)) {
            const SambaParameter* known = InstalledParameters().Find(key);
            std::string value = profile.ReadValue(Section, key).value_or("");
            if (known) value = CatalogueValue(read, Section, InstalledParameters(), *known)->Value;
            values.push_back({known ? known->Name : key, key, value, "section"});
        }
    return values;
}

struct ShownValueReader::State : FileRead {
    using FileRead::FileRead;
};

ShownValueReader::ShownValueReader(const std::string& WorkFile) : state_(std::make_unique<State>(WorkFile)) {}
ShownValueReader::~ShownValueReader() = default;

std::optional<ShownValue> ShownValueReader::ValueOf(const DocumentSettings& Settings, const std::string& Section,
                                                    const std::string& Key) {
    const ProfileOperationScope reading;
    const ProfileFile& profile = state_->profile;
    KeySpellings& spellings = state_->spellings;
    const std::string& WorkFile = profile.FileName();
    const ParameterCatalogue& catalogue = InstalledParameters();
    if (const SambaParameter* parameter = catalogue.Find(Key))
        return CatalogueValue(*state_, Section, catalogue, *parameter);
    if (const auto found = RowOfKey(Key)) {
        const std::size_t row = *found, primary = GroupOf(row).First;
        for (ShownValue& shown : TableValuesOf(Settings, *state_, IsGlobalSection(Section) || row < FirstLocalRow ? GlobalName : Section))
            if (shown.Name == ParmTable[primary].Name) {
                if (ParmTable[row].ParmType != ParmTable[primary].ParmType) shown.Value = NegatedMeaning(shown.Value);
                shown.Name = ParmTable[row].Name;
                return shown;
            }
        return ShownValue{ParmTable[row].Name, std::nullopt, "", "default"};
    }
    if (!SambaKeepsKey(WorkFile, Section, Key)) {
        // A share's parametric option that Samba dropped: the share has the global section's, if any.
        if (auto text = profile.ReadValue(GlobalName, Key)) return ShownValue{Key, spellings.Of(GlobalName, Key), *text, "global"};
        return std::nullopt;
    }
    if (auto text = profile.ReadValue(Section, Key)) return ShownValue{Key, spellings.Of(Section, Key), *text, "section"};
    // A module's option ("acl_xattr:ignore system acls") a share does not set is looked up in the
    // global section, wherever it stands there.
    if (Key.find(':') != std::string::npos && !IsGlobalSection(Section))
        if (auto text = profile.ReadValue(GlobalName, Key))
            return ShownValue{Key, spellings.Of(GlobalName, Key), *text, "global"};
    return std::nullopt;
}


std::optional<ShownValue> ValueOf(const DocumentSettings& Settings, const std::string& WorkFile, const std::string& Section,
                                  const std::string& Key) {
    return ShownValueReader(WorkFile).ValueOf(Settings, Section, Key);
}

} // namespace vellicor
