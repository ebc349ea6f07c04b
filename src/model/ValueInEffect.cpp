#include "ValueInEffect.h"

#include <vector>

#include "Error.h"
#include "ParameterValues.h"
#include "ProfileDocument.h"
#include "ProfileFile.h"
#include "ProfileSyntax.h"
#include "QuotedText.h"

namespace vellicor {

namespace {

bool IsNamed(const std::string& section, const char* name) { return NormalSection(section) == NormalSection(name); }

bool Is(const SambaParameter& primary, const char* name) { return NormalKey(primary.Name) == NormalKey(name); }

std::string LineText(const std::string& key, const std::string& text) { return QuotedText(key + " = " + text); }

// The meaning of the group's line at Index, with where it stands for a message.
ValueInEffect FromLine(const ParameterCatalogue& catalogue, const std::vector<const SambaParameter*>& group, int index,
                       const std::optional<std::string>& text, const std::string& place) {
    ValueInEffect effect;
    if (index < 0 || !text) return effect;
    const SambaParameter& carrier = *group[static_cast<std::size_t>(index)];
    effect.Meaning = MeaningOf(catalogue, carrier, *text);
    effect.Why = effect.Meaning ? "from " + place + "'s line " + LineText(carrier.Name, *text)
                                : "Samba refuses " + place + "'s line " + LineText(carrier.Name, *text) + " and ignores it";
    return effect;
}

// The section's own value, else what it inherits (a share: the global lines above its header), else the
// default. Unsure is set when an include or copy after the line that counts may set the value again.
ValueInEffect AsTheFileSays(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue,
                            const SambaParameter& primary) {
    const auto group = catalogue.GroupOf(primary);
    std::vector<std::string> names;
    for (const SambaParameter* name : group) names.push_back(name->Name);
    std::vector<std::string> marked = names;
    marked.insert(marked.end(), {"include", "copy"});
    const int markedCount = static_cast<int>(names.size());
    const bool global = IsGlobalName(section);
    const std::string place = global ? "[global]" : "[" + section + "]";

    std::string unsure;
    if (profile.LastKeyOf(section, marked) >= markedCount)
        unsure = "an include or copy line in " + place + " after it may set it again";
    const int own = profile.LastKeyOf(section, names);
    if (own >= 0) {
        ValueInEffect effect = FromLine(catalogue, group, own, profile.ReadValue(section, names[static_cast<std::size_t>(own)]), place);
        effect.Unsure = unsure;
        return effect;
    }
    if (!global && !primary.Global) {
        if (unsure.empty() && profile.LastGlobalKeySeenBy(section, marked) >= markedCount)
            unsure = "an include or copy line of [global] above " + place + " may set it";
        const int seen = profile.LastGlobalKeySeenBy(section, names);
        if (seen >= 0) {
            ValueInEffect effect = FromLine(catalogue, group, seen,
                                            profile.ReadGlobalValueSeenBy(section, names[static_cast<std::size_t>(seen)]),
                                            "[global] above " + place);
            effect.Unsure = unsure;
            return effect;
        }
    }
    ValueInEffect effect;
    if (primary.Default) effect.Meaning = MeaningOf(catalogue, primary, *primary.Default);
    effect.Why = "its default";
    effect.Unsure = unsure;
    return effect;
}

ValueInEffect ValueIn(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue,
                      const SambaParameter& primary);

// Whether the flag of that name comes out as "no" in the section, as Samba reads it.
bool IsOff(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue, const char* name) {
    const SambaParameter* parameter = catalogue.Find(name);
    return parameter && ValueIn(profile, section, catalogue, catalogue.PrimaryOf(*parameter)).Meaning == "no";
}

bool IsOn(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue, const char* name) {
    const SambaParameter* parameter = catalogue.Find(name);
    return parameter && ValueIn(profile, section, catalogue, catalogue.PrimaryOf(*parameter)).Meaning == "yes";
}

bool IsRegistryBackend(const ProfileFile& profile, const ParameterCatalogue& catalogue) {
    const SambaParameter* backend = catalogue.Find("config backend");
    return backend && AsTheFileSays(profile, "global", catalogue, catalogue.PrimaryOf(*backend)).Meaning == "registry";
}

bool HasNoPath(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue) {
    for (const char* name : {"path", "msdfs proxy"}) {
        const SambaParameter* parameter = catalogue.Find(name);
        if (!parameter) return false;
        const auto meaning = AsTheFileSays(profile, section, catalogue, catalogue.PrimaryOf(*parameter)).Meaning;
        if (!meaning || !meaning->empty()) return false;
    }
    return true;
}

// What Samba sets after it has read a share, whatever the file says.
std::optional<ValueInEffect> ForcedAfterLoad(const ProfileFile& profile, const std::string& section,
                                             const ParameterCatalogue& catalogue, const SambaParameter& primary) {
    if (IsGlobalName(section)) {
        // The client's older authentications stand only on the ones below them.
        if (Is(primary, "client lanman auth") && IsOn(profile, section, catalogue, "client NTLMv2 auth"))
            return ValueInEffect{"no", "as Samba turns it off while \"client NTLMv2 auth\" is yes", ""};
        if (Is(primary, "client plaintext auth") && IsOff(profile, section, catalogue, "client lanman auth"))
            return ValueInEffect{"no", "as Samba turns it off while \"client lanman auth\" is in effect no", ""};
        return std::nullopt;
    }
    if (IsNamed(section, "printers") && Is(primary, "printable"))
        return ValueInEffect{"yes", "as Samba makes [printers] printable whatever the file says", ""};
    if (IsNamed(section, "printers") && Is(primary, "browseable"))
        return ValueInEffect{"no", "as Samba hides [printers] from the browse list whatever the file says", ""};
    if (Is(primary, "available") && !IsNamed(section, "homes") && HasNoPath(profile, section, catalogue))
        return ValueInEffect{"no", "as Samba makes a share without a path unavailable", ""};
    return std::nullopt;
}

ValueInEffect ValueIn(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue,
                      const SambaParameter& primary) {
    if (auto forced = ForcedAfterLoad(profile, section, catalogue, primary)) return *forced;
    ValueInEffect effect = AsTheFileSays(profile, section, catalogue, primary);
    // With its configuration in the registry, Samba reads the file's other lines no more.
    if (effect.Unsure.empty() && !Is(primary, "config backend") && IsRegistryBackend(profile, catalogue))
        effect.Unsure = "\"config backend = registry\" makes Samba take its settings from the registry";
    return effect;
}

} // namespace

ValueInEffect ValueSambaUses(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                             const SambaParameter& Parameter) {
    const SambaParameter& primary = Catalogue.PrimaryOf(Parameter);
    if (primary.Global && !IsGlobalName(Section))
        return {std::nullopt, "as it is a global parameter, which Samba ignores in a share (set it in [global])", ""};
    const ProfileFile profile(FileName);
    return ValueIn(profile, Section, Catalogue, primary);
}

std::string CheckTakesEffect(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                             const SambaParameter& Parameter, const std::string& Value) {
    // These two are read where they stand, as directives; Samba keeps no value of them to compare.
    if (Is(Catalogue.PrimaryOf(Parameter), "include") || Is(Catalogue.PrimaryOf(Parameter), "copy")) return {};
    const auto asked = MeaningOf(Catalogue, Parameter, Value);
    const ValueInEffect effect = ValueSambaUses(FileName, Section, Catalogue, Parameter);
    const std::string place = IsGlobalName(Section) ? "[global]" : "[" + Section + "]";
    if (effect.Meaning == asked) {
        if (effect.Unsure.empty()) return {};
        return QuotedText(Parameter.Name) + " in " + place + " is written, but the file alone cannot tell whether it takes effect: " +
               effect.Unsure;
    }
    throw Error(QuotedText(Parameter.Name + " = " + Value) + " would not take effect in " + place + ": Samba would use " +
                (effect.Meaning ? QuotedText(*effect.Meaning) : std::string("no value of it")) + ", " + effect.Why +
                "; nothing was written");
}

} // namespace vellicor
