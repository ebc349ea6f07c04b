/*
 * Reduces parameter texts to one comparable form, checks texts against a parameter's type, and
 * writes or removes a parameter's lines. MeaningOf follows the server's reading, while
 * WhatItAccepts is stricter for some types, such as integers. WriteParameter compares the new
 * value's meaning with what the section would have without its own lines. If they are equal the
 * whole group's lines go; otherwise one line is written, under the name the section used last.
 */
#include "ParameterValues.h"

#include <cctype>
#include <vector>

#include "Model.h"
#include "ProfileDocument.h"
#include "ProfileFile.h"
#include "SambaReading.h"
#include "ValueInEffect.h"
#include "ValueText.h"

namespace vellicor {

namespace {

const std::string GlobalSectionName = "global";  // how a new global section is spelt

std::vector<std::string> NamesOf(const std::vector<const SambaParameter*>& group) {
    std::vector<std::string> names;
    for (const SambaParameter* parameter : group) names.push_back(parameter->Name);
    return names;
}

// Read by a reader of their own in Samba, not as the integers their type says.
bool IsEnctypeList(const SambaParameter& parameter) {
    return parameter.Name == "kdc supported enctypes" || parameter.Name == "kdc default domain supported enctypes";
}

bool AllDigits(const std::string& text, std::size_t from, int base) {
    // No digits is not a number, so an empty text or a lone sign fails here.
    if (from >= text.size()) return false;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        // Apart from 16, the base must be at most 10: base 8 takes the characters 0 to 7.
        const bool digit = base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                                      : c >= '0' && c < static_cast<char>('0' + base);
        if (!digit) return false;
    }
    return true;
}

// Decimal or 0x hexadecimal digits, inside 32 bits: a typed number is taken only when the server
// reads all of it and keeps it as it is.
bool IsWholeNumber(const std::string& text) {
    const std::size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A bare 0x does not count as hexadecimal and then fails as decimal on its x.
    const bool hex = text.size() > start + 2 && text[start] == '0' && (text[start + 1] == 'x' || text[start + 1] == 'X');
    if (!(hex ? AllDigits(text, start + 2, 16) : AllDigits(text, start, 10))) return false;
    const std::size_t first = hex ? start + 2 : start;
    // Keeps stoll from overflowing, as ten digits fit a long long even in hexadecimal. Leading
    // zeros count, so an eleven-digit 00000000001 is refused.
    if (text.size() - first > 10) return false;
    const long long magnitude = std::stoll(text.substr(first), nullptr, hex ? 16 : 10);
    const bool negative = text[0] == '-';
    // The negative side reaches one further: -2147483648 passes and 2147483648 does not.
    // 0xFFFFFFFF is 4294967295 and fails too.
    return negative ? magnitude <= 2147483648LL : magnitude <= 2147483647LL;
}

std::string WordList(const std::vector<std::string>& words) {
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) list += (i == 0 ? "" : ", ") + words[i];
    return list;
}

} // namespace

std::string NegatedMeaning(const std::string& Meaning) {
    return Meaning == "yes" ? "no" : Meaning == "no" ? "yes" : Meaning;
}

std::optional<std::string> MeaningOf(const ParameterCatalogue& Catalogue, const SambaParameter& Parameter,
                                     const std::string& Text) {
    std::optional<std::string> meaning;
    if (IsEnctypeList(Parameter)) {
        if (const auto mask = SambaEnctypes(Text)) return DecimalText(static_cast<int32_t>(*mask));
        return std::nullopt;
    }
    switch (Parameter.Type) {
    case SambaType::Bool:
    case SambaType::BoolRev:
        if (const auto flag = SambaBool(Text)) meaning = BoolToText(*flag);
        break;
    case SambaType::Enum:
        if (const auto index = SambaEnumIndex(Text, Parameter.EnumWords)) {
            // Words that print alike get one meaning, so SMB3_11 gives the same as SMB3. A missing
            // or empty printed word falls back to the word itself.
            const bool printed = *index < Parameter.EnumPrinted.size() && !Parameter.EnumPrinted[*index].empty();
            const std::string word = NormalKey(printed ? Parameter.EnumPrinted[*index] : Parameter.EnumWords[*index]);
            // An enumeration may spell a flag in several ways; folding them makes true and yes
            // compare equal.
            const auto flag = SambaBool(word);
            meaning = flag ? BoolToText(*flag) : word;
        }
        break;
    case SambaType::Integer: meaning = DecimalText(SambaInteger(Text)); break;
    case SambaType::Octal:
        if (const auto mask = SambaOctal(Text)) meaning = DecimalText(*mask);
        break;
    case SambaType::Bytes:
        if (const auto size = SambaBytes(Text)) meaning = DecimalText(*size);
        break;
    // Empty text gives an empty meaning here, whereas WhatItAccepts wants exactly one character.
    case SambaType::Char: meaning = Text.substr(0, 1); break;
    case SambaType::String:
    case SambaType::UString:
    case SambaType::List:
    case SambaType::CmdList: meaning = Text; break;
    }
    // The result is in the primary's sense: writeable = yes and read only = no both give no. A
    // synonym whose primary is not in the catalogue is its own primary, so it is not negated.
    if (meaning && Parameter.Inverse && &Catalogue.PrimaryOf(Parameter) != &Parameter) meaning = NegatedMeaning(*meaning);
    return meaning;
}

std::string WhatItAccepts(const SambaParameter& Parameter, const std::string& Text) {
    if (IsEnctypeList(Parameter))
        return SambaEnctypes(Text) ? ""
                                   : "encryption types: numbers (0x for hexadecimal) or rc4-hmac, aes128-cts, "
                                     "aes256-cts, aes256-cts-sk";
    switch (Parameter.Type) {
    case SambaType::Bool:
    case SambaType::BoolRev: return SambaBool(Text) ? "" : "yes, no, true, false, on, off, 1 or 0";
    case SambaType::Enum: return SambaEnumIndex(Text, Parameter.EnumWords) ? "" : "one of " + WordList(Parameter.EnumWords);
    // MeaningOf finds a meaning in any integer text, but a typed 12abc is refused here.
    case SambaType::Integer: return IsWholeNumber(Text) ? "" : "a whole number from -2147483648 to 2147483647";
    // At most five digits, leading zeros included: 00755 passes, while 000755 is too long and 0788
    // is not octal.
    case SambaType::Octal: return AllDigits(Text, 0, 8) && Text.size() <= 5 ? "" : "octal digits, such as 0755";
    case SambaType::Bytes: return SambaBytes(Text) ? "" : "a size in bytes, such as 16384, 64K or 2M";
    case SambaType::Char: return Text.size() == 1 ? "" : "exactly one character";
    case SambaType::String:
    case SambaType::UString:
    case SambaType::List:
    case SambaType::CmdList: return "";
    }
    return "";
}

void WriteParameter(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                    const SambaParameter& Parameter, const std::string& Value) {
    ProfileFile profile(FileName);
    const auto group = Catalogue.GroupOf(Parameter);
    const std::vector<std::string> names = NamesOf(group);

    // What the section has without a line of its own, as Samba reads the file: what a copy or an
    // include gives it, the global line it sees, else the default.
    const std::optional<std::string> inherited = MeaningWithoutOwnLines(FileName, Section, Catalogue, Parameter);

    const auto meaning = MeaningOf(Catalogue, Parameter, Value);
    // Both sides are in the primary's sense, so the name used does not matter. A text without a
    // meaning never matches and goes on to be written.
    if (meaning && meaning == inherited) {
        RemoveParameter(FileName, Section, Catalogue, Parameter);
        return;
    }
    // The last line of the group is the one that counts, so that line is rewritten and earlier
    // ones stay as they are.
    const int last = profile.LastKeyOf(Section, names);
    if (last < 0) {
        profile.WriteString(Section, Parameter.Name, Value);
        return;
    }
    const SambaParameter& carrier = *group[static_cast<std::size_t>(last)];
    // Setting read only to yes where the last line is writeable writes writeable = no. A text that
    // is not a flag is written unchanged.
    const bool flip = carrier.Inverse != Parameter.Inverse && SambaBool(Value).has_value();
    profile.WriteString(Section, carrier.Name, flip ? BoolToText(!*SambaBool(Value)) : Value);
}

void RemoveParameter(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                     const SambaParameter& Parameter) {
    ProfileFile profile(FileName);
    // Each name of the group is deleted, because a synonym's line left behind would still set the
    // parameter.
    for (const SambaParameter* name : Catalogue.GroupOf(Parameter)) profile.DeleteKey(Section, name->Name);
}

} // namespace vellicor
