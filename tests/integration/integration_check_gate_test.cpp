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

// A testparm of the test's own before the installed one on PATH: it does what Action says when it is
// asked to check a file, after noting the run in its mark file, and is the installed one otherwise.
class StandInTestparm {
public:
    StandInTestparm(const std::string& action) {
        const fs::path script = folder_.Path() / "testparm";
        testfiles::WriteBytes(script, "#!/bin/sh\nif [ \"$1\" = -s ] && [ \"$2\" = --suppress-prompt ]; then\n  echo run >> " +
                                          Mark() + "\n  " + action + "\nfi\nexec " + FindTestparm() + " \"$@\"\n");
        fs::permissions(script, fs::perms::owner_all);
    }
    // vellicor-conf with this testparm first on PATH.
    Result Conf(const std::vector<std::string>& args, const std::string& tmpDir) const {
        std::vector<std::string> argv{"/usr/bin/env", "PATH=" + folder_.Path().string() + ":" + std::getenv("PATH"),
                                      VELLICOR_CONF};
        argv.insert(argv.end(), args.begin(), args.end());
        return integration::Run(argv, tmpDir);
    }
    std::size_t Runs() const { return SplitLines(ReadBytes(Mark())).size(); }

private:
    std::string Mark() const { return (folder_.Path() / "runs").string(); }
    TempFolder folder_;
};

const std::string kShare = "[global]\n   workgroup = W\n[data]\n   path = /srv/data\n";

TEST_F(CheckGateTest, ACheckWithoutAnAnswerStopsTheSaveAndSaysHowToGoOn) {
    const struct {
        const char* name;
        const char* action;
        const char* says;
    } cases[] = {
        {"past its time", "exec sleep 30", "stopped after 1.0 s"},
        {"killed", "kill -KILL $$", "ended by signal"},
        {"its wrapper killed", "exit 137", "exit status 137"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StandInTestparm testparm(c.action);
        const std::string file = files.Write(std::string("smb-") + std::to_string(&c - cases) + ".conf", kShare);
        const std::string tmp = (work.Path() / "tmp").string();
        const Result refused = testparm.Conf({"set", file, "data", "comment=x", "--check-timeout", "1"}, tmp);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(ReadBytes(file), kShare);
        EXPECT_FALSE(fs::exists(file + ".~1~"));
        for (const char* text : {"gave no answer", c.says, "--check-timeout SECONDS", "--no-check", "--force"})
            EXPECT_NE(refused.err.find(text), std::string::npos) << text << " in " << refused.err;
        EXPECT_EQ(refused.err.find("cannot load"), std::string::npos) << refused.err;
        EXPECT_EQ(testparm.Runs(), 1u);  // the file as it was is not checked after no answer

        const Result checked = testparm.Conf({"check", file, "--check-timeout", "1"}, tmp);
        EXPECT_EQ(checked.status, 1) << checked.out;
        EXPECT_NE(checked.err.find("gave no answer"), std::string::npos) << checked.err;

        const Result forced = testparm.Conf({"set", file, "data", "comment=forced", "--check-timeout", "1", "--force"}, tmp);
        EXPECT_EQ(forced.status, 0) << forced.err;
        EXPECT_NE(forced.err.find("written anyway"), std::string::npos) << forced.err;
        EXPECT_NE(ReadBytes(file).find("comment = forced"), std::string::npos);

        const std::size_t runs = testparm.Runs();
        const Result unchecked = testparm.Conf({"set", file, "data", "comment=unchecked", "--no-check"}, tmp);
        EXPECT_EQ(unchecked.status, 0) << unchecked.err;
        EXPECT_EQ(unchecked.err, "");
        EXPECT_NE(ReadBytes(file).find("comment = unchecked"), std::string::npos);
        EXPECT_EQ(testparm.Runs(), runs);
    }
}

TEST_F(CheckGateTest, AFileChangedDuringTheSaveIsNotWrittenAndTheRunFails) {
    const std::string file = files.Write("smb.conf", kShare);
    // Another program that ignores the lock writes the file while Samba's check runs.
    const StandInTestparm testparm("printf '# changed meanwhile\\n' >> " + file);
    const Result r = testparm.Conf({"set", file, "data", "comment=x"}, (work.Path() / "tmp").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("was changed by another program"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(file), kShare + "# changed meanwhile\n");
    EXPECT_FALSE(fs::exists(file + ".~1~"));
}

TEST_F(CheckGateTest, AFileThatLoadsWithWarningsIsWritten) {
    const std::string file = files.Write("smb.conf", kShare);
    const Result r = Conf({"set", file, "global", "netbios name=ABCDEFGHIJKLMNOPQRST"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: " + file + ": The 'netbios name' is too long"), std::string::npos) << r.err;
    EXPECT_NE(ReadBytes(file).find("netbios name = ABCDEFGHIJKLMNOPQRST"), std::string::npos);
    const Result checked = Conf({"check", file});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("warning: testparm: The 'netbios name' is too long"), std::string::npos) << checked.out;
}

// Each writing command, given "-" for the file it writes, is a wrong command line: standard input
// cannot be replaced, and no file named "-" is made.
TEST_F(CheckGateTest, AWritingCommandRefusesStandardInputAsItsFile) {
    const std::string file = files.Write("smb.conf", kShare);
    const std::vector<std::vector<std::string>> commands = {
        {"set", "-", "data", "comment=x"}, {"unset", "-", "data", "comment"}, {"add", "-", "more"},
        {"delete", "-", "data"},           {"copy", "-", "data"},             {"rename", "-", "data", "more"},
        {"resave", "-", file},             {"resave", file, "-"},             {"set", "--", "-", "data", "comment=x"},
    };
    for (const std::vector<std::string>& command : commands) {
        std::vector<std::string> argv{"/usr/bin/env", "-C", files.Path().string(), VELLICOR_CONF};
        argv.insert(argv.end(), command.begin(), command.end());
        const Result r = integration::Run(argv, (work.Path() / "tmp").string());
        EXPECT_EQ(r.status, 2) << command[0] << " " << command[1] << ": " << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(files.Path() / "-")) << command[0];
        EXPECT_EQ(ReadBytes(file), kShare);
    }
}

} // namespace
} // namespace vellicor::integration
