// What the session brings to Samba's steps: the username map, a wrong password under each map to
// guest, restrict anonymous for a guest, the home shares of [homes], the share's security descriptor
// and whether the share shows in the list of shares. The machine is the one of the explainer's tests.
#include <gtest/gtest.h>

#include <string>

#include "AccessExplainer.h"
#include "AccessHomes.h"
#include "AccessMatrix.h"
#include "AccessShareSecurity.h"
#include "AccessUserMap.h"
#include "model_AccessTestMachine.h"
#include "model_SambaCatalogue.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::TestMachine;

// No file in these tests has a hosts list, so the client's address never decides here.
const ClientHost Loopback{"127.0.0.1", ""};

// The steps, one a line, for a failure's message.
std::string StepsOf(const AccessAnswer& answer) {
    // Unlike the explainer test's message it also names each step's file, as a step may point into
    // the username map instead of smb.conf.
    std::string steps;
    for (const AccessStep& step : answer.Steps)
        steps += std::string(VerdictWord(step.Verdict)) + ": " + step.Step + ": " + step.Reason + " @" + step.File + ":" +
                 std::to_string(step.Line) + "\n";
    return steps;
}

// Returns the first step of that name, or null when the answer has none, so callers assert before
// they read it. The pointer leads into answer.Steps, so the answer must be kept in a variable for
// as long as the step is used.
const AccessStep* StepNamed(const AccessAnswer& answer, const std::string& name) {
    for (const AccessStep& step : answer.Steps)
        if (step.Step == name) return &step;
    return nullptr;
}

// The map is read from the top and goes on after a match, so with two lines for bob the second
// decides; a leading "!" stops it at its own line. Case does not count, nor do blanks around the
// line or a carriage return at its end. Lines starting with # or ; and lines without "=" map
// nothing.
TEST(AccessUserMap, MapsAsSmbdMapsTheGivenName) {
    // Stands in for the machine's groups: alice is also in staff, and another name is only in a
    // group of its own. So "@staff" catches alice and leaves bob as he is.
    const auto groups = [](const std::string& name) {
        return name == "alice" ? std::vector<std::string>{"alice", "staff"} : std::vector<std::string>{name};
    };
    struct Case {
        const char* map;
        const char* given;
        const char* mapped;
        // Counted from 1 within the map; 0 says that no line matched and the name stays as given.
        int line;
    } const cases[] = {
        {"root = admin administrator\n", "Administrator", "root", 1},
        {"root = admin\n", "alice", "alice", 0},
        {"# root = alice\n; root = alice\nroot alice\n", "alice", "alice", 0},
        {"tridge = \"Andrew Tridgell\"\n", "Andrew Tridgell", "tridge", 1},
        {"sys = @staff\n", "alice", "sys", 1},
        {"sys = @staff\n", "bob", "bob", 0},
        {"first = bob\nsecond = bob\n", "bob", "second", 2},           // a later line wins
        {"!sys = mary fred\nguest = *\n", "fred", "sys", 1},           // "!" ends the map
        {"!sys = mary fred\nguest = *\n", "bob", "guest", 2},
        {"  !sys = fred  \r\n", "FRED", "sys", 1},
    };
    for (const Case& c : cases) {
        const UserMapping got = MapUserName(c.map, c.given, groups);
        EXPECT_EQ(got.Name, c.mapped) << c.map << c.given;
        EXPECT_EQ(got.Line, c.line) << c.map << c.given;
    }
}

// One share, one user: the level, the step the matrix takes as deciding and the list.
struct Case {
    const char* what;
    // May hold MAP, which the test replaces by the path of its map file, known only at run time.
    const char* global;
    // Lines of [s] after path = /open, which the test writes itself; the last one needs no
    // newline.
    const char* share;
    const char* user;
    // Tells a known account with a bad password from an unknown account, two cases that map to
    // guest treats differently.
    bool wrongPassword;
    AccessLevel level;
    // "user" means refused at logon, before the share was looked at, and "guest" means let in as a
    // guest whom the share does not take.
    const char* decidingStep;
    // Whether the share shows in the list is a second question beside the level, and neither
    // follows from the other: browseable = no leaves alice Write but hides the share, while valid
    // users may refuse her a share that still shows.
    Tri listed;
};

// A wrong password makes a guest only under bad password; under bad user and never the logon ends
// there, and with it the list of shares. restrict anonymous = 2 takes the list from a guest but
// not the share, and it goes by the session: under guest only, alice still gets the list.
const Case Cases[] = {
    {"a known user with its own password", "map to guest = bad user", "guest ok = yes", "alice", false, AccessLevel::Read, "read only", Tri::Yes},
    {"a wrong password, bad user: refused", "map to guest = bad user", "guest ok = yes", "alice", true, AccessLevel::None, "user", Tri::No},
    {"a wrong password, never: refused", "map to guest = never", "guest ok = yes", "alice", true, AccessLevel::None, "user", Tri::No},
    {"a wrong password, bad password: a guest", "map to guest = bad password", "guest ok = yes", "alice", true, AccessLevel::Read, "read only", Tri::Yes},
    {"a wrong password, bad password, no guests", "map to guest = bad password", "", "alice", true, AccessLevel::None, "guest", Tri::Yes},
    {"an unknown user, bad password: a guest", "map to guest = bad password", "guest ok = yes", "carol", false, AccessLevel::Read, "read only", Tri::Yes},
    {"restrict anonymous = 2 keeps the share for a guest", "restrict anonymous = 2", "guest ok = yes", "guest", false, AccessLevel::Read, "read only", Tri::No},
    {"restrict anonymous = 2 does not touch a user", "restrict anonymous = 2", "", "alice", false, AccessLevel::Read, "read only", Tri::Yes},
    {"guest only: the session is the user's, which gets the list", "restrict anonymous = 2", "guest ok = yes\nguest only = yes", "alice", false, AccessLevel::Read, "read only", Tri::Yes},
    {"restrict anonymous = 1", "restrict anonymous = 1", "guest ok = yes", "guest", false, AccessLevel::Read, "read only", Tri::Yes},
    {"browseable = no hides the share, and only hides it", "", "browseable = no\nread only = no", "alice", false, AccessLevel::Write, "read only", Tri::No},
    {"access based share enum hides what valid users refuses", "", "access based share enum = yes\nvalid users = bob", "alice", false, AccessLevel::None, "valid users", Tri::No},
    {"and shows what it allows", "", "access based share enum = yes\nvalid users = alice", "alice", false, AccessLevel::Read, "read only", Tri::Yes},
    {"refused at logon: no list at all", "", "", "carol", false, AccessLevel::None, "user", Tri::No},
    {"the username map's name is judged", "username map = MAP", "valid users = alice", "Alice Liddell", false, AccessLevel::Read, "read only", Tri::Yes},
    {"the given name is not", "username map = MAP", "valid users = \"Alice Liddell\"", "Alice Liddell", false, AccessLevel::None, "valid users", Tri::Yes},
    {"a map to an unknown name", "username map = MAP\nmap to guest = never", "", "queen", false, AccessLevel::None, "user", Tri::No},
    {"a map that cannot be read", "username map = /nonexistent/map", "", "alice", false, AccessLevel::CannotTell, "username map", Tri::Yes},
    {"a username map script cannot be told", "username map script = /usr/local/bin/map", "", "alice", false, AccessLevel::CannotTell, "username map", Tri::Yes},
};

// The folder, the machine and the map are shared by the rows; smb.conf is written anew for each,
// and the reader is made after that.
TEST(AccessSession, TheNameThePasswordAndTheGuestDecideAsSmbdDecides) {
    test::TempFolder folder;
    TestMachine machine;
    // The second entry leads to a name that is no account, so queen is refused as an unknown user
    // although the map knows her.
    const std::string map = folder.Write("users.map", "# who is who\nalice = \"Alice Liddell\"\nnobody-known = queen\n");
    for (const Case& c : Cases) {
        std::string global = c.global;
        // The search minds case, so "map to guest" and the path /nonexistent/map are left alone.
        // Only the first MAP is replaced, which is enough for one in a row.
        if (const std::size_t at = global.find("MAP"); at != std::string::npos) global.replace(at, 3, map);
        std::string text = "[global]\n" + global + "\n[s]\npath = /open\n" + c.share + "\n";
        const std::string file = folder.Write("smb.conf", text);
        const AccessReader reader(file, test::Samba417());
        AccessQuestion question{c.user, Loopback, c.wrongPassword};
        const AccessAnswer answer = ExplainAccess(reader.Settings("s"), question, machine);
        const AccessCell cell = CellOf(answer);
        SCOPED_TRACE(std::string(c.what) + "\n" + StepsOf(answer));
        EXPECT_EQ(AccessWord(cell.Level), std::string(AccessWord(c.level)));
        // Every row here names a step, so an answer without one ends the test before Decided is
        // read.
        ASSERT_TRUE(cell.Decided.has_value());
        EXPECT_EQ(cell.Decided->Step, c.decidingStep);
        // Taken from the answer itself, as the list is no part of what this test reads from the
        // cell.
        EXPECT_EQ(answer.Listed, c.listed);
    }
}

// The step must lead the reader to the entry in the map file, not to the username map line of
// smb.conf.
TEST(AccessSession, AMappedNamePointsAtTheMapsLine) {
    test::TempFolder folder;
    TestMachine machine;
    const std::string map = folder.Write("users.map", "# who is who\n\nalice = \"Alice Liddell\" al\n");
    const std::string file = folder.Write("smb.conf", "[global]\n   username map = " + map + "\n[s]\n   path = /open\n");
    const AccessReader reader(file, test::Samba417());
    const AccessAnswer answer = ExplainAccess(reader.Settings("s"), {"al", Loopback}, machine);
    const AccessStep* mapped = StepNamed(answer, "username map");
    ASSERT_NE(mapped, nullptr) << StepsOf(answer);
    EXPECT_EQ(mapped->File, map);
    EXPECT_EQ(mapped->Line, 3);
    EXPECT_NE(mapped->Reason.find("maps al to alice"), std::string::npos) << mapped->Reason;
    // The client gave al, but files are used as the mapped account.
    EXPECT_EQ(answer.IdentityUser, "alice");
}

// ReachedShare first settles which share a connection gets, and ExplainAccess then judges that
// share. Both "homes" and an account's name lead to a home share made from [homes], where %S is
// the account: alice passes valid users on her own home and fails on bob's. browseable = no in
// [homes] does not take her own home share out of her list.
TEST(AccessHomes, AUserReachesTheHomeShareAsSmbdMakesIt) {
    test::TempFolder folder;
    TestMachine machine;
    const std::string file = folder.Write("smb.conf",
                                          "[global]\n   map to guest = bad user\n"
                                          "[homes]\n   read only = no\n   valid users = %S\n   browseable = no\n"
                                          "[open]\n   path = /open\n");
    const AccessReader reader(file, test::Samba417());
    struct Case {
        const char* share;
        const char* user;
        // False only where the name is neither a share nor an account, as with carol.
        bool reached;
        // Stays "" for an ordinary share as well, although [open] has a path of its own.
        const char* path;  // the home share's folder; "" for none
        AccessLevel level;
        Tri listed;
    } const cases[] = {
        {"homes", "alice", true, "/home/alice", AccessLevel::Write, Tri::Yes},
        {"alice", "alice", true, "/home/alice", AccessLevel::Write, Tri::Yes},
        {"ALICE", "alice", true, "/home/alice", AccessLevel::Write, Tri::Yes},
        {"bob", "alice", true, "/home/bob", AccessLevel::None, Tri::No},  // valid users = %S is bob
        {"homes", "guest", true, "", AccessLevel::None, Tri::No},         // a guest has no home
        {"alice", "guest", true, "/home/alice", AccessLevel::None, Tri::No},
        {"open", "alice", true, "", AccessLevel::Read, Tri::Yes},
        {"carol", "alice", false, "", AccessLevel::None, Tri::No},        // no such account
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " connecting to " + c.share);
        const auto reached = ReachedShare(reader, c.share, c.user, machine);
        ASSERT_EQ(reached.has_value(), c.reached);
        // The assertion above has let through an expected miss, and there is no share to judge
        // then.
        if (!reached) continue;
        // HomeOf is empty unless the share was made for an account, so it decides whether the path
        // is compared at all.
        EXPECT_EQ(reached->HomeOf.empty() ? "" : reached->Get("path").Value, c.path);
        const AccessAnswer answer = ExplainAccess(*reached, {c.user, Loopback}, machine);
        EXPECT_EQ(AccessWord(CellOf(answer).Level), std::string(AccessWord(c.level))) << StepsOf(answer);
        EXPECT_EQ(answer.Listed, c.listed) << StepsOf(answer);
    }
    // The matrix's [homes] row is each user's own home share.
    const std::vector<AccessMatrixRow> rows = AccessMatrix(reader, {"alice", "bob", "guest"}, Loopback, machine);
    // One row for homes and one for open; the homes of single users do not become rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Share, "homes");
    ASSERT_EQ(rows[0].Cells.size(), 3u);
    EXPECT_EQ(rows[0].Cells[0].Level, AccessLevel::Write);
    // bob may write here because the cell is about /home/bob; alice, connecting to that same share
    // above, got None.
    EXPECT_EQ(rows[0].Cells[1].Level, AccessLevel::Write);
    // A guest has no home to reach, yet the cell is still there, so the columns keep matching the
    // users.
    EXPECT_EQ(rows[0].Cells[2].Level, AccessLevel::None);
}

// For bob, "homes" leads to the section that already bears his name; for alice, who has none, a
// home share is made, and the path set in [homes] replaces her home folder.
TEST(AccessHomes, AShareOfTheUsersNameAndAPathInHomesComeFirst) {
    test::TempFolder folder;
    TestMachine machine;
    const std::string file = folder.Write("smb.conf",
                                          "[homes]\n   path = /srv/%S\n"
                                          "[bob]\n   path = /team\n");
    const AccessReader reader(file, test::Samba417());
    const auto own = ReachedShare(reader, "homes", "bob", machine);
    ASSERT_TRUE(own);
    // Empty, because this share was found and not made from [homes].
    EXPECT_EQ(own->HomeOf, "");  // [bob] itself
    EXPECT_EQ(own->Get("path").Value, "/team");
    const auto alices = ReachedShare(reader, "homes", "alice", machine);
    ASSERT_TRUE(alices);
    const AccessAnswer answer = ExplainAccess(*alices, {"alice", Loopback}, machine);
    const AccessStep* path = StepNamed(answer, "path");
    ASSERT_NE(path, nullptr) << StepsOf(answer);
    // %S gives the name of the home share, alice, and not "homes", so /srv/%S becomes /srv/alice.
    EXPECT_NE(path->Reason.find("/srv/alice"), std::string::npos) << path->Reason;
    EXPECT_EQ(path->Line, 2);
}

// The map works in two places, on the name of the session and on a share name that is neither a
// share nor an account. Connecting to al therefore reaches alice's home for bob too, but valid
// users = %S then stands for alice and refuses him.
TEST(AccessHomes, TheUsernameMapNamesTheSessionAndTheShare) {
    test::TempFolder folder;
    TestMachine machine;
    const std::string map = folder.Write("users.map", "alice = al\n");
    const std::string file = folder.Write("smb.conf", "[global]\n   username map = " + map +
                                                          "\n[homes]\n   read only = no\n   valid users = %S\n");
    const AccessReader reader(file, test::Samba417());
    struct Case {
        const char* share;
        const char* user;
        const char* reached;  // the share's name
        AccessLevel level;
    } const cases[] = {
        {"homes", "al", "alice", AccessLevel::Write},  // the session is alice's
        {"al", "al", "alice", AccessLevel::Write},     // no account al: the map names the share
        {"al", "bob", "alice", AccessLevel::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " connecting to " + c.share);
        const auto reached = ReachedShare(reader, c.share, c.user, machine);
        ASSERT_TRUE(reached);
        // The share takes the mapped name, which is what %S is filled with, so al itself no longer
        // appears in it.
        EXPECT_EQ(reached->Share, c.reached);
        EXPECT_EQ(reached->HomeOf, "alice");
        // The question takes the name as the client gave it, since ExplainAccess applies the map
        // on its own.
        const AccessAnswer answer = ExplainAccess(*reached, {c.user, Loopback}, machine);
        EXPECT_EQ(AccessWord(CellOf(answer).Level), std::string(AccessWord(c.level))) << StepsOf(answer);
    }
}

// Entries are taken in order, and a right is settled by the first one that covers it: DENIED 0x2
// before a full grant takes away writing and leaves reading, while the same kind of denial after a
// full grant comes too late. A right that no entry grants is refused.
TEST(AccessShareSecurity, TheEntriesGrantAsSambaAppliesThem) {
    const std::string text = "[a]\nREVISION:1\nCONTROL:SR|DP\nOWNER:\nGROUP:\nACL:S-1-1-0:ALLOWED/0x0/FULL\n\n"
                             "[B]\nREVISION:1\nACL:S-1-1-0:DENIED/0x0/0x00000002\nACL:S-1-1-0:ALLOWED/0x0/FULL\n";
    const auto shares = ShareDescriptorsOf(text);
    // Both blocks must be found, as at() below throws for a missing name.
    ASSERT_EQ(shares.size(), 2u);
    // Full access for everyone and nothing else counts as the default; the denial in the second
    // block ends that.
    EXPECT_TRUE(IsDefaultDescriptor(shares.at("a")));
    // The block is headed [B] but is found under "b": names are kept in lower case, so a lookup
    // has to use lower case as well.
    EXPECT_FALSE(IsDefaultDescriptor(shares.at("b")));
    struct Case {
        const char* aces;  // ";"-separated
        // Matters for entries on S-1-5-11, the authenticated users, which a guest is not among;
        // S-1-1-0 is everyone and takes in the guest.
        bool guest;
        // CannotTell where an entry's holder or rights cannot be worked out, as with the SID of a
        // single account or the word SOMETHING.
        Tri read, write;
    } const cases[] = {
        {"S-1-1-0:ALLOWED/0x0/READ", false, Tri::Yes, Tri::No},
        {"S-1-1-0:ALLOWED/0x0/CHANGE", false, Tri::Yes, Tri::Yes},
        {"S-1-1-0:DENIED/0x0/FULL", false, Tri::No, Tri::No},
        {"S-1-1-0:DENIED/0x0/0x2;S-1-1-0:ALLOWED/0x0/FULL", false, Tri::Yes, Tri::No},   // in order: denied first
        {"S-1-1-0:ALLOWED/0x0/FULL;S-1-1-0:DENIED/0x0/FULL", false, Tri::Yes, Tri::Yes}, // granted first
        {"S-1-5-11:ALLOWED/0x0/FULL", false, Tri::Yes, Tri::Yes},
        {"S-1-5-11:ALLOWED/0x0/FULL", true, Tri::No, Tri::No},                           // a guest is not authenticated
        {"S-1-1-0:ALLOWED/0xb/FULL", false, Tri::No, Tri::No},                           // inherit only
        {"S-1-5-21-1-2-3-1000:ALLOWED/0x0/FULL", false, Tri::CannotTell, Tri::CannotTell},
        {"S-1-1-0:ALLOWED/0x0/SOMETHING", false, Tri::CannotTell, Tri::CannotTell},
    };
    for (const Case& c : cases) {
        std::string block = "[s]\nREVISION:1\n";
        // Each entry becomes an ACL line of its own, in the row's order, which the result depends
        // on.
        for (std::string aces = c.aces; !aces.empty();) {
            const std::size_t end = aces.find(';');
            block += "ACL:" + aces.substr(0, end) + "\n";
            // The last entry has no ";" after it, so end is npos; emptying the text is what ends
            // the loop, as npos + 1 would be 0 and bring the same entry back.
            aces = end == std::string::npos ? "" : aces.substr(end + 1);
        }
        const ShareRights rights = RightsOf(ShareDescriptorsOf(block).at("s"), c.guest);
        EXPECT_EQ(rights.Read, c.read) << c.aces;
        EXPECT_EQ(rights.Write, c.write) << c.aces;
    }
}

// The file alone would give alice Write, so a lower level comes from the descriptor. One that
// refuses her or cannot be judged decides as "share security"; one that grants only reading lowers
// the level, but the matrix still names "read only".
TEST(AccessShareSecurity, ADescriptorRefusesMakesReadOnlyOrCannotBeTold) {
    test::TempFolder folder;
    const std::string file = folder.Write("smb.conf", "[s]\n   path = /open\n   read only = no\n");
    // One reader serves all rows, because only the machine's descriptors differ and not the file.
    const AccessReader reader(file, test::Samba417());
    struct Case {
        const char* descriptors;
        // False stands for a machine whose descriptors cannot be had, which is not the same as ""
        // with true: there it is known that none is kept, and the share stays open to Write.
        bool readable;
        AccessLevel level;
        // A block for another share changes nothing here, but a block headed [s] without entries
        // says that a descriptor exists and is unknown, hence CannotTell.
        const char* decidingStep;
    } const cases[] = {
        {"", true, AccessLevel::Write, "read only"},  // none kept
        {"[s]\nREVISION:1\nACL:S-1-1-0:ALLOWED/0x0/FULL\n", true, AccessLevel::Write, "read only"},
        {"[s]\nREVISION:1\nACL:S-1-1-0:ALLOWED/0x0/READ\n", true, AccessLevel::Read, "read only"},
        {"[s]\nREVISION:1\nACL:S-1-1-0:DENIED/0x0/FULL\n", true, AccessLevel::None, "share security"},
        {"[s]\nREVISION:1\nACL:S-1-5-32-544:ALLOWED/0x0/FULL\n", true, AccessLevel::CannotTell, "share security"},
        {"[other]\nREVISION:1\nACL:S-1-1-0:DENIED/0x0/FULL\n", true, AccessLevel::Write, "read only"},
        {"", false, AccessLevel::CannotTell, "share security"},
        {"[s]\n\n", true, AccessLevel::CannotTell, "share security"},  // sharesec printed the name alone
    };
    for (const Case& c : cases) {
        TestMachine machine;  // a system reads the descriptors once
        // Set before ExplainAccess is called, since that call is what makes the machine read them.
        machine.descriptors = c.descriptors;
        machine.descriptorsReadable = c.readable;
        const AccessAnswer answer = ExplainAccess(reader.Settings("s"), {"alice", Loopback}, machine);
        const AccessCell cell = CellOf(answer);
        SCOPED_TRACE(std::string(c.descriptors) + "\n" + StepsOf(answer));
        EXPECT_EQ(AccessWord(cell.Level), std::string(AccessWord(c.level)));
        ASSERT_TRUE(cell.Decided.has_value());
        EXPECT_EQ(cell.Decided->Step, c.decidingStep);
    }
}

} // namespace
} // namespace vellicor
