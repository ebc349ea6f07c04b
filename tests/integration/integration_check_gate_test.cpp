// Samba's check as the gate of vellicor-conf's writes: what the edit adds to the file's errors stops
// the save, what the file had already does not, and what testparm said of the file before the edit
// is not said again at each save. testparm is the oracle of what a file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "integration_Process.h"

namespace vellicor::integration {
namespace {

namespace fs = std::filesystem;

class CheckGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (FindTestparm().empty()) GTEST_SKIP() << "Samba's testparm is not installed";
        fs::create_directory(work.Path() / "tmp");
    }
    Result Conf(const std::vector<std::string>& args) { return integration::Conf(args, (work.Path() / "tmp").string()); }
    // What testparm says of the file on stderr, its first line (which names the file) left out.
    std::vector<std::string> TestparmSays(const std::string& path) {
        std::vector<std::string> lines = SplitLines(integration::Run({FindTestparm(), "-s", "--suppress-prompt", path}, "").err);
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }

    TempFolder files, work;
};

TEST_F(CheckGateTest, AnEditThatAddsAnErrorIsRefusedUnlessForced) {
    // The share comes first, so that Samba reads it before the global line it stops at.
    const std::string refused = "[data]\n   path = /srv/data\n[global]\n   security = share\n";
    const std::string file = files.Write("smb.conf", refused);
    const std::vector<std::string> before = TestparmSays(file);
    ASSERT_NE(std::find(before.begin(), before.end(), "Error loading services."), before.end());

    const Result r = Conf({"set", file, "data", "copy=nosuch"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadBytes(file), refused);
    EXPECT_FALSE(fs::exists(file + ".~1~"));
    EXPECT_NE(r.err.find("vellicor-conf: " + file + ": Unable to copy service - source not found: nosuch\n"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find("give --force to write it anyway"), std::string::npos) << r.err;

    const Result forced = Conf({"set", file, "data", "copy=nosuch", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.err.find("written anyway: " + file + ": Unable to copy service"), std::string::npos) << forced.err;
    const std::vector<std::string> after = TestparmSays(file);
    EXPECT_NE(std::find(after.begin(), after.end(), "Unable to copy service - source not found: nosuch"), after.end());
}

TEST_F(CheckGateTest, AnEditThatAddsNoErrorToABrokenFileIsWrittenWithOneLine) {
    const std::string refused = "[global]\n   security = share\n[data]\n   path = /srv/data\n";
    const std::string file = files.Write("smb.conf", refused);
    const std::vector<std::string> before = TestparmSays(file);
    const Result r = Conf({"set", file, "data", "comment=shared data"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SplitLines(r.err),
              std::vector<std::string>{"vellicor-conf: " + file +
                                       " already had 1 error Samba reports (unchanged by this edit); see \"vellicor-conf "
                                       "check " + file + "\""});
    EXPECT_NE(ReadBytes(file).find("comment = shared data"), std::string::npos);
    EXPECT_EQ(TestparmSays(file), before);  // Samba says of it what it said before

    // resave to another file: the errors are the opened file's, and the line names it.
    const std::string copy = (files.Path() / "copy.conf").string();
    const Result resaved = Conf({"resave", file, copy});
    EXPECT_EQ(resaved.status, 0) << resaved.err;
    EXPECT_NE(resaved.err.find(file + " already had 1 error"), std::string::npos) << resaved.err;
    EXPECT_EQ(ReadBytes(copy), ReadBytes(file));
}

TEST_F(CheckGateTest, MendingTheFirstErrorIsNotRefusedForTheNextOne) {
    // Samba stops at the first value it refuses: the second one was never read before the edit.
    const std::string file =
        files.Write("smb.conf", "[global]\n   security = share\n[data]\n   path = /srv/data\n   guest ok = maybe\n");
    const Result r = Conf({"set", file, "global", "security=user"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SplitLines(r.err),
              std::vector<std::string>{"vellicor-conf: " + file +
                                       " already had 1 error Samba reports (unchanged by this edit); see \"vellicor-conf "
                                       "check " + file + "\""});
    EXPECT_NE(ReadBytes(file).find("security = USER"), std::string::npos);
    const std::vector<std::string> after = TestparmSays(file);
    EXPECT_NE(std::find(after.begin(), after.end(), "set_variable_helper(maybe): value is not boolean!"), after.end());
}

TEST_F(CheckGateTest, WarningsTheFileHadAreSaidOnlyWithVerboseAndEachOnOneLine) {
    const std::string file = files.Write(
        "smb.conf", "[global]\n   socket options = TCP_NODELAY SO_RCVBUF=8192 SO_SNDBUF=8192\n[data]\n   path = /srv/data\n");
    const std::vector<std::string> testparm = TestparmSays(file);
    ASSERT_GT(std::count_if(testparm.begin(), testparm.end(),
                            [](const std::string& line) { return !line.empty(); }),
              10)  // testparm gives its advice over many lines
        << testparm.size();

    const Result quiet = Conf({"set", file, "data", "comment=a"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");

    const Result verbose = Conf({"set", file, "data", "comment=b", "--verbose"});
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    const std::vector<std::string> lines = SplitLines(verbose.err);
    ASSERT_EQ(lines.size(), 1u) << verbose.err;
    EXPECT_EQ(lines[0].rfind("vellicor-conf: warning: already there: " + file +
                                 " line 2: socket options = TCP_NODELAY SO_RCVBUF=8192 SO_SNDBUF=8192 This warning",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find("make small changes and test the effect"), std::string::npos) << lines[0];
    EXPECT_NE(ReadBytes(file).find("comment = b"), std::string::npos);
}

} // namespace
} // namespace vellicor::integration
