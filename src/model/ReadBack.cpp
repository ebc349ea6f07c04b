/*
 * Checks that a changed configuration file would give Samba the values the change was meant to
 * give. For edits to parameters, WrittenFields or WrittenRows lists what was written and
 * CheckValuesReadBack compares it with what Samba would read. For a section put under another
 * name, ValuesOfSection records the values beforehand and CheckSectionReadsBack compares them
 * afterwards. A mismatch throws an Error saying that nothing was written, so the checks have to
 * run before the real file is replaced.
 */
#include "ReadBack.h"

#include <algorithm>

#include "Error.h"
#include "FieldValues.h"
#include "ParmTable.h"
#include "ProfileFile.h"
#include "ProfileSyntax.h"
#include "QuotedText.h"
#include "SambaReading.h"
#include "SambaView.h"
#include "ValueInEffect.h"

namespace vellicor {

namespace {

std::string Place(const std::string& section) { return IsGlobalName(section) ? "[global]" : "[" + section + "]"; }

// An empty meaning is shown as quoted text, so a message keeps it apart from having no meaning at
// all.
std::string Shown(const std::optional<std::string>& meaning) {
    return meaning ? QuotedText(*meaning) : std::string("no value of it");
}

// Read where they stand, as directives: Samba keeps no value of them to compare.
bool IsDirective(const ParameterCatalogue& catalogue, const SambaParameter& parameter) {
    // Goes through the primary, so a synonym is judged like the parameter it stands for.
    const std::string& name = catalogue.PrimaryOf(parameter).Name;
    return name == "include" || name == "copy";
}

} // namespace

// Rows without a counterpart in the catalogue are dropped. What remains carries a text and never
// nullopt, so it is checked as a value set, not as a removal.
std::vector<WrittenValue> WrittenFields(const std::vector<std::size_t>& Rows, const ServiceSettings& Record) {
    std::vector<WrittenValue> written;
    for (const std::size_t row : Rows)
        if (const SambaParameter* known = SambaParameterOf(ParmTable[row]))
            written.push_back({known, FieldText(ParmTable[row], Record)});
    return written;
}

std::vector<WrittenValue> WrittenRows(const ParameterRows& Rows,
                                      const std::function<bool(const ParameterRow&)>& WrittenElsewhere) {
    std::vector<WrittenValue> written;
    for (const ParameterRow& row : Rows.Rows()) {
        // Rows without a staged change, and rows whose key has no known parameter, leave nothing
        // to compare.
        if (!row.Staged || !row.Parameter) continue;
        // A staged row that no longer takes its value from the section stands for a removal,
        // recorded as nullopt. Removals are listed without asking WrittenElsewhere, which filters
        // set values only and may be an empty function.
        const bool removed = row.Source != ValueSource::Section;
        if (removed) written.push_back({row.Parameter, std::nullopt});
        else if (!WrittenElsewhere || !WrittenElsewhere(row)) written.push_back({row.Parameter, row.Value});
    }
    return written;
}

// Returns the notes on values set, and throws at the first removal that did not work.
std::vector<std::string> CheckValuesReadBack(const std::string& FileName, const std::string& Section,
                                             const ParameterCatalogue& Catalogue, const std::vector<WrittenValue>& Written) {
    std::vector<std::string> notes;
    for (const WrittenValue& written : Written) {
        if (!written.Parameter || IsDirective(Catalogue, *written.Parameter)) continue;
        if (written.Value) {
            std::string note = CheckTakesEffect(FileName, Section, Catalogue, *written.Parameter, *written.Value);
            if (!note.empty()) notes.push_back(std::move(note));
            continue;
        }
        // A removal holds when the meaning equals the one the section would have without lines of
        // its own. Only meanings are compared, so a remaining line that changes nothing passes.
        const ValueInEffect effect = ValueSambaReads(FileName, Section, Catalogue, *written.Parameter);
        if (effect.Meaning == MeaningWithoutOwnLines(FileName, Section, Catalogue, *written.Parameter)) continue;
        throw Error(QuotedText(written.Parameter->Name) + " would still be set in " + Place(Section) + ": Samba would use " +
                    Shown(effect.Meaning) + ", " + effect.Why + "; nothing was written");
    }
    return notes;
}

SectionValues ValuesOfSection(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue) {
    const SambaViewFile view(FileName, Catalogue);
    SectionValues values;
    for (const SambaParameter& parameter : Catalogue.All()) {
        // Synonyms are left out because their primary already stands for the group. The entries
        // kept point into the catalogue, which must outlive the result.
        if (parameter.Synonym || parameter.Global || parameter.Name.front() == '-' || IsDirective(Catalogue, parameter))
            continue;
        ValueInEffect effect = ValueSambaUses(view.Path(), Section, Catalogue, parameter);
        // What Samba decides after loading a section follows its name and place, not its lines.
        if (!effect.ByLoadRule) values.emplace_back(&parameter, std::move(effect.Meaning));
    }
    return values;
}

// Values must come from ValuesOfSection on the file as it was before the change. SourceGone is
// true for a rename and false when the source section stays.
void CheckSectionReadsBack(const std::string& FileName, const std::string& Source, const std::string& NewName,
                           const SectionValues& Values, const ParameterCatalogue& Catalogue, bool SourceGone) {
    const SambaViewFile view(FileName, Catalogue);
    const auto spelt = view.SectionAsSpelt(NewName);
    if (!spelt) throw Error("Samba would read no section " + Place(NewName) + " after the change; nothing was written");
    // When both names fold to the same section, as in a mere respelling, looking up the old name
    // would find the new section, so the test is skipped.
    if (SourceGone && NormalSection(Source) != NormalSection(NewName) && view.SectionAsSpelt(Source))
        throw Error("Samba would still read a section " + Place(Source) + " after the change; nothing was written");
    for (const auto& [parameter, meaning] : Values) {
        const ValueInEffect effect = ValueSambaUses(view.Path(), *spelt, Catalogue, *parameter);
        // The load rule is tested again here, since it may apply under the new name though it did
        // not under the old one.
        if (effect.ByLoadRule || effect.Meaning == meaning) continue;
        throw Error(Place(NewName) + " would not have the value of " + QuotedText(parameter->Name) + " that " +
                    Place(Source) + " has (" + Shown(meaning) + "): Samba would use " + Shown(effect.Meaning) + ", " +
                    effect.Why + "; nothing was written");
    }
}

} // namespace vellicor
