#pragma once
// The list rules of Samba's access parameters, without asking the system: how a list value splits into
// items, how a client address meets "hosts allow" and "hosts deny", and how a user list names a user.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// The answer of a rule that may lack what it needs to decide.
enum class Tri { No, Yes, CannotTell };

// The items of a list value as Samba splits it: at blanks, commas and semicolons; a double-quoted run
// is one item (without its quotes).
std::vector<std::string> ListItems(std::string_view text);

// The client as the host lists see it: an IPv4 or IPv6 address, and its name where known.
struct ClientHost {
    std::string Address;  // empty when only a name is known
    std::string Name;     // empty when not known
};

// Whether one item of a host list matches the client: ALL, an address, a prefix ending in "." (of
// the address), a suffix starting with "." (of the name), NET/MASK or NET/BITS, a pattern with * or ?,
// LOCAL (a name without a dot), a host name. CannotTell for a netgroup (@name), and for a host name or
// LOCAL when only the address is known. Why names the item when it matches.
Tri HostItemMatches(const std::string& Item, const ClientHost& Client);

// Whether the list matches, "EXCEPT" taken as hosts_access(5) takes it: "A EXCEPT B" matches what A
// matches unless B does too. Matched is set to the item that decided (empty for none).
Tri HostListMatches(const std::vector<std::string>& Items, const ClientHost& Client, std::string& Matched);

struct HostsDecision {
    Tri Allowed = Tri::Yes;
    std::string Reason;
    bool ByDeny = false;  // the deny list decided (for where the reason points)
};

// Samba's decision for one pair of lists: a loopback address is allowed unless the deny list matches
// it and the allow list does not; no lists allow all; only an allow list allows what it matches; only
// a deny list allows what it does not match; with both, the allow list matching allows, else the deny
// list matching refuses, else the client is allowed.
HostsDecision DecideHosts(const std::vector<std::string>& Allow, const std::vector<std::string>& Deny,
                          const ClientHost& Client);

// What the user lists need to know of the user: the user's name and the names of the user's groups
// (primary and supplementary).
struct ListedUser {
    std::string Name;
    std::vector<std::string> Groups;
};

// Whether a user list ("valid users" and the like, after %S and %U are replaced) names the user: a
// user name (a bare name is a user's, even where a group has it); "@name" and "+name" a Unix group
// the user is in; "&name" a netgroup (CannotTell). Matched is set to the deciding item.
Tri UserListNames(const std::vector<std::string>& Items, const ListedUser& User, std::string& Matched);

// The list value with %S replaced by the share's name and %U by the user's (other substitutions stay).
std::string Substituted(std::string_view Text, const std::string& Share, const std::string& User);

// The form a user or group name is compared in: Samba compares them without regard to case.
bool SameName(std::string_view a, std::string_view b);

} // namespace vellicor
