/*
 * Parses the printed dump of share descriptors into one entry list per share, then folds such a
 * list into a read and a write answer for a session. Text that does not parse is kept as an entry
 * with an empty Sid, which the evaluation turns into CannotTell rather than a false yes or no. No
 * state is kept between calls, so one parsed map can serve guest and password sessions alike.
 */
#include "AccessShareSecurity.h"

#include <cctype>
#include <string_view>

namespace vellicor {

namespace {

constexpr unsigned ReadData = 0x1, WriteData = 0x2;
constexpr unsigned InheritOnly = 0x8;
const std::string Everyone = "S-1-1-0", AuthenticatedUsers = "S-1-5-11";

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Number(const std::string& text, unsigned& value) {
    try {
        std::size_t used = 0;
        // Base 0 takes both "0x1f" and "31"; the length test then rejects trailing text such as
        // "3x", and stoul throws for an empty string.
        value = static_cast<unsigned>(std::stoul(text, &used, 0));
        return used == text.size();
    } catch (...) {
        return false;
    }
}

// "SID:TYPE/FLAGS/MASK", the mask a word sharesec prints or a number.
ShareAce AceOf(std::string_view text) {
    // Sid is filled last, so each early return below hands back the unreadable mark, even when
    // Flags was already set.
    ShareAce ace;
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return ace;
    const std::string rest(text.substr(colon + 1));
    const std::size_t slash = rest.find('/'), second = rest.find('/', slash + 1);
    if (slash == std::string::npos || second == std::string::npos) return ace;
    const std::string type = rest.substr(0, slash), flags = rest.substr(slash + 1, second - slash - 1),
                      mask = rest.substr(second + 1);
    if (type != "ALLOWED" && type != "DENIED") return ace;
    if (!Number(flags, ace.Flags)) return ace;
    // Of the two data bits, FULL and CHANGE carry both (0xff & 3 and 0xbf & 3 are 3), READ only
    // the first (0xa9 & 3 is 1).
    if (mask == "FULL") ace.Mask = 0x001f01ff;
    else if (mask == "CHANGE") ace.Mask = 0x001301bf;
    else if (mask == "READ") ace.Mask = 0x001200a9;
    else if (!Number(mask, ace.Mask)) return ace;
    ace.Allowed = type == "ALLOWED";
    ace.Sid = std::string(text.substr(0, colon));
    return ace;
}

} // namespace

std::map<std::string, std::vector<ShareAce>> ShareDescriptorsOf(const std::string& Text) {
    std::map<std::string, std::vector<ShareAce>> shares;
    std::vector<ShareAce>* current = nullptr;
    bool described = true;  // the share before has a descriptor's lines
    // A header with no REVISION line gets one unreadable entry: an empty list would be taken as a
    // descriptor that grants nothing.
    const auto unread = [&] {
        if (current && !described) current->push_back(ShareAce{});
    };
    for (std::size_t start = 0; start < Text.size();) {
        std::size_t end = Text.find('\n', start);
        if (end == std::string::npos) end = Text.size();
        std::string_view line = std::string_view(Text).substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            unread();
            // Inserting into a std::map moves no element, so current stays valid; a repeated name
            // adds to the same list.
            current = &shares[Lower(std::string(line.substr(1, line.size() - 2)))];
            described = false;
        } else if (current && line.substr(0, 9) == "REVISION:") {
            described = true;
        } else if (current && line.substr(0, 4) == "ACL:") {
            current->push_back(AceOf(line.substr(4)));
        }
    }
    // The last share has no header after it to trigger this.
    unread();
    return shares;
}

bool IsDefaultDescriptor(const std::vector<ShareAce>& Aces) {
    return Aces.size() == 1 && Aces[0].Sid == Everyone && Aces[0].Allowed && !(Aces[0].Flags & InheritOnly) &&
           (Aces[0].Mask & (ReadData | WriteData)) == (ReadData | WriteData);
}

ShareRights RightsOf(const std::vector<ShareAce>& Aces, bool Guest) {
    ShareRights rights;
    unsigned granted = 0, denied = 0;
    std::string deciding;
    for (const ShareAce& ace : Aces) {
        if (ace.Sid.empty()) {
            rights.Read = rights.Write = Tri::CannotTell;
            rights.Why = "an entry of the descriptor cannot be read";
            return rights;
        }
        // Comes before the SID test, so an inherit-only entry for an unknown SID does not spoil
        // the answer.
        if (ace.Flags & InheritOnly) continue;
        if (ace.Sid != Everyone && ace.Sid != AuthenticatedUsers) {
            rights.Read = rights.Write = Tri::CannotTell;
            rights.Why = "the descriptor names " + ace.Sid + ", which this check does not place";
            return rights;
        }
        if (ace.Sid == AuthenticatedUsers && Guest) continue;
        // The first entry to mention a bit settles it. With DENIED 0x2 and then ALLOWED FULL for
        // Everyone, the second entry adds only 0x1: Read is Yes, Write is No.
        const unsigned bits = ace.Mask & (ReadData | WriteData) & ~(granted | denied);
        if (!bits) continue;
        (ace.Allowed ? granted : denied) |= bits;
        deciding += (deciding.empty() ? "" : ", ") + std::string(ace.Sid == Everyone ? "Everyone" : "Authenticated Users") +
                    (ace.Allowed ? " allowed " : " denied ") + ((bits & WriteData) ? (bits & ReadData) ? "reading and writing" : "writing" : "reading");
    }
    // A bit that no entry settled counts as refused.
    rights.Read = (granted & ReadData) ? Tri::Yes : Tri::No;
    rights.Write = (granted & WriteData) ? Tri::Yes : Tri::No;
    rights.Why = deciding.empty() ? "no entry grants this session anything" : deciding;
    return rights;
}

} // namespace vellicor
