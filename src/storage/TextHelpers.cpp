/*
 * Cuts Windows and Unix paths, splits, joins and edits strings, and changes or ignores letter case
 * at two levels. Results are new strings, or for SplitAt two output arguments. The ASCII functions
 * work byte by byte and leave bytes above 0x7F alone, so UTF-8 text passes through them unbroken.
 * UpperUtf8 goes further: it decodes one sequence at a time, maps it through an exception table
 * and then the C.UTF-8 locale, and encodes the result again. The locale handle is the one piece of
 * state kept between calls.
 */
#include "TextHelpers.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cwctype>
#include <locale.h>

namespace vellicor {

// The 1-based position doubles as the 0-based index just after Ch. With 0 for "not found",
// UnixFileName can pass it straight to substr: "/etc/smb.conf" gives 5 and so "smb.conf", a name
// without a slash comes back whole, and a path ending in a slash gives an empty name.
int LastCharPos(char Ch, const std::string& Text) {
    const auto at = Text.rfind(Ch);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

std::string UnixFileName(const std::string& Path) {
    return Path.substr(static_cast<size_t>(LastCharPos('/', Path)));
}

namespace {

// Length of the leading "X:" drive or "\\server\share" prefix of a Windows path; 0 for neither.
size_t WindowsDriveLength(const std::string& FileName) {
    if (FileName.size() >= 2 && FileName[1] == ':') return 2;
    if (FileName.size() >= 2 && FileName[0] == '\\' && FileName[1] == '\\') {
        // Two more backslashes end server and share; a trailing one alone does not belong to the drive.
        size_t backslashes = 0;
        // In "\\srv\share\dir" the scan starts at the "s" of "srv", counts the backslashes at 5
        // and 11, and stays on the second, so the drive is the first 11 characters.
        size_t i = 2;
        while (i + 1 < FileName.size() && backslashes < 2) {
            if (FileName[i] == '\\') ++backslashes;
            if (backslashes < 2) ++i;
        }
        // The scan stops on a backslash at the second separator or at a trailing one, and that
        // backslash is left to the path. Otherwise it stopped on the last character, which belongs
        // to the drive; the min covers a bare "\\", where i is already past the end.
        if (i < FileName.size() && FileName[i] == '\\') return i;
        return std::min(i + 1, FileName.size());
    }
    return 0;
}

std::string Replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// Plain range tests instead of tolower keep the result independent of the process locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::string WindowsDrive(const std::string& FileName) {
    return FileName.substr(0, WindowsDriveLength(FileName));
}

// Starts where WindowsDrive ends, as both use the same length. At most 32767 characters are
// returned; anything longer is cut without notice.
std::string PathWithoutDrive(const std::string& FileName) {
    return FileName.substr(WindowsDriveLength(FileName), 32767);
}

std::string SlashToBackslash(const std::string& Text) { return Replaced(Text, '/', '\\'); }

std::string BackslashToSlash(const std::string& Text) { return Replaced(Text, '\\', '/'); }

// Splits at the first Ch, which lands in neither half; "a=b=c" at '=' gives "a" and "b=c". Left
// must not be the same object as Text, because Right is cut from Text after Left has been
// assigned.
bool SplitAt(const std::string& Text, char Ch, std::string& Left, std::string& Right) {
    const auto at = Text.find(Ch);
    if (at == std::string::npos) return false;
    Left = Text.substr(0, at);
    Right = Text.substr(at + 1);
    return true;
}

std::string JoinWith(const std::string& Left, const std::string& Right, char Ch) {
    return Left + Ch + Right;
}

std::string RemoveChar(const std::string& Text, char Ch) {
    std::string result;
    result.reserve(Text.size());
    for (char c : Text)
        if (c != Ch) result += c;
    return result;
}

std::string ReplaceAll(const std::string& Text, const std::string& Find, const std::string& Replacement) {
    // An empty Find would match at the same place forever, since from would never move on.
    if (Find.empty()) return Text;
    std::string result;
    size_t from = 0;
    for (size_t at = Text.find(Find); at != std::string::npos; at = Text.find(Find, from)) {
        result.append(Text, from, at - from);
        result += Replacement;
        // The search resumes behind the match in the source, so inserted text is never searched
        // again: "aa" to "a" turns "aaa" into "aa", not "a".
        from = at + Find.size();
    }
    result.append(Text, from, std::string::npos);
    return result;
}

std::string InsertAt(const std::string& Piece, const std::string& Text, int Position) {
    // Out-of-range positions are clamped: below 1 goes to the front, beyond the end appends.
    // Position 2 puts "X" into "abc" as "aXbc", position 9 as "abcX".
    const size_t at = Position < 1 ? 0 : std::min(static_cast<size_t>(Position - 1), Text.size());
    std::string result = Text;
    result.insert(at, Piece);
    return result;
}

std::string UpperAscii(const std::string& Text) {
    std::string result = Text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string LowerAsciiText(const std::string& Text) {
    std::string result = Text;
    for (char& c : result) c = LowerAscii(c);
    return result;
}

bool SameText(const std::string& a, const std::string& b) {
    // ASCII folding never changes the length, so names of different sizes cannot match, and the
    // loop may index both strings.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

namespace {

// The code point of the UTF-8 sequence at text[at], and its length; length 0 when it is not valid
// (truncated, overlong, a surrogate, beyond U+10FFFF).
char32_t DecodeUtf8(std::string_view text, size_t at, size_t& length) {
    // Needs at to be below text.size(). The cast matters where char is signed: a byte such as 0xC3
    // would otherwise be negative and miss the range tests below.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    length = 0;
    size_t count = 0;
    char32_t code = 0, least = 0;
    // C3 BC, for example, starts with code 3 and ends as (3 << 6) | 0x3C = 0xFC. Leads C0 and C1
    // could only begin overlong forms, and F5 upwards only values beyond Unicode.
    if (lead >= 0xC2 && lead <= 0xDF) count = 2, code = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) count = 3, code = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) count = 4, code = lead & 0x07, least = 0x10000;
    else return 0;
    // Must come before the loop, which reads all count bytes.
    if (at + count > text.size()) return 0;
    for (size_t i = 1; i < count; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // least is the smallest value that needs this many bytes: E0 80 AF decodes to 0x2F, below
    // 0x800, and is refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    length = count;
    return code;
}

// Does not check code; the caller must pass a valid code point. U+00DC becomes C3 9C.
void EncodeUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Made once and kept: the case tables of C.UTF-8, never the process locale.
locale_t Utf8Locale() {
    // The handle is null when the system has no such locale; that result is kept too, and
    // SambaUpper then returns the letter unchanged.
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

// The lower-case letters Samba's own case table leaves as they are, though Unicode gives them an
// upper case (its table is older and holds 16-bit code points only): found against testparm, which
// reads [\u017F] and [S] as two sections and [\u00FC] and [\u00DC] as one.
struct CodeRange {
    char32_t first, last;
};
// Both ends of a range are included. A range may also span capitals, such as U+021A in the one
// from U+0219, since these are their own upper case anyway.
constexpr CodeRange SambaKeepsCase[] = {
    {0x00B5, 0x00B5}, {0x0131, 0x0131}, {0x017F, 0x0180}, {0x0195, 0x0195}, {0x019A, 0x019A}, {0x019E, 0x019E},
    {0x01BF, 0x01BF}, {0x01C5, 0x01C5}, {0x01C8, 0x01C8}, {0x01CB, 0x01CB}, {0x01F2, 0x01F2}, {0x01F9, 0x01F9},
    {0x0219, 0x021F}, {0x0223, 0x0233}, {0x023C, 0x023C}, {0x023F, 0x0242}, {0x0247, 0x0252}, {0x025C, 0x025C},
    {0x0261, 0x0261}, {0x0265, 0x0266}, {0x026A, 0x026C}, {0x0271, 0x0271}, {0x027D, 0x027D}, {0x0280, 0x0282},
    {0x0287, 0x0287}, {0x0289, 0x0289}, {0x028C, 0x028C}, {0x029D, 0x029E}, {0x0345, 0x0345}, {0x0371, 0x0373},
    {0x0377, 0x0377}, {0x037B, 0x037D}, {0x03C2, 0x03C2}, {0x03D0, 0x03D1}, {0x03D5, 0x03E1}, {0x03F0, 0x03F5},
    {0x03F8, 0x03F8}, {0x03FB, 0x03FB}, {0x0450, 0x0450}, {0x045D, 0x045D}, {0x048B, 0x048F}, {0x04C6, 0x04C6},
    {0x04CA, 0x04CA}, {0x04CE, 0x04CF}, {0x04ED, 0x04ED}, {0x04F7, 0x04F7}, {0x04FB, 0x052F}, {0x10D0, 0x10FA},
    {0x10FD, 0x10FF}, {0x13F8, 0x13FD}, {0x1C80, 0x1C88}, {0x1D79, 0x1D79}, {0x1D7D, 0x1D7D}, {0x1D8E, 0x1D8E},
    {0x1E9B, 0x1E9B}, {0x1EFB, 0x1EFF}, {0x1F80, 0x1F87}, {0x1F90, 0x1F97}, {0x1FA0, 0x1FA7}, {0x1FB3, 0x1FB3},
    {0x1FBE, 0x1FBE}, {0x1FC3, 0x1FC3}, {0x1FF3, 0x1FF3}, {0x214E, 0x214E}, {0x2184, 0x2184}, {0x2C30, 0x2C61},
    {0x2C65, 0x2C6C}, {0x2C73, 0x2C73}, {0x2C76, 0x2C76}, {0x2C81, 0x2CE3}, {0x2CEC, 0x2CEE}, {0x2CF3, 0x2CF3},
    {0x2D00, 0x2D27}, {0x2D2D, 0x2D2D}, {0xA641, 0xA66D}, {0xA681, 0xA69B}, {0xA723, 0xA72F}, {0xA733, 0xA76F},
    {0xA77A, 0xA77C}, {0xA77F, 0xA787}, {0xA78C, 0xA78C}, {0xA791, 0xA794}, {0xA797, 0xA7A9}, {0xA7B5, 0xA7C3},
    {0xA7C8, 0xA7CA}, {0xA7D1, 0xA7D1}, {0xA7D7, 0xA7D9}, {0xA7F6, 0xA7F6}, {0xAB53, 0xAB53}, {0xAB70, 0xABBF},
};

// The exceptions must be looked up before the locale, which would convert those letters.
char32_t SambaUpper(char32_t code) {
    if (code > 0xFFFF) return code;
    for (const CodeRange& kept : SambaKeepsCase)
        if (code >= kept.first && code <= kept.last) return code;
    const locale_t locale = Utf8Locale();
    return locale ? static_cast<char32_t>(::towupper_l(static_cast<wint_t>(code), locale)) : code;
}

} // namespace

std::string UpperUtf8(std::string_view Text) {
    std::string result;
    result.reserve(Text.size());
    for (size_t at = 0; at < Text.size();) {
        const char c = Text[at];
        if (static_cast<unsigned char>(c) < 0x80) {
            // ASCII is handled without the locale, so it is upper-cased even when the locale could
            // not be made.
            result += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            ++at;
            continue;
        }
        size_t length = 0;
        const char32_t code = DecodeUtf8(Text, at, length);
        // Only one byte is passed over, so decoding picks up again at the next: in E2 82 61 the
        // first two bytes are copied as they are and the "a" still becomes "A".
        if (length == 0) {
            result += c;
            ++at;
            continue;
        }
        EncodeUtf8(SambaUpper(code), result);
        at += length;
    }
    return result;
}

} // namespace vellicor
