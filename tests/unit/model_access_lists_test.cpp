// The list rules of the access parameters: how a list splits, how a client meets hosts allow and
// hosts deny, how a user list names a user. Each case is a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccessLists.h"

namespace vellicor {
namespace {

// The brackets show where an item begins and ends, so <Domain Users> differs from <Domain><Users>,
// and an empty item would show as <> where an empty list gives "".
std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += "<" + item + ">";
    return text;
}

// Blanks, tabs, commas and semicolons separate, and a run of them yields no empty item. Quotes
// keep a blank inside an item and are dropped themselves. The prefixes @, + and & stay on the
// item, and EXCEPT comes out as an ordinary item, because their meaning is left to the functions
// that take the list.
TEST(AccessLists, SplitsAsSambaSplitsAList) {
    struct Case {
        const char* text;
        const char* items;
    } const cases[] = {
        {"", ""},
        {"alice", "<alice>"},
        {"alice bob", "<alice><bob>"},
        {"alice,bob;carol\tdave", "<alice><bob><carol><dave>"},
        {"  alice ,, bob  ", "<alice><bob>"},
        {"\"Domain Users\" alice", "<Domain Users><alice>"},
        {"@staff +web &ng", "<@staff><+web><&ng>"},
        {"192.168.1. EXCEPT 192.168.1.5", "<192.168.1.><EXCEPT><192.168.1.5>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Joined(ListItems(c.text)), c.items) << c.text;
}

TEST(AccessLists, HostListsDecideAsSambaDecides) {
    struct Case {
        const char* allow;
        const char* deny;
        ClientHost client;
        Tri allowed;
    } const cases[] = {
        {"", "", {"10.1.1.1", ""}, Tri::Yes},
        {"192.168.1.", "", {"192.168.1.5", ""}, Tri::Yes},
        {"192.168.1.", "", {"192.168.2.5", ""}, Tri::No},
        {"192.168.1.", "", {"192.168.10.5", ""}, Tri::No},
        {"192.168.1.", "", {"127.0.0.1", ""}, Tri::Yes},  // loopback is allowed unless a deny list names it
        {"", "127.0.0.1", {"127.0.0.1", ""}, Tri::No},
        {"", "ALL", {"127.0.0.1", ""}, Tri::No},
        {"127.", "127.0.0.1", {"127.0.0.1", ""}, Tri::Yes},  // both match: the allow list wins
        {"", "10.0.0.0/8", {"10.200.1.1", ""}, Tri::No},
        {"", "10.0.0.0/8", {"11.0.0.1", ""}, Tri::Yes},
        {"10.0.0.0/255.0.0.0", "ALL", {"10.9.9.9", ""}, Tri::Yes},
        {"10.0.0.0/255.0.0.0", "ALL", {"172.16.0.1", ""}, Tri::No},
        {"192.168.0.0/16 EXCEPT 192.168.5.", "", {"192.168.5.1", ""}, Tri::No},
        {"192.168.0.0/16 EXCEPT 192.168.5.", "", {"192.168.6.1", ""}, Tri::Yes},
        {"10.1.1.*", "", {"10.1.1.7", ""}, Tri::Yes},
        {"10.1.1.?", "", {"10.1.1.17", ""}, Tri::No},
        {"fe80::/10", "", {"fe80::1", ""}, Tri::Yes},
        {"fe80::/10", "", {"2001:db8::1", ""}, Tri::No},
        {"", "ALL", {"::1", ""}, Tri::No},
        {"", "10.0.0.1", {"::1", ""}, Tri::Yes},
        {"192.168.1.", "192.168.", {"192.168.2.2", ""}, Tri::No},
        {"192.168.1.", "192.168.", {"10.0.0.2", ""}, Tri::Yes},  // both lists, in neither: allowed
        {"@trusted", "", {"10.0.0.2", ""}, Tri::CannotTell},      // a netgroup
        {"fileserver", "", {"10.0.0.2", ""}, Tri::CannotTell},    // a host name, the address only known
        {"LOCAL", "", {"10.0.0.2", ""}, Tri::CannotTell},
        {"LOCAL", "", {"", "pc1"}, Tri::Yes},
        {"LOCAL", "", {"", "pc1.example.com"}, Tri::No},
        {".example.com", "", {"", "pc1.example.com"}, Tri::Yes},
        {".example.com", "", {"", "pc1.example.org"}, Tri::No},
        {"PC1", "", {"", "pc1"}, Tri::Yes},
        {"", "10.0.0.0/33", {"10.0.0.1", ""}, Tri::Yes},  // a mask that is none matches nothing
    };
    for (const Case& c : cases) {
        const HostsDecision decision = DecideHosts(ListItems(c.allow), ListItems(c.deny), c.client);
        EXPECT_EQ(decision.Allowed, c.allowed) << "allow \"" << c.allow << "\" deny \"" << c.deny << "\" client "
                                               << c.client.Address << c.client.Name << ": " << decision.Reason;
        // A reason is due for an allowed client as well, even when both lists are empty.
        EXPECT_FALSE(decision.Reason.empty());
    }
}

// Only a sure match gives Yes, wherever it stands: in "&trusted alice" the netgroup leaves a
// doubt, which alice's own name then settles. "+&staff" tries the group first and the netgroup
// after it, so it is Yes for a member and CannotTell for bob.
TEST(AccessLists, UserListsNameUsersAndTheirGroups) {
    struct Case {
        const char* list;
        const char* user;
        // The groups are handed in, so no machine is asked.
        std::vector<std::string> groups;
        Tri named;
        // The entry as the list spells it, with its prefix and case but without quotes; for
        // CannotTell it is the entry that leaves the doubt, and for No it is "".
        const char* matched;
    } const cases[] = {
        {"alice", "alice", {"alice"}, Tri::Yes, "alice"},
        {"ALICE", "alice", {"alice"}, Tri::Yes, "ALICE"},
        {"bob carol", "alice", {"alice"}, Tri::No, ""},
        {"@staff", "alice", {"alice", "staff"}, Tri::Yes, "@staff"},
        {"@staff", "bob", {"bob"}, Tri::No, ""},
        {"+staff", "alice", {"staff"}, Tri::Yes, "+staff"},
        {"&trusted", "alice", {"alice"}, Tri::CannotTell, "&trusted"},
        {"&trusted alice", "alice", {"alice"}, Tri::Yes, "alice"},
        {"+&staff", "alice", {"staff"}, Tri::Yes, "+&staff"},
        {"+&staff", "bob", {"bob"}, Tri::CannotTell, "+&staff"},
        {"staff", "alice", {"alice", "staff"}, Tri::No, ""},  // a bare name is a user's, not the group's
        {"staff", "staff", {"staff"}, Tri::Yes, "staff"},
        {"\"@web\"", "alice", {"alice", "web"}, Tri::Yes, "@web"},
    };
    for (const Case& c : cases) {
        // New for each row, so that no match left from the row before can be taken for this one's.
        std::string matched;
        EXPECT_EQ(UserListNames(ListItems(c.list), {c.user, c.groups}, matched), c.named) << c.list << " / " << c.user;
        EXPECT_EQ(matched, c.matched) << c.list << " / " << c.user;
    }
}

// %S becomes the share, also in the middle of a word, and %U the user. A variable the function has
// no value for, such as %m, stays as written.
TEST(AccessLists, ShareAndUserNamesAreSubstituted) {
    EXPECT_EQ(Substituted("%U @%S-users %m", "data", "alice"), "alice @data-users %m");
}

} // namespace
} // namespace vellicor
