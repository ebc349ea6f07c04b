#include "SectionLines.h"

#include <vector>

#include "FieldValues.h"
#include "Model.h"
#include "ParameterCatalogue.h"
#include "ParameterValues.h"
#include "ServerDefaults.h"
#include "ValueInEffect.h"

namespace vellicor {

namespace {

const std::string GlobalSectionName = "global";  // how a new global section is spelt

// The group's rows whose keys the server reads: those this Samba knows, or all without a catalogue.
std::vector<std::size_t> ReadRows(const RowGroup& group) {
    std::vector<std::size_t> rows;
    if (!InstalledParameters().Empty())
        for (std::size_t row = group.First; row < group.End; ++row)
            if (SambaParameterOf(ParmTable[row])) rows.push_back(row);
    if (rows.empty())
        for (std::size_t row = group.First; row < group.End; ++row) rows.push_back(row);
    return rows;
}

std::vector<std::string> NamesOf(const std::vector<std::size_t>& rows) {
    std::vector<std::string> names;
    for (std::size_t row : rows) names.push_back(ParmTable[row].Name);
    return names;
}

// Of the group's read rows, the one whose key the search finds last, with the text the reader gives it.
template <class LastOf, class Read>
std::optional<AppliedLine> LastLineOf(const RowGroup& group, LastOf lastOf, Read read) {
    const std::vector<std::size_t> rows = ReadRows(group);
    const int last = lastOf(NamesOf(rows));
    if (last < 0) return std::nullopt;
    const std::size_t row = rows[static_cast<std::size_t>(last)];
    auto text = read(ParmTable[row].Name);
    if (!text) return std::nullopt;
    return AppliedLine{row, std::move(*text)};
}

bool SameLine(const std::optional<AppliedLine>& a, const std::optional<AppliedLine>& b) {
    if (!a || !b) return !a && !b;
    return a->Row == b->Row && a->Text == b->Text;
}

// Where one of Samba's rules after loading sets the global section's value (the role's values, a
// list edited by "+x"), the share starts from what the rule gives.
void InheritRuleOfGlobal(ValuesSambaUses& effects, const RowGroup& group, InheritedValues& inherited) {
    const SambaParameter* known = SambaParameterOf(ParmTable[group.First]);
    if (!known) return;
    const auto rule = effects.ByLoadRule(GlobalSectionName, *known);
    if (!rule || !rule->Meaning) return;
    const std::string text = known->Inverse ? NegatedMeaning(*rule->Meaning) : *rule->Meaning;
    if (AssignFromText(ParmTable[group.First], inherited.Values, text))
        inherited.Meaning[group.First - FirstLocalRow] = ServerMeaning(ParmTable[group.First], text);
}

} // namespace

std::optional<AppliedLine> AppliedLineOf(const ProfileFile& Profile, const std::string& Section,
                                         const RowGroup& Group) {
    return LastLineOf(
        Group, [&](const std::vector<std::string>& names) { return Profile.LastKeyOf(Section, names); },
        [&](const std::string& name) { return Profile.ReadValue(Section, name); });
}

// The global line of the group that a share sees: the last of the group's lines above its header.
std::optional<AppliedLine> GlobalLineSeenBy(const ProfileFile& Profile, const std::string& Section,
                                            const RowGroup& Group) {
    return LastLineOf(
        Group, [&](const std::vector<std::string>& names) { return Profile.LastGlobalKeySeenBy(Section, names); },
        [&](const std::string& name) { return Profile.ReadGlobalValueSeenBy(Section, name); });
}

InheritedValues InheritedBy(const ProfileFile& Profile, const std::string& Section, const ServiceSettings& Defaults) {
    InheritedValues inherited;
    const bool isGlobal = IsGlobalSection(Section);
    inherited.Values = isGlobal ? ServerServiceDefaults() : Defaults;
    ValuesSambaUses effects(Profile.FileName(), InstalledParameters());
    for (std::size_t row = FirstLocalRow; row < ParmCount;) {
        const RowGroup group = GroupOf(row);
        auto& meaning = inherited.Meaning[group.First - FirstLocalRow];
        meaning = DefaultMeaningOfGroup(group.First);
        if (!isGlobal) {
            const auto seen = GlobalLineSeenBy(Profile, Section, group);
            const auto applied = AppliedLineOf(Profile, GlobalSectionName, group);
            if (seen) {
                if (const auto seenMeaning = ServerMeaning(ParmTable[seen->Row], seen->Text)) meaning = seenMeaning;
            }
            if (!SameLine(seen, applied)) {
                // The global section changes this value only after the share's header.
                ServiceSettings values = ServerServiceDefaults();
                if (seen) AssignFromText(ParmTable[seen->Row], values, seen->Text);
                std::visit([&](auto member) { inherited.Values.*member = values.*member; },
                           TargetField(ParmTable[group.First], &values));
            }
        }
        if (!isGlobal) InheritRuleOfGlobal(effects, group, inherited);
        row = group.End;
    }
    return inherited;
}

} // namespace vellicor
