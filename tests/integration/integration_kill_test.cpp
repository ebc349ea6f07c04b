// vellicor-conf ended from outside: SIGTERM and SIGHUP leave neither its private folder nor a
// temporary file beside the target; after SIGKILL the next run removes what the killed one left;
// and a kill at any moment of the copy-out of a large file leaves the target whole, old or new.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "integration_Process.h"

namespace vellicor::integration {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Shares of about 110 bytes each, to 52 MB.
std::string LargeFile() {
    std::string text = "[global]\n   workgroup = KILLTEST\n";
    text.reserve(53 * 1024 * 1024);
    for (int i = 0; text.size() < 52u * 1024 * 1024; ++i) {
        const std::string n = std::to_string(i);
        text += "[share" + n + "]\n   path = /srv/share" + n + "\n   comment = " + std::string(60, 'c') + "\n";
    }
    return text;
}

// Entries of folder whose names start with prefix.
std::vector<std::string> Matching(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
}

// posix_spawn rather than fork: this process holds several copies of a 52 MB file under ASan, and a
// fork copies its page tables on each of the hundreds of starts.
pid_t Start(const std::vector<std::string>& args, const std::string& tmpDir) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("TMPDIR=", 0) != 0) environment.emplace_back(*entry);
    environment.push_back("TMPDIR=" + tmpDir);
    std::vector<char*> envp, argv;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Waits until the condition holds or the process ended; true when it holds.
template <class Condition>
bool WaitFor(pid_t child, Condition condition, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (condition()) return true;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

class KillTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files_ = new TempFolder;
        large_ = new std::string(LargeFile());
    }
    static void TearDownTestSuite() {
        delete files_;
        delete large_;
    }
    static TempFolder* files_;
    static std::string* large_;
};
TempFolder* KillTest::files_ = nullptr;
std::string* KillTest::large_ = nullptr;

TEST_F(KillTest, TermAndHangupLeaveNothingBehind) {
    for (int signal : {SIGTERM, SIGHUP}) {
        TempFolder tmp, target;
        const std::string file = target.Write("smb.conf", *large_);
        const pid_t child = Start({VELLICOR_CONF, "set", file, "share5", "comment=changed"}, tmp.Path().string());
        // Once its private folder holds the working copy, the run has something to leave behind.
        const bool working = WaitFor(child, [&] {
            for (const auto& folder : Matching(tmp.Path(), "vellicor-conf-"))
                if (!Matching(tmp.Path() / folder, "smb.conf").empty()) return true;
            return false;
        }, std::chrono::seconds(60));
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        if (!working) GTEST_SKIP() << "the run ended before it had made its working copy";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal;
        for (const auto& name : Matching(tmp.Path(), "")) ADD_FAILURE() << "signal " << signal << " left " << name;
        EXPECT_TRUE(Matching(target.Path(), ".smb.conf.tmp-").empty()) << "signal " << signal;
        EXPECT_TRUE(ReadBytes(file) == *large_) << "signal " << signal << ": the target changed";
    }
}

TEST_F(KillTest, TheNextRunRemovesWhatAKilledRunLeft) {
    TempFolder tmp, target;
    const std::string file = target.Write("smb.conf", *large_);
    const pid_t child = Start({VELLICOR_CONF, "set", file, "share5", "comment=changed"}, tmp.Path().string());
    const bool started = WaitFor(child, [&] { return !Matching(tmp.Path(), "vellicor-conf-").empty(); },
                                 std::chrono::seconds(60));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (!started) GTEST_SKIP() << "the run ended before it had made its private folder";
    ASSERT_FALSE(Matching(tmp.Path(), "vellicor-conf-").empty());
    // Whatever the killed run left names its owner; the next run finds it gone and removes it.
    const std::string small = target.Write("small.conf", "[global]\n   workgroup = W\n");
    const Result next = Conf({"get", small, "global", "workgroup"}, tmp.Path().string());
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.out, "W\n");
    EXPECT_TRUE(Matching(tmp.Path(), "").empty()) << "the killed run's folder is still there";
}

// Kills at random moments while the temporary file beside the target grows; between kills the
// target is always the whole old file or the whole new one. The copy-out of a large file by this
// build must be reached often enough within the time budget, else the test says it skipped.
TEST_F(KillTest, AKillDuringTheCopyOutLeavesTheOldOrTheNewFileWhole) {
    constexpr int Kills = 200;
    const char* budgetText = std::getenv("VELLICOR_KILL_TEST_SECONDS");
    const auto budget = std::chrono::seconds(budgetText ? std::atoi(budgetText) : 20);
    TempFolder tmp, target;
    const std::string file = target.Write("smb.conf", *large_);
    const std::string share5 = "[share5]\n   path = /srv/share5\n   comment = ";
    std::string changed = *large_;  // what the set makes of it
    changed.replace(changed.find(share5) + share5.size(), 60, "changed");
    std::mt19937 random(20261224);
    const auto end = Clock::now() + budget;
    int kills = 0;
    while (kills < Kills && Clock::now() < end) {
        const pid_t child = Start({VELLICOR_CONF, "set", file, "share5", "comment=changed", "--force"},
                                  tmp.Path().string());
        const bool copying = WaitFor(child, [&] { return !Matching(target.Path(), ".smb.conf.tmp-").empty(); },
                                     std::chrono::duration_cast<std::chrono::seconds>(end - Clock::now()) +
                                         std::chrono::seconds(1));
        // Out of time before the copy-out: this kill does not count, but the target must stay whole too.
        if (copying) std::this_thread::sleep_for(std::chrono::microseconds(random() % 200000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        kills += killed && copying ? 1 : 0;
        const std::string now = ReadBytes(file);
        if (!killed) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a run that was not killed failed";
            // A finished run leaves no temporary file of its own, and removed those of killed runs.
            EXPECT_TRUE(Matching(target.Path(), ".smb.conf.tmp-").empty()) << "after a finished run";
        }
        ASSERT_TRUE(now == *large_ || now == changed)
            << "after kill " << kills << " the target is neither the whole old nor the whole new file ("
            << now.size() << " bytes)";
        // What a killed run left beside the target is a temporary file named with its owner; a finished
        // run also kept the old content as a numbered backup.
        for (const auto& name : Matching(target.Path(), ""))
            EXPECT_TRUE(name == "smb.conf" || name.rfind(".smb.conf.tmp-", 0) == 0 || name.rfind("smb.conf.~", 0) == 0)
                << name;
    }
    if (kills < Kills)
        GTEST_SKIP() << kills << " of " << Kills << " kills fitted in " << budget.count()
                     << " s: this build copies out too slowly here (VELLICOR_KILL_TEST_SECONDS raises the budget)";
}

// The same for the storage's copy-out alone (copyout_probe: the save's last step, built optimised), so
// that 200 kills at random moments of a 52 MB copy-out fit in any build's test run.
TEST_F(KillTest, AKillDuringTheStoragesCopyOutLeavesTheOldOrTheNewFileWhole) {
    constexpr int Kills = 200;
    // In memory where the system has it (a kill, unlike a power cut, does not depend on what reached
    // the disk), so that the 200 runs' fsyncs do not cost the test run minutes.
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
    TempFolder target;
    before ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
    const std::string file = target.Write("smb.conf", *large_);
    std::string changed = *large_;
    changed.replace(changed.find("KILLTEST"), 8, "CHANGED!");
    const std::string source = files_->Write("changed.conf", changed);
    // One whole run first: how long a copy-out takes here, so the kills fall all over it.
    const auto started = Clock::now();
    const pid_t whole = Start({COPYOUT_PROBE, source, file}, target.Path().string());
    int status = 0;
    waitpid(whole, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(ReadBytes(file) == changed);
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count() + 1;
    target.Write("smb.conf", *large_);

    std::mt19937 random(20261224);
    int killedDuringCopy = 0, finished = 0;
    for (int round = 0; killedDuringCopy < Kills && round < 4 * Kills; ++round) {
        const pid_t child = Start({COPYOUT_PROBE, source, file}, target.Path().string());
        const bool copying = WaitFor(child, [&] { return !Matching(target.Path(), ".smb.conf.tmp-").empty(); },
                                     std::chrono::seconds(30));
        if (copying) std::this_thread::sleep_for(std::chrono::microseconds(random() % span));
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        killedDuringCopy += killed && copying ? 1 : 0;
        const std::string now = ReadBytes(file);
        ASSERT_TRUE(now == *large_ || now == changed)
            << "after " << killedDuringCopy << " kills the target is neither the whole old nor the whole new file ("
            << now.size() << " bytes)";
        if (!killed) {
            // A finished run leaves no temporary file: its own went by the rename, the killed runs' before it.
            ++finished;
            // It ended before its kill: the copy-out is quicker than measured (a loaded machine had
            // slowed the first run), so the kills come sooner.
            span = std::max<decltype(span)>(1000, span * 2 / 3);
            EXPECT_TRUE(Matching(target.Path(), ".smb.conf.tmp-").empty()) << "after a finished run";
            target.Write("smb.conf", *large_);
        }
        for (const auto& name : Matching(target.Path(), ""))
            EXPECT_TRUE(name == "smb.conf" || name.rfind(".smb.conf.tmp-", 0) == 0) << name;
    }
    EXPECT_EQ(killedDuringCopy, Kills) << "only " << killedDuringCopy << " kills fell in a copy-out";
    // A run to its end removes every temporary file the killed runs left.
    const pid_t last = Start({COPYOUT_PROBE, source, file}, target.Path().string());
    waitpid(last, &status, 0);
    EXPECT_TRUE(ReadBytes(file) == changed);
    EXPECT_EQ(Matching(target.Path(), ".smb.conf.tmp-"), std::vector<std::string>{});
}

} // namespace
} // namespace vellicor::integration
