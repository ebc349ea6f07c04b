/*
 * Decides from text alone, without a name or account lookup, whether host lists cover a client and
 * whether user lists name a user. ListItems cuts a parameter's value into items. DecideHosts then
 * runs the allow and the deny items through HostListMatches, which puts one item at a time to
 * HostItemMatches and applies EXCEPT. UserListNames does the like for user lists, with the user's
 * groups handed in by the caller. Answers have three values: within a list a definite match
 * outweighs an earlier undecided item, which is why the loops keep going after a CannotTell. No
 * state is kept between calls.
 */
#include "AccessLists.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace vellicor {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\n' || c == '\r'; }

// The cast comes first because tolower is undefined for a negative char, which a byte above 127 is
// where char is signed.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool StartsWithNoCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && SameName(text.substr(0, start.size()), start);
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
    // The size test must come first: with a longer end the subtraction would wrap round and substr
    // would throw.
    return text.size() >= end.size() && SameName(text.substr(text.size() - end.size()), end);
}

// An address as bytes: 4 for IPv4, 16 for IPv6; empty when the text is neither.
std::vector<unsigned char> AddressBytes(const std::string& text) {
    std::array<unsigned char, 16> bytes{};
    // inet_pton takes only a full dotted quad here, so a short form such as "10.1" gives no bytes.
    if (::inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) return {bytes.begin(), bytes.begin() + 4};
    if (::inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1) return {bytes.begin(), bytes.end()};
    return {};
}

// NET/MASK with a dotted (or colon) mask, or NET/BITS.
bool MaskedMatch(const std::string& item, std::size_t slash, const std::string& address) {
    const auto net = AddressBytes(item.substr(0, slash));
    const auto client = AddressBytes(address);
    const std::string maskText = item.substr(slash + 1);
    // Different lengths mean different families, so an IPv4 client never meets an IPv6 net.
    if (net.empty() || client.size() != net.size() || maskText.empty()) return false;
    std::vector<unsigned char> mask = AddressBytes(maskText);
    if (mask.empty()) {
        // The text is not an address, so it must be a bit count. At most three digits keep stoi
        // from overflowing.
        if (!std::all_of(maskText.begin(), maskText.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
            maskText.size() > 3)
            return false;
        const int bits = std::stoi(maskText);
        if (bits > static_cast<int>(net.size()) * 8) return false;
        mask.assign(net.size(), 0);
        // Sets the leading bits from the top of each byte: 20 bits over four bytes give 255, 255,
        // 240, 0.
        for (int bit = 0; bit < bits; ++bit) mask[static_cast<std::size_t>(bit / 8)] |= static_cast<unsigned char>(0x80 >> (bit % 8));
    }
    // Refuses a mask written in the other family, and keeps the loop below inside both arrays.
    if (mask.size() != net.size()) return false;
    for (std::size_t i = 0; i < net.size(); ++i)
        if ((net[i] & mask[i]) != (client[i] & mask[i])) return false;
    return true;
}

// * and ? as the shell takes them, without regard to case.
bool WildMatch(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) return text.empty();
    // A star either stands for nothing, and the rest of the pattern must match here, or swallows
    // one character and is tried again. Each call shortens the pattern or the text, so the
    // recursion ends.
    if (pattern[0] == '*') return WildMatch(pattern.substr(1), text) || (!text.empty() && WildMatch(pattern, text.substr(1)));
    if (text.empty()) return false;
    if (pattern[0] != '?' && Lower(pattern[0]) != Lower(text[0])) return false;
    return WildMatch(pattern.substr(1), text.substr(1));
}

// Digits and dots alone count too, so that a partial address such as "10.1" is not taken for a
// host name that might still match. An empty item would also pass; HostItemMatches turns it away
// earlier.
bool LooksLikeAddress(const std::string& item) {
    return !AddressBytes(item).empty() ||
           std::all_of(item.begin(), item.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

// One item against one form of the client (its address, or its name).
Tri MatchesText(const std::string& item, const std::string& text, bool isAddress) {
    // An unknown address or name matches nothing. The item itself must not be empty, since back()
    // and front() are read below.
    if (text.empty()) return Tri::No;
    if (SameName(item, text)) return Tri::Yes;
    if (item.back() == '.' && !isAddress) return Tri::No;
    if (item.back() == '.') return StartsWithNoCase(text, item) ? Tri::Yes : Tri::No;
    // The leading dot is compared as well: ".lan" matches "pc.lan" but not "lan".
    if (item.front() == '.') return !isAddress && EndsWithNoCase(text, item) ? Tri::Yes : Tri::No;
    if (const std::size_t slash = item.find('/'); slash != std::string::npos)
        return isAddress && MaskedMatch(item, slash, text) ? Tri::Yes : Tri::No;
    if (item.find_first_of("*?") != std::string::npos) return WildMatch(item, text) ? Tri::Yes : Tri::No;
    return Tri::No;
}

bool IsExcept(const std::string& item) { return SameName(item, "EXCEPT"); }

} // namespace

bool SameName(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has, without checking b's end.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::vector<std::string> ListItems(std::string_view text) {
    std::vector<std::string> items;
    std::string item;
    // any tells an item that is empty because it was written as "" from a mere run of separators,
    // which yields no item.
    bool quoted = false, any = false;
    for (const char c : text) {
        if (c == '"') {
            // Quotes may open inside an item: @"domain users", bob gives "@domain users" and
            // "bob". A quote left open takes the rest of the text into one item.
            quoted = !quoted;
            any = true;
        } else if (!quoted && IsSeparator(c)) {
            if (any) items.push_back(std::move(item));
            // A moved-from string has no specified content, so it is cleared before the next item
            // is gathered.
            item.clear();
            any = false;
        } else {
            item += c;
            any = true;
        }
    }
    if (any) items.push_back(std::move(item));
    return items;
}

Tri HostItemMatches(const std::string& Item, const ClientHost& Client) {
    if (Item.empty()) return Tri::No;
    if (SameName(Item, "ALL")) return Tri::Yes;
    if (Item.front() == '@') return Tri::CannotTell;
    if (SameName(Item, "LOCAL")) {
        if (!Client.Name.empty()) return Client.Name.find('.') == std::string::npos ? Tri::Yes : Tri::No;
        return Tri::CannotTell;
    }
    // Either form of the client is enough. A No here is not final: without a client name, a host
    // name item is still undecided below.
    if (MatchesText(Item, Client.Address, true) == Tri::Yes || MatchesText(Item, Client.Name, false) == Tri::Yes)
        return Tri::Yes;
    // A host name item: which addresses it stands for is the name service's answer.
    if (Client.Name.empty() && !LooksLikeAddress(Item) && Item.find_first_of("/*?") == std::string::npos &&
        Item.back() != '.' && Item.front() != '.')
        return Tri::CannotTell;
    return Tri::No;
}

Tri HostListMatches(const std::vector<std::string>& Items, const ClientHost& Client, std::string& Matched) {
    Matched.clear();
    std::size_t i = 0;
    Tri found = Tri::No;
    for (; i < Items.size() && !IsExcept(Items[i]); ++i) {
        const Tri match = HostItemMatches(Items[i], Client);
        if (match == Tri::Yes) {
            found = Tri::Yes;
            Matched = Items[i];
            break;
        }
        // Only the first undecided item is remembered, and the search goes on, since a later item
        // may match outright and replace it.
        if (match == Tri::CannotTell && found == Tri::No) {
            found = Tri::CannotTell;
            Matched = Items[i];
        }
    }
    // Exceptions can only take away from a definite match, so without one they are not read.
    if (found != Tri::Yes) return found;
    while (i < Items.size() && !IsExcept(Items[i])) ++i;
    Tri except = Tri::No;
    for (; i < Items.size(); ++i) {
        if (IsExcept(Items[i])) continue;
        const Tri match = HostItemMatches(Items[i], Client);
        if (match == Tri::Yes) {
            Matched += " EXCEPT " + Items[i];
            return Tri::No;
        }
        if (match == Tri::CannotTell) except = Tri::CannotTell;
    }
    return except == Tri::CannotTell ? Tri::CannotTell : Tri::Yes;
}

HostsDecision DecideHosts(const std::vector<std::string>& Allow, const std::vector<std::string>& Deny,
                          const ClientHost& Client) {
    std::string inAllow, inDeny;
    // An empty list counts as No here, the same as a list that does not match; the branches below
    // ask about emptiness themselves where the two differ.
    const Tri allowMatch = Allow.empty() ? Tri::No : HostListMatches(Allow, Client, inAllow);
    const Tri denyMatch = Deny.empty() ? Tri::No : HostListMatches(Deny, Client, inDeny);
    const std::string client = Client.Address.empty() ? Client.Name : Client.Address;
    auto tell = [](const std::string& item) { return "\"" + item + "\""; };
    if (client == "127.0.0.1" || client == "::1") {
        // The allow list has no say here: a loopback client missing from it is still let in.
        if (denyMatch == Tri::No) return {Tri::Yes, client + " is the loopback address, which only a deny list refuses", !Deny.empty()};
        if (allowMatch == Tri::Yes) return {Tri::Yes, client + " is in the allow list (" + tell(inAllow) + "), which wins over the deny list", false};
        if (denyMatch == Tri::CannotTell || allowMatch == Tri::CannotTell)
            return {Tri::CannotTell, "cannot tell whether " + tell(denyMatch == Tri::CannotTell ? inDeny : inAllow) + " names " + client, true};
        // Only a definite deny match with a definite allow miss gets this far.
        return {Tri::No, client + " is in the deny list (" + tell(inDeny) + ")", true};
    }
    if (Allow.empty() && Deny.empty()) return {Tri::Yes, "no host list limits the client", false};
    if (Deny.empty()) {
        if (allowMatch == Tri::Yes) return {Tri::Yes, client + " is in the allow list (" + tell(inAllow) + ")", false};
        if (allowMatch == Tri::CannotTell) return {Tri::CannotTell, "cannot tell whether " + tell(inAllow) + " names " + client, false};
        return {Tri::No, client + " is not in the allow list", false};
    }
    if (Allow.empty()) {
        if (denyMatch == Tri::Yes) return {Tri::No, client + " is in the deny list (" + tell(inDeny) + ")", true};
        if (denyMatch == Tri::CannotTell) return {Tri::CannotTell, "cannot tell whether " + tell(inDeny) + " names " + client, true};
        return {Tri::Yes, client + " is not in the deny list", true};
    }
    if (allowMatch == Tri::Yes) return {Tri::Yes, client + " is in the allow list (" + tell(inAllow) + "), which wins over the deny list", false};
    if (allowMatch == Tri::CannotTell) return {Tri::CannotTell, "cannot tell whether " + tell(inAllow) + " names " + client, false};
    if (denyMatch == Tri::Yes) return {Tri::No, client + " is in the deny list (" + tell(inDeny) + ")", true};
    if (denyMatch == Tri::CannotTell) return {Tri::CannotTell, "cannot tell whether " + tell(inDeny) + " names " + client, true};
    return {Tri::Yes, client + " is in neither list", true};
}

Tri UserListNames(const std::vector<std::string>& Items, const ListedUser& User, std::string& Matched) {
    Matched.clear();
    auto inGroup = [&](const std::string& group) {
        return std::any_of(User.Groups.begin(), User.Groups.end(), [&](const std::string& g) { return SameName(g, group); });
    };
    Tri found = Tri::No;
    for (const std::string& item : Items) {
        if (item.empty()) continue;
        std::string_view name = item;
        bool unixGroup = false, netgroup = false;
        // Prefixes may be combined in either order: "+&staff" and "&+staff" both set the two flags
        // and leave "staff".
        while (!name.empty() && (name.front() == '@' || name.front() == '+' || name.front() == '&')) {
            if (name.front() == '&') netgroup = true;
            else unixGroup = true;
            name.remove_prefix(1);
        }
        Tri match = Tri::No;
        if (unixGroup) match = inGroup(std::string(name)) ? Tri::Yes : Tri::No;
        else if (netgroup) match = Tri::CannotTell;
        else if (SameName(name, User.Name)) match = Tri::Yes;
        // With both kinds of prefix, membership of the Unix group settles the matter; a miss
        // leaves the netgroup open.
        if (match == Tri::No && netgroup && unixGroup) match = Tri::CannotTell;
        if (match == Tri::Yes) {
            Matched = item;
            return Tri::Yes;
        }
        if (match == Tri::CannotTell && found == Tri::No) {
            found = Tri::CannotTell;
            Matched = item;
        }
    }
    return found;
}

std::string Substituted(std::string_view Text, const std::string& Share, const std::string& User) {
    std::string out;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        // The bound check leaves a % at the end of the text as it is. Inserted names are not
        // scanned again, so a % inside one stays. For share "docs" and user "alice", "%S-%U %m"
        // becomes "docs-alice %m".
        if (Text[i] == '%' && i + 1 < Text.size() && (Text[i + 1] == 'S' || Text[i + 1] == 'U')) {
            out += Text[i + 1] == 'S' ? Share : User;
            ++i;
        } else {
            out += Text[i];
        }
    }
    return out;
}

} // namespace vellicor
