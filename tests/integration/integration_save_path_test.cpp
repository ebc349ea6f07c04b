// vellicor-conf's save path: testparm's verdict, the backups beside the file, and the lock that keeps
// two concurrent runs from losing each other's change.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "LongTests.h"
#include "integration_Process.h"

// Runs the real vellicor-conf program against a small smb.conf and judges it by exit status,
// stderr and the files left behind. The fixture gives each test a fresh folder for the config and
// a separate one for temporary files. Tests that need one run at a time go through Conf, which
// returns the finished result. The concurrency test instead pairs Start with Wait, so that two
// processes are under way before either is collected.
extern char** environ;

namespace vellicor::integration {
namespace {

namespace fs = std::filesystem;

const std::string Small = "[global]\n   workgroup = W\n[data]\n   path = /srv/data\n";

class SavePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(work.Path() / "tmp");
        file = files.Write("smb.conf", Small);
    }
    // The qualified name is needed because this member hides the free function it forwards to.
    Result Conf(const std::vector<std::string>& args) { return integration::Conf(args, Tmp()); }
    std::string Tmp() const { return (work.Path() / "tmp").string(); }
    std::vector<std::string> Backups() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(files.Path()))
            if (entry.path().filename().string().rfind("smb.conf.~", 0) == 0) names.push_back(entry.path().filename());
        // Directory iteration has no fixed order, so the names are sorted to compare with a
        // literal list. The order is textual and matches the numeric one only for single digits:
        // ~10~ would come before ~1~.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder files, work;
    std::string file;
};

TEST_F(SavePathTest, AFileSambaCouldNotLoadIsWrittenWhenTheEditAddsNoError) {
    if (FindTestparm().empty()) GTEST_SKIP() << "Samba's testparm is not installed";
    // The file already holds what Samba refuses; each command leaves that error as it was.
    const std::string refused = "[global]\n   security = share\n[data]\n   path = /srv/data\n";
    // Compared with the whole of stderr below, so any extra line, such as testparm's own message,
    // fails the test.
    const std::string once = "vellicor-conf: " + file + " already had 1 error Samba reports (unchanged by this edit); "
                             "see \"vellicor-conf check " + file + "\"\n";
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"set", file, "data", "comment=x"}, {"unset", file, "data", "path"},
          {"add", file, "more"}, {"copy", file, "data", "copy"}, {"rename", file, "data", "renamed"},
          {"delete", file, "data"}, {"resave", file, file}}) {
        SCOPED_TRACE(command[0]);
        testfiles::WriteBytes(file, refused);
        // Each command starts with no backups; otherwise the second one's would be numbered ~2~
        // and the check for ~1~ alone would fail.
        for (const std::string& backup : Backups()) fs::remove(files.Path() / backup);
        const Result r = Conf(command);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, once);  // testparm's error is not said again
        // resave writes the file onto itself and may give the same bytes, so only the editing
        // commands must change it.
        if (command[0] != "resave") { EXPECT_NE(ReadBytes(file), refused); }
        EXPECT_EQ(Backups(), std::vector<std::string>{"smb.conf.~1~"});
    }
}

TEST_F(SavePathTest, WarningsGoToStderrAndTheSaveGoesOn) {
    if (FindTestparm().empty()) GTEST_SKIP() << "Samba's testparm is not installed";
    testfiles::WriteBytes(file, Small + "   frobnicate = 1\n");
    // The copy gives the unknown key a second line, which Samba ignores as it ignores the first.
    const Result r = Conf({"copy", file, "data", "data2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("vellicor-conf: warning: " + file + " line 9: Ignoring unknown parameter \"frobnicate\""),
              std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 5"), std::string::npos) << r.err;
    EXPECT_NE(ReadBytes(file).find("[data2]"), std::string::npos);
}

// Save i backs up the text from before it as ~i~, which is versions[i - 1]. After seven saves the
// newest five are ~3~ to ~7~, ~1~ stays as the original, and ~2~ is the one dropped.
TEST_F(SavePathTest, EachSaveKeepsANumberedBackupAndTheNewestFiveStayWithTheOriginal) {
    std::vector<std::string> versions;
    for (int i = 1; i <= 7; ++i) {
        versions.push_back(ReadBytes(file));
        const Result r = Conf({"set", file, "data", "comment=v" + std::to_string(i)});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(Backups(), (std::vector<std::string>{"smb.conf.~1~", "smb.conf.~3~", "smb.conf.~4~", "smb.conf.~5~",
                                                   "smb.conf.~6~", "smb.conf.~7~"}));
    EXPECT_FALSE(fs::exists(file + ".~2~"));
    EXPECT_EQ(ReadBytes(file + ".~1~"), versions[0]);
    EXPECT_EQ(ReadBytes(file + ".~3~"), versions[2]);
    EXPECT_EQ(ReadBytes(file + ".~7~"), versions[6]);
    EXPECT_TRUE(fs::is_empty(work.Path() / "tmp"));
}

// As root, a link that another user planted where OUT is to be written is refused by its name, and the
// file it points at stays as it was; a link of root's own is followed.
TEST_F(SavePathTest, ResaveOntoALinkOfAnotherUserIsRefusedAndItsTargetStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the link to another user";
    const std::string victim = files.Write("victim", "root's own\n");
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const std::string out = (files.Path() / "out.conf").string();
    ASSERT_EQ(::symlink(victim.c_str(), out.c_str()), 0);
    // lchown changes the link itself; chown would follow it and give the victim file away instead.
    ASSERT_EQ(::lchown(out.c_str(), 65534, 65534), 0);
    const Result refused = Conf({"resave", file, out});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find(out + " is a symbolic link that belongs to nobody, not to root or to you"),
              std::string::npos) << refused.err;
    EXPECT_EQ(ReadBytes(victim), "root's own\n");
    EXPECT_TRUE(fs::is_symlink(out));

    ASSERT_EQ(::lchown(out.c_str(), 0, 0), 0);
    const Result followed = Conf({"resave", file, out});
    EXPECT_EQ(followed.status, 0) << followed.err;
    EXPECT_EQ(ReadBytes(victim), Small);
    // The save went to the link's target and did not put a regular file in the link's place.
    EXPECT_TRUE(fs::is_symlink(out));
}

// Starts vellicor-conf without waiting for it; its output goes to errFile.
pid_t Start(const std::vector<std::string>& args, const std::string& errFile, char** env) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is discarded; errFile receives standard error and is truncated at each
    // start, so it holds the latest run's messages only.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    std::string conf = VELLICOR_CONF;
    argv.push_back(conf.data());
    // posix_spawn wants char* but does not change the strings. argv only points into args and
    // conf, which both outlive the call.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno. The pid is then forced to -1,
    // which Wait reports as a failure.
    if (posix_spawn(&pid, conf.c_str(), &actions, nullptr, argv.data(), env) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Returns the exit code, or -1 if the run never started, could not be waited for or was ended by a
// signal. A negative pid must not reach waitpid, where -1 means any child and could reap the other
// run.
int Wait(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SavePathTest, TwoConcurrentSetsNeverLoseAChange) {
    std::vector<std::string> envText = {"TMPDIR=" + Tmp()};
    // The inherited TMPDIR is left out so that the environment holds a single entry for it.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TMPDIR=", 0) != 0) envText.push_back(*e);
    std::vector<char*> env;
    // Pointers are taken only once envText is complete, since a later push_back could move the
    // strings and leave them dangling.
    for (std::string& text : envText) env.push_back(text.data());
    env.push_back(nullptr);
    const std::string errA = (files.Path() / "a.err").string(), errB = (files.Path() / "b.err").string();

    // 50 pairs, or 200 with VELLICOR_LONG_TESTS=1 (the run before a release).
    const int pairs = testfiles::Rounds(50, 200);
    // Both runs edit the same share but different keys, with values new to each pair: pair 0 sets
    // c0 and 1, pair 1 sets c1 and 2. If one run overwrote the other's change, the file would
    // still show the previous pair's value, or none at all in pair 0.
    for (int i = 0; i < pairs; ++i) {
        const std::string comment = "comment=c" + std::to_string(i);
        const std::string connections = "max connections=" + std::to_string(i + 1);
        const pid_t a = Start({"set", file, "data", comment}, errA, env.data());
        const pid_t b = Start({"set", file, "data", connections}, errB, env.data());
        ASSERT_EQ(Wait(a), 0) << ReadBytes(errA);
        ASSERT_EQ(Wait(b), 0) << ReadBytes(errB);
        const std::string result = ReadBytes(file);
        // The newline ends the match at the full value, so c1 is not found within c10.
        ASSERT_NE(result.find("comment = c" + std::to_string(i) + "\n"), std::string::npos) << "pair " << i << "\n" << result;
        ASSERT_NE(result.find("max connections = " + std::to_string(i + 1) + "\n"), std::string::npos)
            << "pair " << i << "\n" << result;
    }
}

} // namespace
} // namespace vellicor::integration
