/*
 * Works out which value Samba ends up using for a parameter in a section, and why, in words fit
 * for a message. A query goes to the primary of the parameter's group and tries the rules in
 * order: what is forced after loading, the commands a printing style sets, an edited list, and
 * last the plain line, the inherited line or the default. Facts of the global section that many
 * values depend on are worked out once and shared by the values of one read. On top stand a reader
 * for many values of one file, queries through a view of the file, and the check that a requested
 * value takes effect.
 */
#include "ValueInEffect.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "Error.h"
#include "FileIo.h"
#include "ParameterValues.h"
#include "PrintStyles.h"
#include "ProfileCache.h"
#include "ProfileDocument.h"
#include "ProfileFile.h"
#include "ProfileSyntax.h"
#include "QuotedText.h"
#include "SambaReading.h"
#include "SambaView.h"
#include "ScratchFiles.h"

namespace vellicor {

namespace {

// Both names are normalized, so another spelling of the section still matches.
bool IsNamed(const std::string& section, const char* name) { return NormalSection(section) == NormalSection(name); }

// Expects the primary of a group: a rule that names the primary then covers the group's synonyms
// too.
bool Is(const SambaParameter& primary, const char* name) { return SameKey(primary.Name, name); }

std::string LineText(const std::string& key, const std::string& text) { return QuotedText(key + " = " + text); }

// The meaning of the group's line at Index, with where it stands for a message.
ValueInEffect FromLine(const ParameterCatalogue& catalogue, const std::vector<const SambaParameter*>& group, int index,
                       const std::optional<std::string>& text, const std::string& place) {
    ValueInEffect effect;
    // No line found: the result has neither a meaning nor a reason.
    if (index < 0 || !text) return effect;
    const SambaParameter& carrier = *group[static_cast<std::size_t>(index)];
    // The text is read by the name that stands on the line, not by the primary, since a synonym
    // may be the inverse of it and its "no" then means the primary's "yes".
    effect.Meaning = MeaningOf(catalogue, carrier, *text);
    effect.Why = effect.Meaning ? "from " + place + "'s line " + LineText(carrier.Name, *text)
                                : "Samba refuses " + place + "'s line " + LineText(carrier.Name, *text) + " and ignores it";
    return effect;
}

// What the global section decides for the values of every section (the role of an active directory
// domain controller, the settings held in the registry, whether the file has a share), worked out when
// first asked and kept while the file is read: each value shown depends on them.
class GlobalFacts {
public:
    // Only references are kept, so the profile and the catalogue must outlive this object.
    GlobalFacts(const ProfileFile& profile, const ParameterCatalogue& catalogue) : profile_(profile), catalogue_(catalogue) {}

    bool ActiveDirectoryDc();
    bool RegistryBackend();
    bool HasShare();

private:
    const ProfileFile& profile_;
    const ParameterCatalogue& catalogue_;
    // Each stays empty until first asked and is not worked out again afterwards, so one object
    // serves one state of the file.
    std::optional<bool> activeDirectoryDc_, registryBackend_, hasShare_;
};

// The defaults the server role changes, where nothing in the file sets the value.
std::optional<ValueInEffect> RoleDefault(const SambaParameter& primary, GlobalFacts& facts);

// The section's own value, else what it inherits (a share: the global lines above its header), else the
// default. Unsure is set when an include or copy after the line that counts may set the value again.
ValueInEffect AsTheFileSays(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue,
                            const SambaParameter& primary, GlobalFacts& facts) {
    // names is filled in the order of group, so an index LastKeyOf gives for names also picks the
    // parameter in group.
    const auto group = catalogue.GroupOf(primary);
    std::vector<std::string> names;
    for (const SambaParameter* name : group) names.push_back(name->Name);
    std::vector<std::string> marked = names;
    marked.insert(marked.end(), {"include", "copy"});
    // include and copy stand behind the group's names, so an index from here on means one of them.
    // For a group of two names, include is 2 and copy is 3.
    const int markedCount = static_cast<int>(names.size());
    const bool global = IsGlobalName(section);
    const std::string place = global ? "[global]" : "[" + section + "]";

    std::string unsure;
    // Only the last matching line counts: an include above the key's own line gives the key's
    // index instead and raises no doubt.
    if (profile.LastKeyOf(section, marked) >= markedCount)
        unsure = "an include or copy line in " + place + " after it may set it again";
    const int own = profile.LastKeyOf(section, names);
    // An own line ends the search even when Samba refuses its text. The effect then has no
    // meaning, and neither the inherited value nor the default takes its place.
    if (own >= 0) {
        ValueInEffect effect = FromLine(catalogue, group, own, profile.ReadValue(section, names[static_cast<std::size_t>(own)]), place);
        effect.Unsure = unsure;
        return effect;
    }
    if (!global && !primary.Global) {
        // A doubt from the share itself is kept, as its lines come after the global ones above its
        // header.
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
    // The role's default replaces the whole effect, its Unsure included, so the doubt is filled in
    // only after this step.
    if (auto role = RoleDefault(primary, facts)) effect = *role;
    effect.Unsure = unsure;
    return effect;
}

// Declared ahead because the calls go in a circle: ValueIn asks ForcedAfterLoad, which asks IsOn
// and IsOff, which ask ValueIn about another parameter.
ValueInEffect ValueIn(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue,
                      const SambaParameter& primary, GlobalFacts& facts);

// Whether the flag of that name comes out as "no" in the section, as Samba reads it.
bool IsOff(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue, const char* name,
           GlobalFacts& facts) {
    // A name the catalogue does not know gives false here and in IsOn, and so does a value without
    // a meaning. The two are therefore not each other's opposite.
    const SambaParameter* parameter = catalogue.Find(name);
    return parameter && ValueIn(profile, section, catalogue, catalogue.PrimaryOf(*parameter), facts).Meaning == "no";
}

// Compares with the primary's meaning, so a flag set through an inverse synonym is judged by what
// it means and not by its text.
bool IsOn(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue, const char* name,
          GlobalFacts& facts) {
    const SambaParameter* parameter = catalogue.Find(name);
    return parameter && ValueIn(profile, section, catalogue, catalogue.PrimaryOf(*parameter), facts).Meaning == "yes";
}

bool GlobalFacts::RegistryBackend() {
    if (!registryBackend_) {
        const SambaParameter* backend = catalogue_.Find("config backend");
        // A catalogue without the parameter counts as no registry, and that answer is kept as
        // well.
        registryBackend_ =
            backend && AsTheFileSays(profile_, "global", catalogue_, catalogue_.PrimaryOf(*backend), *this).Meaning == "registry";
    }
    return *registryBackend_;
}

// True only when both parameters are known and both come out as the empty text. A share with an
// empty path but a value for "msdfs proxy" has somewhere to lead and gives false.
bool HasNoPath(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue,
               GlobalFacts& facts) {
    for (const char* name : {"path", "msdfs proxy"}) {
        const SambaParameter* parameter = catalogue.Find(name);
        if (!parameter) return false;
        const auto meaning = AsTheFileSays(profile, section, catalogue, catalogue.PrimaryOf(*parameter), facts).Meaning;
        // No meaning at all, as from a refused line, is not the same as an empty one: the share is
        // then not taken for one without a path.
        if (!meaning || !meaning->empty()) return false;
    }
    return true;
}

const std::string ActiveDirectoryDc = "as Samba sets it so for an active directory domain controller";

// Reads the role and the security with AsTheFileSays and not ValueIn. ValueIn begins with
// ForcedAfterLoad, which asks facts.ActiveDirectoryDc(), and that is still waiting for this
// result: the calls would not end.
bool IsActiveDirectoryDc(const ProfileFile& profile, const ParameterCatalogue& catalogue, GlobalFacts& facts) {
    const SambaParameter* role = catalogue.Find("server role");
    if (!role) return false;
    const auto meaning = AsTheFileSays(profile, "global", catalogue, catalogue.PrimaryOf(*role), facts).Meaning;
    // A role without a meaning differs from all three spellings, so it returns false here.
    if (meaning != "activedirectorydomaincontroller" && meaning != "domaincontroller" && meaning != "dc") return false;
    // A domain's security makes the server a member of it, whatever role the file names.
    const SambaParameter* security = catalogue.Find("security");
    if (!security) return true;
    const auto by = AsTheFileSays(profile, "global", catalogue, catalogue.PrimaryOf(*security), facts).Meaning;
    // A security without a meaning passes both tests and leaves the decision to the role. With the
    // role "dc" and the security "ads" the result is false.
    return by != "domain" && by != "ads";
}

bool GlobalFacts::ActiveDirectoryDc() {
    // The answer is stored only once the call has returned, so nothing called on the way may ask
    // for it.
    if (!activeDirectoryDc_) activeDirectoryDc_ = IsActiveDirectoryDc(profile_, catalogue_, *this);
    return *activeDirectoryDc_;
}

// Whether the file has a share: Samba sets what the role forces on shares when it meets the first.
bool GlobalFacts::HasShare() {
    if (!hasShare_) {
        std::vector<std::string> sections;
        profile_.ReadSections(sections);
        // [homes] and [printers] count as shares here, as does any other section that is not the
        // global one.
        hasShare_ = std::any_of(sections.begin(), sections.end(), [](const std::string& name) { return !IsGlobalName(name); });
    }
    return *hasShare_;
}

std::optional<ValueInEffect> RoleDefault(const SambaParameter& primary, GlobalFacts& facts) {
    // The name must be tested first. Reading "server role" and "security" can reach this function
    // as well, and asking for the role before looking at the name would start the same question
    // over again without end.
    if (Is(primary, "vfs objects") && facts.ActiveDirectoryDc())
        return ValueInEffect{"dfs_samba4 acl_xattr", "its default for an active directory domain controller", "", true};
    return std::nullopt;
}

// The names of the parameter's group, with the name of a second parameter's group after them.
std::vector<std::string> NamesWith(const ParameterCatalogue& catalogue, const SambaParameter& primary,
                                   const SambaParameter* other) {
    // The primary's own group comes first, so an index below that group's size is one of its names
    // and a higher one belongs to the other parameter. SetByPrintingStyle relies on this order.
    std::vector<std::string> names;
    for (const SambaParameter* name : catalogue.GroupOf(primary)) names.push_back(name->Name);
    if (other)
        for (const SambaParameter* name : catalogue.GroupOf(*other)) names.push_back(name->Name);
    return names;
}

// A share's "printing =" line sets its print commands anew, over its own earlier lines and what it
// inherits; the global section's line does not.
std::optional<ValueInEffect> SetByPrintingStyle(const ProfileFile& profile, const std::string& section,
                                                const ParameterCatalogue& catalogue, const SambaParameter& primary) {
    if (IsGlobalName(section) || !IsPrintCommand(NormalKey(primary.Name))) return std::nullopt;
    const SambaParameter* printing = catalogue.Find("printing");
    if (!printing) return std::nullopt;
    const std::vector<std::string> names = NamesWith(catalogue, primary, printing);
    const auto commandCount = static_cast<int>(catalogue.GroupOf(primary).size());
    // One search over both groups tells which line comes last. With two names for the command and
    // one for printing, 2 is a printing line that wins, 0 or 1 is a command line below it that
    // stands, and a negative index means neither is there.
    const int last = profile.LastKeyOf(section, names);
    if (last < commandCount) return std::nullopt;
    const std::string& name = names[static_cast<std::size_t>(last)];
    const auto text = profile.ReadValue(section, name);
    // The name was taken from the catalogue's own groups, which is why the result of Find is used
    // without a test.
    const auto style = text ? MeaningOf(catalogue, *catalogue.Find(name), *text) : std::nullopt;
    const auto command = style ? PrintCommandOfStyle(*style, NormalKey(primary.Name)) : std::nullopt;
    // A refused style, or one that has no such command, leaves the value to the rules that follow.
    if (!command) return std::nullopt;
    return ValueInEffect{*command, "as [" + section + "]'s line " + LineText(name, *text) + " sets its print commands", "",
                         true};
}

// A list read over the one it had before: Samba's default, then the global lines a share sees.
std::string ListBefore(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue,
                       const SambaParameter& primary) {
    std::string list = primary.Default.value_or("");
    // For the global section and for global parameters there is nothing to inherit, so the default
    // alone comes before the line.
    if (IsGlobalName(section) || primary.Global) return list;
    const std::vector<std::string> names = NamesWith(catalogue, primary, nullptr);
    const int seen = profile.LastGlobalKeySeenBy(section, names);
    if (seen < 0) return list;
    const auto text = profile.ReadGlobalValueSeenBy(section, names[static_cast<std::size_t>(seen)]);
    if (!text) return list;
    // A global line that Samba refuses leaves the default as the list before.
    return SambaList(list, *text).value_or(list);
}

bool HasElements(const std::string& text) {
    // Blanks and commas only separate elements, so a text such as " , " has none and counts as an
    // empty list.
    return text.find_first_not_of(" \t\n\r\f\v,") != std::string::npos;
}

// A list whose text edits the one before it ("+x -y"), or that is empty and keeps it.
std::optional<ValueInEffect> EditedList(const ProfileFile& profile, const std::string& section,
                                        const ParameterCatalogue& catalogue, const SambaParameter& primary) {
    if (primary.Type != SambaType::List) return std::nullopt;
    // A global parameter is looked up in [global], whatever section was asked.
    const std::string where = IsGlobalName(section) || primary.Global ? "global" : section;
    const std::vector<std::string> names = NamesWith(catalogue, primary, nullptr);
    const int own = profile.LastKeyOf(where, names);
    const bool inherits = own < 0 && !IsGlobalName(where);
    // The share's own line goes first, then the last global line it sees. In [global] a missing
    // line gives -1, as nothing stands behind it.
    const int line = own >= 0 ? own : inherits ? profile.LastGlobalKeySeenBy(where, names) : -1;
    if (line < 0) return std::nullopt;
    const std::string& name = names[static_cast<std::size_t>(line)];
    const auto text = inherits ? profile.ReadGlobalValueSeenBy(where, name) : profile.ReadValue(where, name);
    if (!text) return std::nullopt;
    // An inherited line was itself read over the default alone, while an own line is read over the
    // default and the inherited line together. With the default "a b", the global line "+c" and
    // the share's "-a", the share's line edits "a b c".
    const std::string before = inherits ? primary.Default.value_or("") : ListBefore(profile, where, catalogue, primary);
    const auto list = SambaList(before, *text);
    // The list came out just as written, so the line edited nothing and AsTheFileSays can explain
    // it as a plain line. A refused list has no value, is not equal to the text, and goes on to
    // the next test.
    if (list == *text) return std::nullopt;
    const std::string place = inherits ? "[global] above [" + where + "]" : IsGlobalName(where) ? "[global]" : "[" + where + "]";
    if (!list) return ValueInEffect{std::nullopt, "Samba refuses " + place + "'s line " + LineText(name, *text), "", true};
    return ValueInEffect{*list,
                         HasElements(*text) ? "as " + place + "'s line " + LineText(name, *text) + " edits the list before it"
                                            : "as an empty list keeps the one before it",
                         "", true};
}

std::string Capitals(std::string text) {
    // toupper is defined only for EOF and the values of unsigned char; without the cast a byte
    // above 127 could reach it as a negative number.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A value the file gives that Samba reads in its own way after loading: the realm in capitals, a
// credit limit below one as the default.
void AdjustedAfterLoad(const ParameterCatalogue& catalogue, const SambaParameter& primary, ValueInEffect& effect) {
    if (!effect.Meaning) return;
    if (Is(primary, "realm")) {
        const std::string upper = Capitals(*effect.Meaning);
        // A realm already in capitals keeps the reason that names its line and is not marked as
        // the work of a load rule.
        if (upper == *effect.Meaning) return;
        // The whole effect is replaced, so the doubt about a later include has to be carried over
        // by hand.
        effect = {upper, "as Samba writes the realm in capitals", effect.Unsure, true};
    } else if (Is(primary, "smb2 max credits") && SambaInteger(*effect.Meaning) < 1 && primary.Default) {
        effect = {MeaningOf(catalogue, primary, *primary.Default), "as Samba takes its default for a value below 1",
                  effect.Unsure, true};
    }
}

// What Samba sets after it has read a share, whatever the file says.
std::optional<ValueInEffect> ForcedAfterLoad(const ProfileFile& profile, const std::string& section,
                                             const ParameterCatalogue& catalogue, const SambaParameter& primary,
                                             GlobalFacts& facts) {
    // These rules come before those for [global] and for shares, because they touch both.
    if (facts.ActiveDirectoryDc()) {
        if (IsGlobalName(section) && Is(primary, "passdb backend")) return ValueInEffect{"samba_dsdb", ActiveDirectoryDc, "", true};
        // The DOS attributes are stored, not mapped: in [global] whatever it says, in a share unless it says.
        const bool stored = Is(primary, "store dos attributes");
        const bool mapped = Is(primary, "map archive") || Is(primary, "map hidden") || Is(primary, "map system") ||
                            Is(primary, "map readonly");
        // LastKeyOf looks at the share's own lines only. With a share in the file, "map archive =
        // yes" in [global] therefore comes out as "no" there and in each share that does not set
        // it itself; a share with its own line keeps that line's value.
        if ((stored || mapped) && facts.HasShare() &&
            (IsGlobalName(section) || profile.LastKeyOf(section, NamesWith(catalogue, primary, nullptr)) < 0))
            return ValueInEffect{stored ? "yes" : "no", ActiveDirectoryDc, "", true};
    }
    if (IsGlobalName(section)) {
        // The client's older authentications stand only on the ones below them.
        if (Is(primary, "client lanman auth") && IsOn(profile, section, catalogue, "client NTLMv2 auth", facts))
            return ValueInEffect{"no", "as Samba turns it off while \"client NTLMv2 auth\" is yes", "", true};
        // IsOff goes back through ValueIn and so meets the rule above. With "client NTLMv2 auth"
        // yes, lanman turns out as "no" and plaintext follows, even if the file sets both to yes.
        // The chain ends there, since no rule here forces "client NTLMv2 auth".
        if (Is(primary, "client plaintext auth") && IsOff(profile, section, catalogue, "client lanman auth", facts))
            return ValueInEffect{"no", "as Samba turns it off while \"client lanman auth\" is in effect no", "", true};
        // The rules below are for shares alone, so [global] must not get past this point.
        return std::nullopt;
    }
    if (IsNamed(section, "printers") && Is(primary, "printable"))
        return ValueInEffect{"yes", "as Samba makes [printers] printable whatever the file says", "", true};
    if (IsNamed(section, "printers") && Is(primary, "browseable"))
        return ValueInEffect{"no", "as Samba hides [printers] from the browse list whatever the file says", "", true};
    // [homes] is left out because its path can come from the user's home directory and need not be
    // in the file.
    if (Is(primary, "available") && !IsNamed(section, "homes") && HasNoPath(profile, section, catalogue, facts))
        return ValueInEffect{"no", "as Samba makes a share without a path unavailable", "", true};
    return std::nullopt;
}

ValueInEffect ValueIn(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue,
                      const SambaParameter& primary, GlobalFacts& facts) {
    // A forced value holds whatever the lines say, so it returns before the adjustments and before
    // a doubt is added.
    if (auto forced = ForcedAfterLoad(profile, section, catalogue, primary, facts)) return *forced;
    ValueInEffect effect;
    if (auto printing = SetByPrintingStyle(profile, section, catalogue, primary))
        effect = *printing;
    else if (auto list = EditedList(profile, section, catalogue, primary))
        effect = *list;
    else
        effect = AsTheFileSays(profile, section, catalogue, primary, facts);
    // Runs after all three ways of finding a value, since an adjustment depends on the value and
    // not on where it came from.
    AdjustedAfterLoad(catalogue, primary, effect);
    // With its configuration in the registry, Samba reads the file's other lines no more.
    if (effect.Unsure.empty() && !Is(primary, "config backend") && facts.RegistryBackend())
        effect.Unsure = "\"config backend = registry\" makes Samba take its settings from the registry";
    return effect;
}

// Samba ignores a global parameter inside a share, so that case gets no meaning but a reason,
// which CheckTakesEffect can put in its error. Other cases are answered for the primary: someone
// asking for an inverse synonym has to negate the meaning.
ValueInEffect UsedIn(const ProfileFile& profile, const std::string& section, const ParameterCatalogue& catalogue,
                     const SambaParameter& parameter, GlobalFacts& facts) {
    const SambaParameter& primary = catalogue.PrimaryOf(parameter);
    if (primary.Global && !IsGlobalName(section))
        return {std::nullopt, "as it is a global parameter, which Samba ignores in a share (set it in [global])", ""};
    return ValueIn(profile, section, catalogue, primary, facts);
}

} // namespace

// Only a share's parametric option, a key with a colon, can be dropped: it counts only under the
// last of the share's headers. For other keys the answer is true without a look at the file, so
// true does not say that the section sets the key.
bool SambaKeepsKey(const std::string& FileName, const std::string& Section, const std::string& Key) {
    if (IsGlobalName(Section) || Key.find(':') == std::string::npos) return true;
    for (const std::string& key : ProfileFile(FileName).KeysUnderLastHeader(Section))
        if (SameKey(key, Key)) return true;
    return false;
}

std::optional<ValueInEffect> ValueByLoadRule(const std::string& FileName, const std::string& Section,
                                             const ParameterCatalogue& Catalogue, const SambaParameter& Parameter) {
    ValueInEffect effect = ValueSambaUses(FileName, Section, Catalogue, Parameter);
    // No result means that the file's lines or the default decide the value, not that it has none.
    if (!effect.ByLoadRule) return std::nullopt;
    return effect;
}

ValueInEffect ValueSambaUses(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                             const SambaParameter& Parameter) {
    // The profile and the facts live for this one call. For many values of one file
    // ValuesSambaUses keeps both.
    const ProfileFile profile(FileName);
    GlobalFacts facts(profile, Catalogue);
    return UsedIn(profile, Section, Catalogue, Parameter, facts);
}

struct ValuesSambaUses::State {
    State(const std::string& fileName, const ParameterCatalogue& catalogue)
        : profile(fileName), catalogue(catalogue), facts(profile, catalogue) {}
    // facts holds a reference to this member and is initialized from it, so profile stays declared
    // before it. A copied State would still refer to the profile of the first one.
    const ProfileFile profile;
    const ParameterCatalogue& catalogue;
    GlobalFacts facts;
    // The value last asked, of a section and a primary: a value shown asks for its own more than once.
    const SambaParameter* lastPrimary = nullptr;
    std::string lastSection;
    ValueInEffect last;
};

ValuesSambaUses::ValuesSambaUses(const std::string& FileName, const ParameterCatalogue& Catalogue)
    : state_(std::make_unique<State>(FileName, Catalogue)) {}
// Defined here because unique_ptr needs the complete State to destroy it.
ValuesSambaUses::~ValuesSambaUses() = default;

ValueInEffect ValuesSambaUses::Of(const std::string& Section, const SambaParameter& Parameter) {
    State& state = *state_;
    const SambaParameter* primary = &state.catalogue.PrimaryOf(Parameter);
    // The primary is compared, so synonyms asked one after the other share the kept answer. The
    // section is compared as spelt: another spelling only costs a new calculation.
    if (primary != state.lastPrimary || Section != state.lastSection) {
        state.last = UsedIn(state.profile, Section, state.catalogue, *primary, state.facts);
        // The key is updated after the value, so if UsedIn throws, the key still belongs to the
        // value kept before.
        state.lastPrimary = primary;
        state.lastSection = Section;
    }
    return state.last;
}

std::optional<ValueInEffect> ValuesSambaUses::ByLoadRule(const std::string& Section, const SambaParameter& Parameter) {
    ValueInEffect effect = Of(Section, Parameter);
    if (!effect.ByLoadRule) return std::nullopt;
    return effect;
}

namespace {

ValueInEffect ValueInView(const SambaViewFile& view, const std::string& section, const ParameterCatalogue& catalogue,
                          const SambaParameter& parameter) {
    ValueInEffect effect = ValueSambaUses(view.Path(), section, catalogue, parameter);
    const auto& includes = view.Reading().Includes;
    // Only an include that depends on the client leaves something open in the view; without one
    // the doubt is dropped below.
    const bool byClient = std::any_of(includes.begin(), includes.end(), [](const IncludeLine& include) {
        return include.State == IncludeState::DependsOnClient;
    });
    if (!byClient) effect.Unsure.clear();
    return effect;
}

} // namespace

ValueInEffect ValueSambaReads(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                              const SambaParameter& Parameter) {
    // Unlike ValueSambaUses, this asks the view and not the file itself, so lines from included
    // files take part.
    const SambaViewFile view(FileName, Catalogue);
    return ValueInView(view, Section, Catalogue, Parameter);
}

std::optional<std::string> MeaningWithoutOwnLines(const std::string& FileName, const std::string& Section,
                                                  const ParameterCatalogue& Catalogue, const SambaParameter& Parameter) {
    // The lines are taken out of a copy; the cached document keeps them.
    ProfileDocument without = CachedFileForReading(FileName).document;
    // Each name of the group has to go, or a synonym's line would still set the value.
    for (const SambaParameter* name : Catalogue.GroupOf(Parameter)) without.RemoveKey(Section, name->Name);
    ScratchFile scratch("vellicor-without-");
    // The tests run from left to right and stop at the first failure. The file has to be written
    // and closed before the view below reads it.
    if (scratch.ErrorNumber() || scratch.Write(without.Serialize()) || scratch.Close())
        throw Error("cannot make a scratch file in " + TemporaryFolder());
    std::optional<std::string> meaning;
    {
        // The inner block ends the view before the scratch file is forgotten.
        const SambaViewFile view(scratch.Path(), Catalogue);
        // Only the meaning is wanted here, so there is no need to sort out the doubts as
        // ValueInView does.
        meaning = ValueSambaUses(view.Path(), Section, Catalogue, Parameter).Meaning;
    }
    ProfileFile::ForgetFile(scratch.Path());
    return meaning;
}

// Expects the file to hold the new line already, since it compares the request with what Samba
// would read from there. An empty result means the value takes effect, a text is a warning that it
// may not, and an Error means that it does not. The error says that nothing was written, so the
// caller must then drop the change.
std::string CheckTakesEffect(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                             const SambaParameter& Parameter, const std::string& Value) {
    // These two are read where they stand, as directives; Samba keeps no value of them to compare.
    if (Is(Catalogue.PrimaryOf(Parameter), "include") || Is(Catalogue.PrimaryOf(Parameter), "copy")) return {};
    const SambaViewFile view(FileName, Catalogue);
    // Gives the request in the primary's sense, the same form as effect.Meaning, so that an
    // inverse synonym can be compared too.
    auto asked = MeaningOf(Catalogue, Parameter, Value);
    const SambaParameter& primary = Catalogue.PrimaryOf(Parameter);
    // A list that edits the one before it asks for the edited list; an empty one asks for no list.
    if (primary.Type == SambaType::List && HasElements(Value))
        asked = SambaList(ListBefore(ProfileFile(view.Path()), Section, Catalogue, primary), Value);
    // The realm asked for in any case is the one Samba keeps in capitals.
    if (Is(primary, "realm") && asked) asked = Capitals(*asked);
    const ValueInEffect effect = ValueInView(view, Section, Catalogue, Parameter);
    const std::string place = IsGlobalName(Section) ? "[global]" : "[" + Section + "]";
    // Meanings are compared and not texts, so another spelling of the same value passes.
    if (effect.Meaning == asked) {
        // The value is right as far as the file shows, so a remaining doubt becomes a warning and
        // does not stop the caller.
        if (effect.Unsure.empty()) return {};
        return QuotedText(Parameter.Name) + " in " + place + " is written, but the file alone cannot tell whether it takes effect: " +
               effect.Unsure;
    }
    // The reason names the line or rule that wins over the request. Without a meaning, as for a
    // global parameter in a share, the message says that Samba has no value of it.
    throw Error(QuotedText(Parameter.Name + " = " + Value) + " would not take effect in " + place + ": Samba would use " +
                (effect.Meaning ? QuotedText(*effect.Meaning) : std::string("no value of it")) + ", " + effect.Why +
                "; nothing was written");
}

} // namespace vellicor
