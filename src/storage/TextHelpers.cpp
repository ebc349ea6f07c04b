#include "TextHelpers.h"

#include <algorithm>

namespace vellicor {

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
        size_t i = 2;
        while (i + 1 < FileName.size() && backslashes < 2) {
            if (FileName[i] == '\\') ++backslashes;
            if (backslashes < 2) ++i;
        }
        if (i < FileName.size() && FileName[i] == '\\') return i;
        return std::min(i + 1, FileName.size());
    }
    return 0;
}

std::string Replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::string WindowsDrive(const std::string& FileName) {
    return FileName.substr(0, WindowsDriveLength(FileName));
}

std::string PathWithoutDrive(const std::string& FileName) {
    return FileName.substr(WindowsDriveLength(FileName), 32767);
}

std::string SlashToBackslash(const std::string& Text) { return Replaced(Text, '/', '\\'); }

std::string BackslashToSlash(const std::string& Text) { return Replaced(Text, '\\', '/'); }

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
    if (Find.empty()) return Text;
    std::string result;
    size_t from = 0;
    for (size_t at = Text.find(Find); at != std::string::npos; at = Text.find(Find, from)) {
        result.append(Text, from, at - from);
        result += Replacement;
        from = at + Find.size();
    }
    result.append(Text, from, std::string::npos);
    return result;
}

std::string InsertAt(const std::string& Piece, const std::string& Text, int Position) {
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
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

} // namespace vellicor
