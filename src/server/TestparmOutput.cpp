/*
 * Turns the text testparm prints into SambaParameter records, and writes the small configurations
 * that make it print more. The outputs meet in MakeCatalogue: the parameter list is parsed first
 * and its synonyms resolved, then the defaults and the printed enumeration words are laid over it,
 * as both reach a synonym's values through its primary. EnumWordRounds and EnumWordsPrinted pair
 * up before that: the output for file k goes back in with the same k, and the resulting lines are
 * what enumWords expects. Names from different outputs are matched by NormalKey, and no state is
 * kept between calls.
 */
#include "TestparmOutput.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "ProfileDocument.h"
#include "ProfileSyntax.h"

namespace vellicor {
namespace {

// Visits each line without its "\n" or "\r\n". A final newline opens no further empty line:
// "a\nb\n" gives two visits, while "a\n\nb" gives three. The visitor cannot stop the walk early.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// Gives one part more than there are separators, so even an empty text yields one empty part and
// callers may index part 0. The parts are views into text, which ReadEnum relies on for its
// pointer arithmetic.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::optional<SambaType> TypeNamed(std::string_view name) {
    static const std::pair<std::string_view, SambaType> types[] = {
        {"P_BOOL", SambaType::Bool},     {"P_BOOLREV", SambaType::BoolRev}, {"P_INTEGER", SambaType::Integer},
        {"P_OCTAL", SambaType::Octal},   {"P_BYTES", SambaType::Bytes},     {"P_ENUM", SambaType::Enum},
        {"P_STRING", SambaType::String}, {"P_USTRING", SambaType::UString}, {"P_LIST", SambaType::List},
        {"P_CMDLIST", SambaType::CmdList}, {"P_CHAR", SambaType::Char},
    };
    for (const auto& [text, type] : types)
        if (text == name) return type;
    return std::nullopt;
}

// A field of flags: empty, or FLAG_ words joined by "|".
bool IsFlagField(std::string_view field) {
    // An empty field counts as flags, so a line ending in a bare comma after its words still has a
    // flag field. A stray "|" does not: "FLAG_X|" splits off an empty flag, which fails the prefix
    // test.
    field = Trim(field);
    if (field.empty()) return true;
    for (std::string_view flag : Split(field, '|'))
        if (Trim(flag).substr(0, 5) != "FLAG_") return false;
    return true;
}

void ReadFlags(std::string_view fields, SambaParameter& parameter) {
    for (std::string_view field : Split(fields, ','))
        for (std::string_view flag : Split(field, '|')) {
            flag = Trim(flag);
            if (flag == "FLAG_DEPRECATED") parameter.Deprecated = true;
            else if (flag == "FLAG_SYNONYM") parameter.Synonym = true;
            // Other flags say nothing the editor uses.
        }
}

// "P_ENUM,a|b|CORE+,FLAGS": the words run up to the fields that hold only flags. False when the line
// was cut before the words ended.
bool ReadEnum(std::string_view afterType, SambaParameter& parameter) {
    // Enumeration words may hold commas themselves, so the first comma need not end them. The
    // fields are walked from the back instead: in "a|b,c|d,FLAG_X" only the last is a flag field,
    // and the words are everything before it.
    const std::vector<std::string_view> fields = Split(afterType, ',');
    if (fields.size() < 2) return false;
    // The walk stops at field 1, so field 0 is read as words even if it looks like flags or is
    // empty.
    size_t firstFlag = fields.size();
    while (firstFlag > 1 && IsFlagField(fields[firstFlag - 1])) --firstFlag;
    // The last field was no flag field, so the text ended within the words. Keeping the parameter
    // would offer a partial list, perhaps with half a word at its end.
    if (firstFlag == fields.size()) return false;
    // The end of the last word field as an offset into afterType. For "a|b,c|d,FLAG_X" it is 7:
    // the words are "a", "b,c" and "d", and the flags start at 8, past the comma.
    const size_t wordsEnd = static_cast<size_t>(fields[firstFlag - 1].data() + fields[firstFlag - 1].size() -
                                                afterType.data());
    for (std::string_view word : Split(afterType.substr(0, wordsEnd), '|')) {
        word = Trim(word);
        if (!word.empty()) parameter.EnumWords.emplace_back(word);
    }
    ReadFlags(afterType.substr(std::min(wordsEnd + 1, afterType.size())), parameter);
    return true;
}

// A primary's note "(synonyms: writeable[i], writable[i])": each synonym and whether it is inverse.
using SynonymNotes = std::unordered_map<std::string, std::pair<std::string, bool>>;

// Either side of a synonym pair may carry the note. A primary's note is stored under each
// synonym's key until ResolveSynonyms, as the synonym's own line may come earlier or later; a
// synonym's own note is written straight into its parameter.
void ReadNote(std::string_view note, SambaParameter& parameter, SynonymNotes& notes) {
    constexpr std::string_view synonyms = "synonyms: ", synonymOf = "synonym of ", inverseOf = "inverse synonym of ";
    if (note.starts_with(synonyms)) {
        for (std::string_view name : Split(note.substr(synonyms.size()), ',')) {
            name = Trim(name);
            const bool inverse = name.ends_with("[i]");
            if (inverse) name.remove_suffix(3);
            if (!name.empty()) notes[NormalKey(name)] = {parameter.Name, inverse};
        }
    } else if (note.starts_with(synonymOf) || note.starts_with(inverseOf)) {
        // The two prefixes cannot both match, since one starts with "inverse", so this test alone
        // settles which length to cut off.
        parameter.Inverse = note.starts_with(inverseOf);
        parameter.Synonym = true;
        parameter.SynonymOf = Trim(note.substr(parameter.Inverse ? inverseOf.size() : synonymOf.size()));
    }
}

// "name=P_TYPE[,enum words],FLAGS[ (note)]"; nothing when the line is not a parameter.
std::optional<SambaParameter> ReadParameterLine(std::string_view line, bool global, SynonymNotes& notes) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    SambaParameter parameter;
    parameter.Name = Trim(line.substr(0, equals));
    parameter.Global = global;
    if (parameter.Name.empty()) return std::nullopt;
    std::string_view rest = line.substr(equals + 1);

    // What follows " (" is a note on synonyms; one cut short names a synonym only partly, and is dropped.
    std::string_view note;
    // The note comes off before the fields are split, because its own commas would otherwise be
    // taken for field separators and ReadEnum would find no flags at the end.
    const size_t noteStart = rest.find(" (");
    if (noteStart != std::string_view::npos) {
        note = Trim(rest.substr(noteStart + 2));
        rest = rest.substr(0, noteStart);
        note = note.ends_with(')') ? note.substr(0, note.size() - 1) : std::string_view();
    }

    const size_t typeEnd = rest.find(',');
    const std::optional<SambaType> type = TypeNamed(Trim(rest.substr(0, typeEnd)));
    if (!type) return std::nullopt;
    parameter.Type = *type;
    const std::string_view afterType = typeEnd == std::string_view::npos ? "" : rest.substr(typeEnd + 1);
    if (parameter.Type == SambaType::Enum) {
        // An enumeration without a complete word list is dropped whole, unlike other types, which
        // need no fields after the type.
        if (!ReadEnum(afterType, parameter)) return std::nullopt;
    } else {
        ReadFlags(afterType, parameter);
    }
    // Read last, so that a line rejected above leaves nothing in notes.
    ReadNote(note, parameter, notes);
    return parameter;
}

// Every synonym names a primary of the list; one whose primary is unknown (a cut output) stands alone.
void ResolveSynonyms(std::vector<SambaParameter>& parameters, const SynonymNotes& notes) {
    // Positions rather than pointers, keyed by NormalKey; ParseParameterList has already dropped
    // repeated names, so each key stands for one parameter.
    std::unordered_map<std::string, size_t> index;
    for (size_t i = 0; i < parameters.size(); ++i) index.emplace(NormalKey(parameters[i].Name), i);
    for (SambaParameter& parameter : parameters) {
        if (!parameter.Synonym) continue;
        // The synonym's own note takes precedence; the primary's is consulted only when the line
        // named none.
        if (parameter.SynonymOf.empty()) {
            const auto noted = notes.find(NormalKey(parameter.Name));
            if (noted != notes.end()) {
                parameter.SynonymOf = noted->second.first;
                parameter.Inverse = noted->second.second;
            }
        }
        auto primary = index.find(NormalKey(parameter.SynonymOf));
        // The name given may itself be a synonym, so one step further is taken to what that one
        // names.
        if (primary != index.end() && parameters[primary->second].Synonym) {
            const SambaParameter& middle = parameters[primary->second];
            parameter.SynonymOf = middle.SynonymOf;
            // Two inversions cancel out: an inverse synonym of an inverse synonym is a plain one,
            // and one inversion of the two leaves it inverse.
            parameter.Inverse = parameter.Inverse != middle.Inverse;
            primary = index.find(NormalKey(parameter.SynonymOf));
        }
        // What remains marked Synonym names a listed parameter that is no synonym, and not itself.
        // ApplyDefaults and ApplyEnumWords depend on this, as they follow SynonymOf just once.
        if (primary == index.end() || parameters[primary->second].Synonym || &parameters[primary->second] == &parameter) {
            parameter.Synonym = parameter.Inverse = false;
            parameter.SynonymOf.clear();
        } else {
            parameter.SynonymOf = parameters[primary->second].Name; // the primary's own spelling
        }
    }
}

} // namespace

std::vector<SambaParameter> ParseParameterList(std::string_view text) {
    std::vector<SambaParameter> parameters;
    std::unordered_set<std::string> seen;
    SynonymNotes notes;
    std::optional<bool> global; // unset before the first known header and under an unknown one
    ForEachLine(text, [&](std::string_view line) {
        const std::string_view trimmed = Trim(line);
        if (trimmed == "[local]") global = false;
        else if (trimmed == "[global]") global = true;
        else if (trimmed.starts_with('[')) global.reset();
        else if (global) {
            // The line's note is recorded even when the parameter is then dropped as a repeat. Of
            // repeated names the first one read stays, with its class.
            std::optional<SambaParameter> parameter = ReadParameterLine(trimmed, *global, notes);
            if (parameter && seen.insert(NormalKey(parameter->Name)).second) parameters.push_back(std::move(*parameter));
        }
    });
    // Has to wait for the whole list, since a synonym can be listed before its primary.
    ResolveSynonyms(parameters, notes);
    return parameters;
}

std::unordered_map<std::string, std::string> ParseDefaults(std::string_view text) {
    std::unordered_map<std::string, std::string> defaults;
    bool inGlobal = false;
    ForEachLine(text, [&](std::string_view line) {
        line = Trim(line);
        if (line.empty() || line.front() == '#' || line.front() == ';') return;
        if (line.front() == '[') {
            // Any other section header switches reading off, so a share's values are not taken for
            // defaults.
            inGlobal = line == "[global]";
            return;
        }
        const size_t equals = line.find('=');
        if (!inGlobal || equals == std::string_view::npos) return;
        const std::string_view name = Trim(line.substr(0, equals));
        // The split is at the first "=", so a value may contain more of them: "x = a=b" gives
        // "a=b". A name set twice keeps its first value.
        if (!name.empty()) defaults.emplace(NormalKey(name), Trim(line.substr(equals + 1)));
    });
    return defaults;
}

std::string ParseVersion(std::string_view text) {
    std::string version;
    ForEachLine(text, [&](std::string_view line) {
        line = Trim(line);
        // The emptiness test makes the first version line win, as later lines are still visited.
        if (version.empty() && line.starts_with("Version ")) version = Trim(line.substr(8));
    });
    return version;
}

void ApplyDefaults(std::vector<SambaParameter>& parameters,
                   const std::unordered_map<std::string, std::string>& defaults) {
    for (SambaParameter& parameter : parameters) {
        // An inverse synonym also receives the primary's value as printed, not turned round;
        // Inverse is what tells the two apart.
        const std::string primary = NormalKey(parameter.Synonym ? parameter.SynonymOf : parameter.Name);
        const auto found = defaults.find(primary);
        if (found != defaults.end()) parameter.Default = found->second;
        // testparm prints its own log level, not the file's nor smbd's default, which is 0.
        if (primary == "loglevel") parameter.Default = "0";
    }
}

namespace {

// The enumerations a round sets: every primary one but the one that moves the settings elsewhere.
std::vector<SambaParameter> RoundParameters(std::string_view parameterList) {
    // EnumWordRounds and EnumWordsPrinted both choose through here, so word k of a parameter means
    // the same in the file written and in the output read back.
    std::vector<SambaParameter> enums;
    for (SambaParameter& parameter : ParseParameterList(parameterList))
        if (parameter.Type == SambaType::Enum && !parameter.Synonym && parameter.Name != "config backend")
            enums.push_back(std::move(parameter));
    return enums;
}

} // namespace

std::vector<std::string> EnumWordRounds(std::string_view parameterList) {
    const std::vector<SambaParameter> enums = RoundParameters(parameterList);
    std::size_t rounds = 0;
    // The longest word list sets the number of files. With lists of 3 and 5 words there are 5, and
    // the shorter parameter is absent from the last two. Without enumerations there are none.
    for (const SambaParameter& parameter : enums) rounds = std::max(rounds, parameter.EnumWords.size());
    std::vector<std::string> files;
    for (std::size_t round = 0; round < rounds; ++round) {
        // A domain member's security needs a realm and an idmap range for testparm to load the file.
        std::string text = "[global]\n   realm = EXAMPLE.COM\n   idmap config * : range = 1000-2000\n";
        for (const SambaParameter& parameter : enums)
            if (round < parameter.EnumWords.size()) text += "   " + parameter.Name + " = " + parameter.EnumWords[round] + "\n";
        files.push_back(std::move(text));
    }
    return files;
}

std::string EnumWordsPrinted(std::string_view parameterList, std::size_t Round, std::string_view output) {
    const auto printed = ParseDefaults(output);
    std::string lines;
    for (const SambaParameter& parameter : RoundParameters(parameterList)) {
        if (Round >= parameter.EnumWords.size()) continue;
        const std::string& word = parameter.EnumWords[Round];
        const auto found = printed.find(NormalKey(parameter.Name));
        // A word printed as itself gets no line, nor does a parameter missing from the output;
        // ApplyEnumWords leaves an empty entry for such a word where the parameter has other
        // lines.
        if (found == printed.end() || NormalKey(found->second) == NormalKey(word)) continue;
        // A tab or newline in the value would break the line format that ApplyEnumWords splits.
        const bool oneLine = found->second.find_first_of("\t\n") == std::string::npos;
        if (oneLine) lines += parameter.Name + "\t" + word + "\t" + found->second + "\n";
    }
    return lines;
}

void ApplyEnumWords(std::vector<SambaParameter>& parameters, std::string_view enumWords) {
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> byName;
    std::size_t at = 0;
    while (at < enumWords.size()) {
        // The last line may lack its newline; the minimum then ends it at the end of the text.
        const std::size_t end = std::min(enumWords.find('\n', at), enumWords.size());
        const std::string_view line = enumWords.substr(at, end - at);
        at = end + 1;
        // Without a first tab, first + 1 wraps to 0 and the second search fails as well; both are
        // tested before either is used.
        const std::size_t first = line.find('\t'), second = line.find('\t', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos) continue;
        byName[NormalKey(line.substr(0, first))][NormalKey(line.substr(first + 1, second - first - 1))] =
            std::string(line.substr(second + 1));
    }
    for (SambaParameter& parameter : parameters) {
        // A synonym reads as its primary.
        const auto found = byName.find(NormalKey(parameter.Synonym ? parameter.SynonymOf : parameter.Name));
        if (found == byName.end()) continue;
        // Kept the same length as EnumWords, so index i in both is the same word. Parameters
        // without any line are skipped above and keep EnumPrinted as it was.
        parameter.EnumPrinted.assign(parameter.EnumWords.size(), "");
        for (std::size_t i = 0; i < parameter.EnumWords.size(); ++i)
            if (const auto word = found->second.find(NormalKey(parameter.EnumWords[i])); word != found->second.end())
                parameter.EnumPrinted[i] = word->second;
    }
}

ParameterCatalogue MakeCatalogue(std::string version, std::string_view parameterList, std::string_view defaults,
                                 std::string_view enumWords) {
    std::vector<SambaParameter> parameters = ParseParameterList(parameterList);
    // Without parameters the version is dropped too, so the caller gets a wholly empty catalogue.
    if (parameters.empty()) return {};
    ApplyDefaults(parameters, ParseDefaults(defaults));
    ApplyEnumWords(parameters, enumWords);
    return ParameterCatalogue(std::move(version), std::move(parameters));
}

} // namespace vellicor
