/*
 * Turns value texts into the numbers, switches and lists Samba would make of them. The numeric
 * readers share StrToLL, which reports the value, where it stopped and whether it found a digit;
 * each caller decides from these what to refuse. SambaInteger and SambaOctal ignore what follows
 * the digits, while SambaBytes and SambaEnctypes judge it. Words are matched through NormalKey,
 * apart from the encryption type names, which are compared directly with only case ignored.
 */
#include "SambaReading.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>
#include <utility>

#include "ProfileDocument.h"

namespace vellicor {

namespace {

// A plain char may be negative, which std::isspace does not accept, hence the cast.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// 99 is above each base used here, so the one test against the base stops at any character that is
// no digit of it.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

struct Parsed {
    int64_t value = 0;
    std::size_t end = 0;  // where the reading stopped
    bool digits = false;  // at least one digit was taken
};

// strtoll's reading: blanks, sign, base prefix (for base 0), digits; saturating as strtoll does.
Parsed StrToLL(std::string_view text, int base) {
    Parsed parsed;
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // The prefix counts only when a hex digit follows it: "0xg" is read as the digit 0 and stops
    // at the x.
    if ((base == 0 || base == 16) && at + 1 < text.size() && text[at] == '0' &&
        (text[at + 1] == 'x' || text[at + 1] == 'X') && at + 2 < text.size() && DigitValue(text[at + 2]) < 16) {
        base = 16;
        at += 2;
    } else if (base == 0) {
        // The leading 0 is not skipped but read as a digit, so "0" alone is a number and "010" is
        // 8.
        base = at < text.size() && text[at] == '0' ? 8 : 10;
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; at < text.size() && DigitValue(text[at]) < base; ++at) {
        parsed.digits = true;
        const auto digit = static_cast<uint64_t>(DigitValue(text[at]));
        // Asks whether the next step would pass 2^63 without computing it. The limit is one above
        // INT64_MAX because -2^63 is a valid value; a positive 2^63 is caught after the loop.
        // Digits are still consumed after an overflow, so end lies behind the whole number.
        if (magnitude > (static_cast<uint64_t>(INT64_MAX) + 1 - digit) / static_cast<uint64_t>(base))
            overflow = true;
        else
            magnitude = magnitude * static_cast<uint64_t>(base) + digit;
    }
    parsed.end = at;
    // The value stays 0, which SambaInteger takes as it is; the other callers test digits and
    // refuse.
    if (!parsed.digits) return parsed;
    // The negation is done unsigned, so a magnitude of 2^63 becomes INT64_MIN without signed
    // overflow.
    if (overflow || (!negative && magnitude > static_cast<uint64_t>(INT64_MAX)))
        parsed.value = negative ? INT64_MIN : INT64_MAX;
    else
        parsed.value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return parsed;
}

// The cast of a C long to int: the low 32 bits.
int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

bool IsListSeparator(char c) { return c == ',' || IsSpace(c); }

// Runs of separators count as one, so "a,, b" gives a and b and no empty element.
std::vector<std::string> ListElements(std::string_view text) {
    std::vector<std::string> elements;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsListSeparator(text[at])) ++at;
        const std::size_t start = at;
        while (at < text.size() && !IsListSeparator(text[at])) ++at;
        if (at > start) elements.emplace_back(text.substr(start, at - start));
    }
    return elements;
}

// A lone "+" or "-" names nothing to add or remove, so it is an ordinary element.
bool IsEdit(const std::string& element) { return element.size() > 1 && (element[0] == '+' || element[0] == '-'); }

} // namespace

std::optional<std::string> SambaList(std::string_view before, std::string_view text) {
    const std::vector<std::string> given = ListElements(text);
    if (given.empty()) return std::string(before);
    std::vector<std::string> list = ListElements(before);
    // With no list to edit, the text stands as written, signs included: "+a" over an empty list
    // stays "+a".
    if (list.empty() || !IsEdit(given.front())) return std::string(text);
    // "-a +c" over "a, b, a" gives "b, c": a removal takes out each copy, and an addition skips a
    // name already there. Names are matched exactly, case included.
    for (const std::string& element : given) {
        if (!IsEdit(element)) return std::nullopt;
        const std::string name = element.substr(1);
        if (element[0] == '-') std::erase(list, name);
        else if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    }
    std::string joined;
    for (const std::string& element : list) joined += (joined.empty() ? "" : ", ") + element;
    return joined;
}

std::optional<bool> SambaBool(std::string_view text) {
    const std::string word = NormalKey(text);
    if (word == "yes" || word == "true" || word == "on" || word == "1") return true;
    if (word == "no" || word == "false" || word == "off" || word == "0") return false;
    return std::nullopt;
}

int32_t SambaInteger(std::string_view text) {
    // Tested first because StrToLL would give 0, as it does for a text of blanks alone.
    if (text.empty()) return -1;
    // "0x10" gives 16, and "4294967297", which is 2^32 + 1, wraps to 1.
    return Low32(StrToLL(text, 0).value);
}

std::optional<uint32_t> SambaEnctypes(std::string_view text) {
    static const std::pair<std::string_view, uint32_t> named[] = {
        {"arcfour-hmac-md5", 0x04},        {"rc4-hmac", 0x04},      {"aes128-cts-hmac-sha1-96", 0x08},
        {"aes128-cts", 0x08},              {"aes256-cts-hmac-sha1-96", 0x10}, {"aes256-cts", 0x10},
        {"aes256-cts-hmac-sha1-96-sk", 0x20}, {"aes256-cts-sk", 0x20},
    };
    auto sameWord = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    uint32_t mask = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // For the last element the search finds nothing and end becomes the text's size; at then
        // passes it and the loop ends.
        const std::size_t end = std::min(text.find_first_of(" \t\n\r,;", at), text.size());
        const std::string_view element = text.substr(at, end - at);
        at = end + 1;
        if (element.empty()) continue;
        const auto name = std::find_if(std::begin(named), std::end(named),
                                       [&](const auto& entry) { return sameWord(entry.first, element); });
        if (name != std::end(named)) {
            // Bits are ORed, so a type given twice counts once: "rc4-hmac aes256-cts" gives 0x04 |
            // 0x10 = 0x14.
            mask |= name->second;
            continue;
        }
        // strtoul's reading of the whole element, without a sign that makes it negative.
        const bool hex = element.size() > 2 && element[0] == '0' && element[1] == 'x';
        const std::string_view digits = hex ? element.substr(2) : element;
        const Parsed parsed = StrToLL(digits, hex ? 16 : 10);
        // One bad element refuses the whole text. "12x" fails because the reading stops before its
        // end, and INT64_MAX is what StrToLL gives on overflow.
        if (!parsed.digits || parsed.end != digits.size() || digits.front() == '-' || parsed.value == INT64_MAX)
            return std::nullopt;
        mask |= static_cast<uint32_t>(parsed.value);
    }
    return mask;
}

std::optional<int32_t> SambaOctal(std::string_view text) {
    // "0755" gives 493; "0785" stops at the 8 and gives 7.
    const Parsed parsed = StrToLL(text, 8);
    if (!parsed.digits) return std::nullopt;
    return Low32(parsed.value);
}

std::optional<int32_t> SambaBytes(std::string_view text) {
    const Parsed parsed = StrToLL(text, 10);
    // The sign is tested on the value, so "-0" passes as 0.
    if (!parsed.digits || parsed.value < 0) return std::nullopt;
    std::string_view rest = text.substr(parsed.end);
    int64_t unit = 1;
    // Samba compares the rest with its units ignoring blanks: "5 k" is 5120.
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    if (!rest.empty()) {
        switch (rest.front()) {
        case 'k': case 'K': unit = int64_t{1} << 10; break;
        case 'm': case 'M': unit = int64_t{1} << 20; break;
        case 'g': case 'G': unit = int64_t{1} << 30; break;
        case 't': case 'T': unit = int64_t{1} << 40; break;
        case 'p': case 'P': unit = int64_t{1} << 50; break;
        default: return std::nullopt;
        }
        // Only blanks may follow the unit letter, so "5 kb" is refused.
        rest.remove_prefix(1);
        while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
        if (!rest.empty()) return std::nullopt;
    }
    // Dividing the limit avoids an overflow in the product. For K the quotient is 2097151, so
    // "2097151k" fits and "2097152k" is refused; for T and P it is 0, so only a value of 0 passes.
    if (parsed.value > INT32_MAX / unit) return std::nullopt;
    return static_cast<int32_t>(parsed.value * unit);
}

std::optional<std::size_t> SambaEnumIndex(std::string_view text, const std::vector<std::string>& words) {
    const std::string wanted = NormalKey(text);
    // The first match wins if two words have the same normal form.
    for (std::size_t i = 0; i < words.size(); ++i)
        if (NormalKey(words[i]) == wanted) return i;
    return std::nullopt;
}

int32_t OctalDigitsOf(int32_t mask) {
    const bool negative = mask < 0;
    // Negating as unsigned also works for INT32_MIN, whose magnitude does not fit an int32_t.
    uint32_t rest = negative ? 0u - static_cast<uint32_t>(mask) : static_cast<uint32_t>(mask);
    int64_t digits = 0, scale = 1;
    // Each octal digit moves to a decimal place: 493 yields 5, 5 and 7, adding 5 + 50 + 700 = 755.
    for (; rest > 0 && scale <= 1000000000; rest /= 8, scale *= 10) digits += (rest % 8) * scale;
    if (digits > INT32_MAX) digits = INT32_MAX;
    return static_cast<int32_t>(negative ? -digits : digits);
}

} // namespace vellicor
