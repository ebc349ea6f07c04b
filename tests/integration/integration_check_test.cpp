// vellicor-conf check: one finding a line with its exit status, and testparm's reading of the same
// files as the judge of what the findings claim.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "integration_Process.h"
#include "integration_Samba.h"

namespace vellicor::integration {
namespace {

// Fixture for running the check command and Samba's testparm over the same file. A skip in SetUp
// keeps the test body from running, so every test may count on testparm being a usable path.
class CheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        testparm = FindTestparm();
        // The findings of parameters need the installed Samba's catalogue, which testparm gives.
        if (testparm.empty()) GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
    }
    // The namespace has to be spelled out, since inside the class this method hides the free
    // function of the same name.
    Result Conf(const std::vector<std::string>& args) { return integration::Conf(args, work.Path().string()); }
    // The two switches keep testparm from waiting for a key press. What it says about loading
    // comes back in err and the settings it read in out.
    Result Testparm(const std::string& file) { return integration::Run({testparm, "-s", "--suppress-prompt", file}, ""); }
    // Judges by testparm's message on standard error, not by its exit status.
    static bool Loads(const Result& run) { return run.err.find("Loaded services file OK.") != std::string::npos; }

    // The samples go in one folder and the temporary files of the runs in the other, so nothing a
    // run leaves behind lies beside the file being checked.
    TempFolder files, work;
    std::string testparm;
};

// One sample file with the exit status and the single finding expected of it.
struct CheckCase {
    const char* text;
    int status;
    const char* line;  // the one line printed, after "FILE:"
};

// Line numbers count from 1, so a bad third line gives "3:". A parameter set twice is reported at
// the earlier line, the one that loses, but a section given twice at its later header. Warnings
// alone leave the status at 0; a value Samba refuses makes it 1.
const CheckCase CheckCases[] = {
    {"[s]\n   path = /tmp\n   writeble = yes\n", 0,
     "3: [s] warning: unknown parameter \"writeble\": Samba ignores this line; did you mean \"writable\"?"},
    {"[global]\n   syslog = 3\n", 0, "2: [global] warning: \"syslog\" is deprecated: a later Samba may no longer know it"},
    {"[s]\n   path = /tmp\n   workgroup = X\n", 0,
     "3: [s] warning: \"workgroup\" is a global parameter: Samba ignores it in a share; it belongs in [global]"},
    {"[s]\n   path = /tmp\n   comment = a\n   comment = b\n", 0,
     "3: [s] warning: \"comment\" is set again on line 4: this line has no effect"},
    {"[s]\n   path = /tmp\n[s]\n   comment = x\n", 0,
     "3: [s] warning: [s] is given again (first on line 1): Samba reads both parts as one section"},
    {"[s]\n   path = /tmp\n   read only = maybe\n", 1,
     "3: [s] error: \"maybe\" is not a value of \"read only\" (it takes yes, no, true, false, on, off, 1 or 0): "
     "Samba refuses to load the file"},
    {"[s]\n   path = /tmp\n   create mask = 99x\n", 1,
     "3: [s] error: \"99x\" is not a value of \"create mask\" (it takes octal digits, such as 0755): Samba refuses to "
     "load the file"},
    {"[global]\n   security = bogus\n", 1,
     "2: [global] error: \"bogus\" is not a value of \"security\" (it takes one of AUTO, USER, DOMAIN, ADS): Samba "
     "refuses to load the file"},
    {"[global]\n   workgroup = A\n   include = " VELLICOR_TEST_DATA "/included-share.conf\n", 0,
     "2: [global] warning: \"workgroup\" may be overridden by the include on line 3 (" VELLICOR_TEST_DATA
     "/included-share.conf)"},
    {"[global]\n   include = /nonexistent/vellicor.conf\n", 0,
     "2: [global] warning: the included file \"/nonexistent/vellicor.conf\" does not exist or cannot be read: Samba "
     "reads nothing in its place"},
    {"[global]\n   include = /nonexistent/%U.conf\n", 0,
     "2: [global] warning: the included file \"/nonexistent/%U.conf\" depends on the client (a %-substitution): which "
     "file Samba reads is known only when a client connects"},
    // testparm's own warning, placed at the header it names
    {"[s]\n   comment = no path\n", 0, "1: [s] warning: testparm: No path in service s - making it unavailable!"},
};

TEST_F(CheckTest, EachFileGivesItsOneFindingAndItsStatus) {
    for (const CheckCase& c : CheckCases) {
        const std::string file = files.Write("smb.conf", c.text);
        const Result r = Conf({"check", file});
        EXPECT_EQ(r.status, c.status) << c.text << r.err;
        // The whole output is compared, so a second, unexpected finding fails the case just as a
        // missing one does.
        EXPECT_EQ(SplitLines(r.out), std::vector<std::string>{file + ":" + c.line}) << c.text;
        // An error is what makes Samba refuse the file; a warning never does.
        EXPECT_EQ(Loads(Testparm(file)), c.status == 0) << c.text;
    }
}

TEST_F(CheckTest, AFileWithoutProblemsPrintsNothing) {
    const std::string debian = std::string(VELLICOR_TEST_DATA) + "/debian-smb.conf";
    const Result r = Conf({"check", debian});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

// Removing a line said to have no effect leaves Samba's reading of the file as it was; the line of a
// global value that a share between the two lines takes is not said to be dead, and indeed is not.
TEST_F(CheckTest, ADeadLineIsDeadToSamba) {
    const struct {
        const char* text;
        int line;
        bool dead;
    } cases[] = {
        {"[s]\n   path = /tmp\n   comment = a\n   comment = b\n", 3, true},
        {"[s]\n   path = /tmp\n   writable = yes\n   read only = yes\n", 3, true},
        {"[global]\n   workgroup = A\n[s]\n   path = /tmp\n[global]\n   workgroup = B\n", 2, true},
        {"[global]\n   comment = a\n[s]\n   path = /tmp\n[global]\n   comment = b\n", 2, false},
    };
    for (const auto& c : cases) {
        const std::string file = files.Write("smb.conf", c.text);
        const Result r = Conf({"check", file});
        const std::string said = file + ":" + std::to_string(c.line) + ":";
        const bool flagged = r.out.find(said) != std::string::npos && r.out.find("no effect") != std::string::npos;
        EXPECT_EQ(flagged, c.dead) << c.text << r.out;

        std::vector<std::string> lines = SplitLines(c.text);
        lines.erase(lines.begin() + (c.line - 1));
        std::string without;
        for (const std::string& line : lines) without += line + "\n";
        const std::string shorter = files.Write("without.conf", without);
        // Only standard output is compared, as standard error names the file and the two names
        // differ. The equality must match the flag both ways: removing a live line has to change
        // what Samba reads.
        EXPECT_EQ(Testparm(shorter).out == Testparm(file).out, c.dead) << c.text;
    }
}

TEST_F(CheckTest, JsonGivesEachFindingWithItsFix) {
    const std::string file = files.Write("smb.conf", "[s]\n   path = /tmp\n   writeble = yes\n   read only = maybe\n");
    const Result r = Conf({"check", "--json", file});
    EXPECT_EQ(r.status, 1) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["file"], file);
    EXPECT_EQ(json["checked"], true);
    // An assertion that ends the test, since indexing a constant JSON array past its end is
    // undefined.
    ASSERT_EQ(json["findings"].size(), 2u) << r.out;
    const auto& rename = json["findings"][0];
    EXPECT_EQ(rename["severity"], "warning");
    EXPECT_EQ(rename["line"], 3);
    EXPECT_EQ(rename["section"], "s");
    EXPECT_EQ(rename["fix"]["kind"], "rename");
    EXPECT_EQ(rename["fix"]["key"], "writable");
    const auto& refused = json["findings"][1];
    EXPECT_EQ(refused["severity"], "error");
    EXPECT_EQ(refused["line"], 4);
    EXPECT_TRUE(refused["fix"].is_null());
}

TEST_F(CheckTest, StandardInputIsNamedAsCompilersNameIt) {
    const std::string file = files.Write("smb.conf", "[s]\n   path = /tmp\n   comment = a\n   comment = b\n");
    // The program and the file reach the shell as $0 and $1, so their paths are never parsed as
    // shell text. With exec the status is that of the command itself.
    const Result r = integration::Run({"sh", "-c", std::string("exec \"$0\" check - < \"$1\""), VELLICOR_CONF, file}, work.Path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SplitLines(r.out),
              std::vector<std::string>{"<stdin>:3: [s] warning: \"comment\" is set again on line 4: this line has no effect"});
}

TEST_F(CheckTest, UsageAndReadErrorsAreStatusTwo) {
    const std::string file = files.Write("smb.conf", "[s]\n   path = /tmp\n");
    // Status 2 means that no check took place, apart from status 1 for a file with errors. The
    // last case gives a folder where a file is wanted.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"check"}, "wrong number of arguments"},
        {{"check", file, file}, "wrong number of arguments"},
        {{"check", file, "--force"}, "takes no option"},
        {{"check", (files.Path() / "missing.conf").string()}, "cannot read"},
        {{"check", files.Path().string()}, "cannot read"},
    };
    for (const auto& c : cases) {
        const Result r = Conf(c.args);
        EXPECT_EQ(r.status, 2) << c.says;
        // The complaint goes to standard error alone, so a program reading findings from standard
        // output never takes it for one.
        EXPECT_EQ(r.out, "") << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace vellicor::integration
