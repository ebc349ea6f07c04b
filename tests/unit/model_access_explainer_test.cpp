// Samba's steps for a user and a share, on a machine the test describes: its users and groups,
// Samba's users and what each identity may do in each folder. Samba 4.17's catalogue reads the file.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AccessExplainer.h"
#include "AccessMatrix.h"
#include "model_AccessTestMachine.h"
#include "model_SambaCatalogue.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::TestMachine;

// One row of the table below. FileOf turns global and share into a file, ExplainAccess answers for
// user, and CellOf reduces the answer to a level and at most one deciding step. A row fixes the
// outcome and also the line a reader is sent to, so adding or moving a line in global or share
// changes decidingLine too.
struct Case {
    const char* what;
    // Written without indentation, each line ended by a newline, which FileOf relies on; "" adds
    // nothing to the section.
    const char* global;  // lines of [global]
    const char* share;   // lines of [s] after its header
    // The name the client gives, which need not be an account: carol is unknown to the machine,
    // and "guest" stands for a connection without a name.
    const char* user;
    AccessLevel level;
    const char* decidingStep;  // the matrix's deciding step; "" for none
    int decidingLine;          // its line in the file; 0 for Samba's default or none
};

// [global] is line 1, its lines from 2; [s] follows them.
const Case Cases[] = {
    {"a member of a valid group writes", "", "path = /team\nread only = no\nvalid users = @staff\n", "alice", AccessLevel::Write, "read only", 4},
    {"one outside it is refused", "", "path = /team\nread only = no\nvalid users = @staff\n", "bob", AccessLevel::None, "valid users", 5},
    {"invalid users wins over valid users", "", "path = /open\nvalid users = alice\ninvalid users = alice\n", "alice", AccessLevel::None, "invalid users", 5},
    {"%S names the share", "", "path = /open\nvalid users = @%S\n", "alice", AccessLevel::None, "valid users", 4},
    {"%U names the user", "", "path = /open\nvalid users = %U\n", "bob", AccessLevel::Read, "read only", 0},
    {"write list over read only", "", "path = /open\nwrite list = bob\n", "bob", AccessLevel::Write, "read only", 4},
    {"read list over writeable", "", "path = /open\nwriteable = yes\nread list = @staff\n", "alice", AccessLevel::Read, "read only", 5},
    {"write list over read list", "", "path = /open\nread list = alice\nwrite list = alice\n", "alice", AccessLevel::Write, "read only", 5},
    {"the share writeable, the folder not", "", "path = /team\nread only = no\n", "bob", AccessLevel::Read, "write", 3},
    {"a folder the user cannot enter", "", "path = /closed\nread only = no\n", "alice", AccessLevel::None, "path", 3},
    {"force user onto that folder", "", "path = /closed\nread only = no\nforce user = bob\n", "alice", AccessLevel::Write, "read only", 4},
    {"force group gives the group", "", "path = /team\nread only = no\nforce group = staff\n", "bob", AccessLevel::Write, "read only", 4},
    {"+group only for members", "", "path = /team\nread only = no\nforce group = +staff\n", "bob", AccessLevel::Read, "write", 3},
    {"a missing path", "", "path = /missing\n", "alice", AccessLevel::None, "path", 3},
    {"available = no", "", "path = /open\navailable = no\n", "alice", AccessLevel::None, "available", 4},
    {"an unknown user, map to guest never", "", "path = /open\nguest ok = yes\n", "carol", AccessLevel::None, "user", 0},
    {"an unknown user becomes a guest", "map to guest = bad user\n", "path = /open\nguest ok = yes\nread only = no\n", "carol", AccessLevel::Write, "read only", 6},
    {"a guest where guests are not taken", "map to guest = bad user\n", "path = /open\n", "carol", AccessLevel::None, "guest", 0},
    {"a connection without a name", "", "path = /open\nguest ok = yes\n", "guest", AccessLevel::Read, "read only", 0},
    {"guest only makes a user the guest", "", "path = /team\nguest ok = yes\nguest only = yes\nread only = no\n", "alice", AccessLevel::Read, "write", 3},
    {"hosts deny of the loopback address", "hosts deny = 127.0.0.1\n", "path = /open\n", "alice", AccessLevel::None, "hosts", 2},
    {"the share's own hosts deny", "", "path = /open\nhosts deny = ALL\n", "alice", AccessLevel::None, "hosts", 4},
    {"both lists name it: the allow list wins", "hosts deny = ALL\nhosts allow = 127.\n", "path = /open\n", "alice", AccessLevel::Read, "read only", 0},
    {"Windows ACLs decide as well", "", "path = /open\nread only = no\nvfs objects = acl_xattr\n", "alice", AccessLevel::CannotTell, "vfs objects", 5},
    {"a neutral module does not", "", "path = /open\nread only = no\nvfs objects = recycle\n", "alice", AccessLevel::Write, "read only", 4},
    {"admin users work as root", "", "path = /closed\nread only = no\nadmin users = alice\n", "alice", AccessLevel::Write, "read only", 4},
    {"a netgroup cannot be told", "", "path = /open\nvalid users = &trusted\n", "alice", AccessLevel::CannotTell, "valid users", 4},
};

// Builds the file one input line to one output line, adding nothing but the two headers and the
// indentation, since the rows count lines by it. Each line has to end in a newline: without one,
// end is npos, end + 1 wraps to 0, remove_prefix takes nothing away and the loop does not finish.
std::string FileOf(const Case& c) {
    std::string global = "[global]\n", share = "[s]\n";
    for (std::string_view lines = c.global; !lines.empty();) {
        const std::size_t end = lines.find('\n');
        global += "   " + std::string(lines.substr(0, end)) + "\n";
        lines.remove_prefix(end + 1);
    }
    for (std::string_view lines = c.share; !lines.empty();) {
        const std::size_t end = lines.find('\n');
        share += "   " + std::string(lines.substr(0, end)) + "\n";
        lines.remove_prefix(end + 1);
    }
    return global + share;
}

// Runs each row through the whole chain from file text to matrix cell, so a failure may lie in the
// reading of the file, in a step or in the choice of the deciding step. The steps go into the
// message to tell these apart.
TEST(AccessExplainer, EachStepDecidesAsSambaDoes) {
    test::TempFolder folder;
    TestMachine machine;
    for (const Case& c : Cases) {
        // Each row writes the same file name anew, so the reader has to be made inside the loop,
        // after the write.
        const std::string file = folder.Write("smb.conf", FileOf(c));
        const AccessReader reader(file, test::Samba417());
        const AccessAnswer answer = ExplainAccess(reader.Settings("s"), {c.user, {"127.0.0.1", ""}}, machine);
        const AccessCell cell = CellOf(answer);
        std::string steps;
        for (const AccessStep& step : answer.Steps)
            steps += std::string(VerdictWord(step.Verdict)) + ": " + step.Step + ": " + step.Reason + " @" + std::to_string(step.Line) + "\n";
        // Compared as words, so that a failure prints the level's name; the std::string on one
        // side makes it a comparison of text.
        EXPECT_EQ(AccessWord(cell.Level), std::string(AccessWord(c.level))) << c.what << "\n" << steps;
        // An empty decidingStep means that no step may be named. ASSERT leaves the whole test at
        // the first mismatch, so the rows after it are not run, whereas a failed EXPECT lets them
        // go on.
        ASSERT_EQ(cell.Decided.has_value(), *c.decidingStep != 0) << c.what << "\n" << steps;
        if (cell.Decided) {
            EXPECT_EQ(cell.Decided->Step, c.decidingStep) << c.what << "\n" << steps;
            EXPECT_EQ(cell.Decided->Line, c.decidingLine) << c.what << "\n" << steps;
            EXPECT_EQ(cell.Decided->File, c.decidingLine ? file : "") << c.what;
        }
    }
}

// Share s forces the identity and sets the masks, while share t leaves both alone, so t shows what
// alice gets by default on the same folder.
TEST(AccessExplainer, TheIdentityAndTheModesOfNewFilesFollowTheShare) {
    test::TempFolder folder;
    TestMachine machine;
    const std::string file = folder.Write("smb.conf",
                                          "[s]\n   path = /team\n   read only = no\n   force user = bob\n   force group = staff\n"
                                          "   create mask = 0770\n   force create mode = 0060\n   directory mask = 0750\n"
                                          "[t]\n   path = /team\n");
    const AccessReader reader(file, test::Samba417());
    // alice asks, but the answer must carry bob and staff, the identity that works on the files
    // once she is connected.
    const AccessAnswer forced = ExplainAccess(reader.Settings("s"), {"alice", {"127.0.0.1", ""}}, machine);
    EXPECT_EQ(forced.IdentityUser, "bob");
    EXPECT_EQ(forced.IdentityGroup, "staff");
    EXPECT_EQ(forced.NewFileMode, 0760u);    // 0766 & 0770 | 0060
    // A new folder starts from 0777, not from the 0766 of a file: 0777 & 0750 is 0750.
    EXPECT_EQ(forced.NewFolderMode, 0750u);
    const AccessAnswer plain = ExplainAccess(reader.Settings("t"), {"alice", {"127.0.0.1", ""}}, machine);
    EXPECT_EQ(plain.IdentityUser, "alice");
    EXPECT_EQ(plain.IdentityGroup, "alice");
    EXPECT_EQ(plain.NewFileMode, 0744u);  // Samba's defaults
    EXPECT_EQ(plain.NewFolderMode, 0755u);
}

// The client's address plays no part here, as the file has no hosts lists. alice is in staff and
// may write to team; bob is outside it. carol is unknown and becomes a guest by map to guest,
// which team does not take and open does.
TEST(AccessExplainer, TheMatrixHasEveryShareByEveryUser) {
    test::TempFolder folder;
    TestMachine machine;
    const std::string file = folder.Write("smb.conf",
                                          "[global]\n   map to guest = bad user\n"
                                          "[team]\n   path = /team\n   read only = no\n   valid users = @staff\n"
                                          "[open]\n   path = /open\n   guest ok = yes\n");
    const AccessReader reader(file, test::Samba417());
    const std::vector<AccessMatrixRow> rows = AccessMatrix(reader, {"alice", "bob", "carol"}, {"10.0.0.9", ""}, machine);
    // [global] is no share and gets no row. ASSERT stops here on a wrong count, before the table
    // is built.
    ASSERT_EQ(rows.size(), 2u);
    std::string table;
    for (const AccessMatrixRow& row : rows) {
        table += row.Share;
        for (const AccessCell& cell : row.Cells) table += std::string(" ") + AccessWord(cell.Level);
        table += "\n";
    }
    // One text checks levels and order together: rows stand as in the file, team before open, and
    // cells as in the list of users given.
    EXPECT_EQ(table, "team write none none\nopen read read read\n");
}

} // namespace
} // namespace vellicor
