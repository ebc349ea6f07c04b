#include "ValueText.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Model.h"
#include "ProfileSyntax.h"
#include "SambaReading.h"
#include "TextHelpers.h"

namespace vellicor {

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "$" and hexadecimal digits to the end: the 32-bit pattern of up to eight significant digits.
bool ReadHex(const std::string& text, std::size_t at, int32_t& value) {
    if (at >= text.size()) return false;
    uint32_t pattern = 0;
    int significant = 0;
    for (; at < text.size(); ++at) {
        const int digit = HexDigitValue(text[at]);
        if (digit < 0) return false;
        if (significant > 0 || digit != 0) ++significant;
        if (significant > 8) return false;
        pattern = (pattern << 4) | static_cast<uint32_t>(digit);
    }
    value = static_cast<int32_t>(pattern);
    return true;
}

// Optional sign and decimal digits to the end, inside the 32-bit range.
bool ReadDecimal(const std::string& text, std::size_t at, int32_t& value) {
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at >= text.size()) return false;
    int64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        if (!IsDecimalDigit(text[at])) return false;
        magnitude = magnitude * 10 + (text[at] - '0');
        if (magnitude > int64_t{2147483648}) return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX) return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

// Samba's list items: runs between blanks, tabs, line ends, commas and semicolons, with a double
// quote switching the separators off and on (the quotes themselves are not kept).
std::vector<std::string> ListItems(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    bool quoted = false, inItem = false;
    for (const char c : text) {
        const bool separator = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ';';
        if (c == '"') {
            quoted = !quoted;
            inItem = true;
        } else if (separator && !quoted) {
            if (inItem && !item.empty()) items.push_back(item);
            item.clear();
            inItem = false;
        } else {
            item += c;
            inItem = true;
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

// An item holding a blank is printed in double quotes, so that the printed list reads back the same.
std::string JoinedList(const std::vector<std::string>& items, const std::string& separator) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) joined += separator;
        joined += items[i].find(' ') == std::string::npos ? items[i] : "\"" + items[i] + "\"";
    }
    return joined;
}

} // namespace

bool TryReadInteger(const std::string& Text, int32_t& Value) {
    std::size_t at = 0;
    while (at < Text.size() && Text[at] == ' ') ++at;
    int32_t read = 0;
    const bool ok = at < Text.size() && Text[at] == '$' ? ReadHex(Text, at + 1, read)
                                                        : ReadDecimal(Text, at, read);
    Value = ok ? read : 0;
    return ok;
}

int32_t ReadInteger(const std::string& Text) {
    int32_t value = 0;
    TryReadInteger(Text, value);
    return value;
}

bool TextToBool(const std::string& Text) { return SambaBool(Text).value_or(false); }

std::string BoolToText(bool Value) { return Value ? "yes" : "no"; }

bool IsGlobalSection(const std::string& SectionName) { return IsGlobalName(SectionName); }

std::string DecimalText(int32_t Value) { return std::to_string(Value); }

std::string OctalText(int32_t Value) {
    std::string digits = std::to_string(Value);
    if (digits.size() > 4) return digits.substr(0, 4);
    return std::string(4 - digits.size(), '0') + digits;
}

std::string PrintedText(const SambaParameter& Parameter, const std::string& Meaning) {
    switch (Parameter.Type) {
    case SambaType::Bool:
    case SambaType::BoolRev:
        return Meaning == "yes" ? "Yes" : Meaning == "no" ? "No" : Meaning;
    case SambaType::Enum:
        // The first word of that meaning: "off" where the list has no "no".
        for (const std::string& word : Parameter.EnumWords) {
            const std::string normal = NormalKey(word);
            const auto flag = SambaBool(normal);
            if ((flag ? BoolToText(*flag) : normal) == Meaning) return word;
        }
        return Meaning == "yes" ? "Yes" : Meaning == "no" ? "No" : Meaning;
    case SambaType::Octal: {
        int32_t mask = 0;
        if (!TryReadInteger(Meaning, mask) || mask == -1) return Meaning;
        char text[16];
        std::snprintf(text, sizeof text, "0%03o", static_cast<unsigned>(mask));
        return text;
    }
    case SambaType::List: return JoinedList(ListItems(Meaning), ", ");
    case SambaType::CmdList: return JoinedList(ListItems(Meaning), " ");
    case SambaType::UString: return UpperUtf8(Meaning);
    // Samba keeps its realm upper-cased, though the type is a plain string.
    case SambaType::String: return NormalKey(Parameter.Name) == "realm" ? UpperUtf8(Meaning) : Meaning;
    case SambaType::Integer:
    case SambaType::Bytes:
    case SambaType::Char: return Meaning;
    }
    return Meaning;
}

} // namespace vellicor
