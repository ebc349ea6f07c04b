// The changes that turn one listing of Samba's registry into another, as net conf makes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RegistryChanges.h"

namespace vellicor {
namespace {

// One small base listing is compared with edited texts, and RegistryChangesBetween must answer
// with the expected changes in the expected order. DescribeChange turns each change into one line
// for that comparison, while the text of an added share is checked on its own through the change's
// Text. The last test covers RegistrySharesOf, which splits a listing into shares and their
// values.
const char* const Listing =
    "[global]\n"
    "\tworkgroup = W\n"
    "\n"
    "[data]\n"
    "\tpath = /srv/data\n"
    "\tcomment = Data\n"
    "\tread only = no\n"
    "\n"
    "[scans]\n"
    "\tpath = /srv/scans\n";

// Each change ends in a newline, so a missing, extra or swapped call makes the text differ, and no
// changes at all give the empty string.
std::string Described(const std::vector<RegistryChange>& changes) {
    std::string text;
    for (const RegistryChange& change : changes) text += DescribeChange(change) + "\n";
    return text;
}

TEST(RegistryChangesTest, EachEditIsTheFewestCallsInAnOrderNetCanMake) {
    struct Case {
        const char* what;
        std::string after;
        const char* changes;
    };
    const std::string listing = Listing;
    // Each call edits a fresh copy, so no case sees another's edit. The text to replace must occur
    // in the listing: otherwise find gives npos and replace throws std::out_of_range.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = listing;
        return text.replace(text.find(from), from.size(), to);
    };
    const Case cases[] = {
        {"nothing", listing, ""},
        {"the model's own spelling and spacing", replaced("\tcomment = Data\n", "   Comment=  Data\n"), ""},
        {"a share's header in another case", replaced("[data]", "[DATA]"), ""},
        {"a value", replaced("comment = Data", "comment = Other"), "set [data] comment = Other\n"},
        {"a value a line continues", replaced("comment = Data", "comment = Da \\\n   ta"), "set [data] comment = Da ta\n"},
        {"a key gone", replaced("\tcomment = Data\n", ""), "unset [data] comment\n"},
        {"a synonym in place of its key", replaced("read only = no", "writeable = yes"),
         "unset [data] read only\nset [data] writeable = yes\n"},
        {"a new share", listing + "\n[new]\n   path = /srv/new\n", "add [new]\n"},
        {"a share gone", replaced("[scans]\n\tpath = /srv/scans\n", ""), "delete [scans]\n"},
        {"a rename", replaced("[scans]", "[archive]"), "delete [scans]\nadd [archive]\n"},
        {"a global value", replaced("workgroup = W", "workgroup = X"), "set [global] workgroup = X\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Described(RegistryChangesBetween(listing, c.after)), c.changes) << c.what;
}

TEST(RegistryChangesTest, ANewShareIsImportedWithEveryValueItHas) {
    // Against an empty listing the share is new, so it arrives as one change that carries its
    // values. The key given twice goes out once, with "last".
    const auto changes = RegistryChangesBetween("", "[new]\n   path = /srv/new\n   comment = a # b\n   comment = last\n");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Text, "[new]\n\tpath = /srv/new\n\tcomment = last\n");
}

TEST(RegistryChangesTest, SharesOfAListingAsSambaReadsThem) {
    // Lines before the first header count as global. [A] is the same share as [a], so four groups
    // of lines give three shares.
    const auto shares = RegistrySharesOf("\tworkgroup = W\n[a]\n\tpath = /a\n[b]\n\tpath = /b\n[A]\n\tcomment = again\n");
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_EQ(shares[0].Name, "global");
    EXPECT_EQ(shares[1].Name, "a");
    EXPECT_EQ(shares[1].Values, (std::vector<std::pair<std::string, std::string>>{{"path", "/a"}, {"comment", "again"}}));
    EXPECT_EQ(shares[2].Name, "b");
}

} // namespace
} // namespace vellicor
