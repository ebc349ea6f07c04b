/*
 * Builds the rows of a section by working out what it would inherit for each parameter and then
 * laying the section's own last line over that. rows_ and inherited_ share their indices, and
 * byKey_ leads from each name of a listed group to its row. Set and Reset change only these rows,
 * noting the index in staged_ and, for a reset, in removed_. Apply later turns the noted rows into
 * writes and deletions in the file.
 */
#include "ParameterRows.h"

#include <utility>

#include "Model.h"
#include "ParameterValues.h"
#include "ProfileDocument.h"
#include "ProfileFile.h"
#include "ProfileSyntax.h"
#include "SambaReading.h"
#include "ServerDefaults.h"
#include "ValueText.h"

namespace vellicor {

namespace {

const std::string GlobalSectionName = "global";

// The names of each parameter's group, primary first, built in one pass over the catalogue (asking the
// catalogue group by group would cost a pass per parameter).
std::vector<std::vector<const SambaParameter*>> GroupsOf(const ParameterCatalogue& catalogue, bool globalSection) {
    std::vector<std::vector<const SambaParameter*>> groups;
    std::unordered_map<std::string, std::size_t> byPrimary;
    for (const SambaParameter& parameter : catalogue.All()) {
        if (parameter.Synonym || (parameter.Global && !globalSection)) continue;
        byPrimary.emplace(NormalKey(parameter.Name), groups.size());
        groups.push_back({&parameter});
    }
    // A second pass, because a synonym may stand before its primary in the catalogue. Synonyms of
    // a primary left out above are left out with it.
    for (const SambaParameter& parameter : catalogue.All()) {
        if (!parameter.Synonym) continue;
        const auto found = byPrimary.find(NormalKey(parameter.SynonymOf));
        if (found != byPrimary.end()) groups[found->second].push_back(&parameter);
    }
    return groups;
}

// Keeps the group's order, so an index the profile returns into these names also picks the
// parameter in the group.
std::vector<std::string> NamesOf(const std::vector<const SambaParameter*>& group) {
    std::vector<std::string> names;
    names.reserve(group.size());
    for (const SambaParameter* parameter : group) names.push_back(parameter->Name);
    return names;
}

// A flag's text turned round when the two names hold opposite senses; any other text as it is.
std::string InSenseOf(const SambaParameter& from, const SambaParameter& to, const std::string& text) {
    // With read only as the primary, writeable = on is carried over to it as no.
    if (from.Inverse == to.Inverse) return text;
    const auto flag = SambaBool(text);
    return flag ? BoolToText(!*flag) : text;
}

} // namespace

ParameterRows::ParameterRows(std::string FileName, std::string Section, const ParameterCatalogue& Catalogue)
    : file_(std::move(FileName)), section_(std::move(Section)), catalogue_(Catalogue) {
    const ProfileFile profile(file_);
    std::vector<std::string> keys;
    profile.ReadSection(section_, keys);
    std::unordered_map<std::string, std::string> spelt;  // normal key -> spelling of its last line
    for (const std::string& key : keys) spelt[NormalKey(key)] = key;

    const bool globalSection = IsGlobalSection(section_);
    for (const auto& group : GroupsOf(catalogue_, globalSection)) {
        const std::size_t row = rows_.size();
        ParameterRow entry;
        const SambaParameter& primary = *group.front();
        entry.Parameter = &primary;
        entry.Name = primary.Name;
        if (primary.Deprecated) entry.Marks |= MarkDeprecated;

        const std::vector<std::string> names = NamesOf(group);
        Inherited inherited{ServerDefaultText(primary).value_or(""), ValueSource::Default};
        // The global section has only the default beneath its own lines; a share may also see a
        // global line.
        if (!globalSection) {
            const int seen = profile.LastGlobalKeySeenBy(section_, names);
            if (seen >= 0) {
                const SambaParameter& carrier = *group[static_cast<std::size_t>(seen)];
                // A global text that Samba refuses counts as no line, so the default set above
                // stays.
                if (const auto text = profile.ReadGlobalValueSeenBy(section_, carrier.Name))
                    if (MeaningOf(catalogue_, carrier, *text)) inherited = {InSenseOf(carrier, primary, *text), ValueSource::Global};
            }
        }
        entry.Value = inherited.Value;
        entry.Source = inherited.Source;

        const int last = spelt.empty() ? -1 : profile.LastKeyOf(section_, names);
        if (last >= 0) {
            const SambaParameter& carrier = *group[static_cast<std::size_t>(last)];
            entry.Parameter = &carrier;
            entry.Name = spelt[NormalKey(carrier.Name)];
            entry.Value = profile.ReadValue(section_, carrier.Name).value_or("");
            entry.Source = ValueSource::Section;
            if (carrier.Synonym) entry.Marks |= MarkSynonym;
            // Marks add up: the row is deprecated when either the primary or the name the file
            // uses is.
            if (carrier.Deprecated) entry.Marks |= MarkDeprecated;
            // The row keeps the refused text and Section as its source; only the mark tells that
            // the line has no effect.
            if (!MeaningOf(catalogue_, carrier, entry.Value)) entry.Marks |= MarkInvalid;
            // The row now speaks in the sense of the name in the file, so the inherited text must
            // as well. For a line with writeable, an inherited read only = yes becomes no, and
            // Reset can copy it without converting.
            inherited.Value = InSenseOf(primary, carrier, inherited.Value);
        }
        // Samba's own markers ("-valid") are for its internal use: listed only where a file sets one.
        if (primary.Name.starts_with('-') && entry.Source != ValueSource::Section) continue;
        // Registered only once the row is sure to be kept: the skip above must leave byKey_, rows_
        // and inherited_ untouched, or their indices would drift apart.
        for (const std::string& name : names) byKey_.emplace(NormalKey(name), row);
        rows_.push_back(std::move(entry));
        inherited_.push_back(std::move(inherited));
    }

    // Keys this Samba does not know stay listed, editable as text: they are the user's, never ours to drop.
    for (const std::string& key : keys) {
        const std::string normal = NormalKey(key);
        // Names the catalogue knows were dealt with above. The second test catches an unknown key
        // that the section holds more than once, perhaps in another spelling.
        if (catalogue_.Find(key) || byKey_.count(normal)) continue;
        ParameterRow entry;
        entry.Name = spelt[normal];
        entry.Value = profile.ReadValue(section_, key).value_or("");
        entry.Source = ValueSource::Section;
        entry.Marks = catalogue_.Empty() ? 0u : unsigned(MarkUnknown);  // without a catalogue nothing is known
        byKey_.emplace(normal, rows_.size());
        rows_.push_back(std::move(entry));
        // Keeps inherited_ in step with rows_; without its line an unknown key has nothing to show
        // but empty text.
        inherited_.push_back({"", ValueSource::Default});
    }
}

std::optional<std::size_t> ParameterRows::RowOf(std::string_view Name) const {
    const auto found = byKey_.find(NormalKey(Name));
    if (found == byKey_.end()) return std::nullopt;
    return found->second;
}

std::string ParameterRows::Set(std::size_t Row, const std::string& Value) {
    // Passing a view of the row's own name is sound because Set leaves Name unchanged.
    return Set(Row, rows_[Row].Name, Value);
}

std::string ParameterRows::Set(std::size_t Row, std::string_view Name, const std::string& Value) {
    ParameterRow& row = rows_[Row];
    std::string text = Value;
    if (row.Parameter) {
        const SambaParameter* named = catalogue_.Find(Name);
        // A name that is unknown or belongs to another row turns nothing round: Value is then
        // taken in the row's own sense.
        if (named && RowOf(Name) == Row) text = InSenseOf(*named, *row.Parameter, Value);
        if (std::string accepts = WhatItAccepts(*row.Parameter, text); !accepts.empty()) return accepts;
    }
    // Checked for unknown keys too, which have no type to test the text against.
    if (std::string why = WhyNotReadable(row.Name, text); !why.empty()) return why;
    row.Value = std::move(text);
    row.Source = ValueSource::Section;
    row.Marks &= ~MarkInvalid;
    // An index enters staged_ once, however often the row is edited; the latest Set or Reset
    // decides whether Apply writes or removes. Setting a value after a reset therefore has to take
    // the row out of removed_.
    if (!row.Staged) staged_.push_back(Row);
    row.Staged = true;
    removed_.erase(Row);
    return "";
}

// Name and Parameter stay as the file had them, which fits because the inherited text is already
// in that sense. The invalid mark goes, since the refused text is no longer shown.
void ParameterRows::Reset(std::size_t Row) {
    ParameterRow& row = rows_[Row];
    row.Value = inherited_[Row].Value;
    row.Source = inherited_[Row].Source;
    row.Marks &= ~MarkInvalid;
    if (!row.Staged) staged_.push_back(Row);
    row.Staged = true;
    removed_.insert(Row);
}

void ParameterRows::Apply(const std::string& Section, const std::function<bool(const ParameterRow&)>& WrittenElsewhere) {
    ProfileFile profile(file_);
    for (const std::size_t index : staged_) {
        const ParameterRow& row = rows_[index];
        const bool remove = removed_.count(index) != 0;
        // A removal goes through even for a setting another editor holds: that editor leaves a line alone
        // whose value did not change.
        if (!remove && WrittenElsewhere && WrittenElsewhere(row)) continue;
        // A known parameter goes through the group-aware functions, which may change the line of
        // another synonym, or drop the lines when the value equals the inherited one.
        if (row.Parameter) {
            if (remove) RemoveParameter(file_, Section, catalogue_, *row.Parameter);
            else WriteParameter(file_, Section, catalogue_, *row.Parameter, row.Value);
        } else {
            // An unknown key has no synonyms or default to consider, so its own line is edited
            // directly.
            if (remove) profile.DeleteKey(Section, row.Name);
            else profile.WriteString(Section, row.Name, row.Value);
        }
    }
}

} // namespace vellicor
