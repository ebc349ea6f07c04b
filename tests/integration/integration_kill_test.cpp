// vellicor-conf ended from outside: SIGTERM and SIGHUP leave neither its private folder nor a
// temporary file beside the target; after SIGKILL the next run removes what the killed one left;
// and a kill at any moment of the copy-out of a large file leaves the target whole, old or new.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "LongTests.h"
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

pid_t Start(const std::vector<std::string>& args, const std::string& tmpDir) {
    return Spawn(args, {"TMPDIR=" + tmpDir});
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
        large_ = new std::string(LargeFile());
    }
    static void TearDownTestSuite() {
        delete large_;
    }
    static std::string* large_;
};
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

// 20 MB in shares whose comment blocks have long lines: a file this size the tests' build (with its
// sanitizers) reaches the copy-out of in well under a second, so that hundreds of whole runs fit in
// the test run, and its copy-out lasts long enough for kills to fall all over it.
std::string LargeFileOfLongLines() {
    std::string text = "[global]\n   workgroup = KILLTEST\n";
    text.reserve(21 * 1024 * 1024);
    const std::string block = "# " + std::string(4094, 'n') + "\n";
    for (int i = 0; text.size() < 20u * 1024 * 1024; ++i) {
        const std::string n = std::to_string(i);
        text += "[share" + n + "]\n   path = /srv/share" + n + "\n   comment = " + std::string(60, 'c') + "\n";
        for (int k = 0; k < 100; ++k) text += block;
    }
    return text;
}

// In memory where the system has it: a kill, unlike a power cut, does not depend on what reached the
// disk, and hundreds of runs' fsyncs of 20 MB would cost the test run minutes.
fs::path MemoryOrTemporaryFolder() {
    return ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
}

struct KillTally {
    int duringCopyOut = 0, finished = 0, tooEarly = 0;
};

// One loop of whole `vellicor-conf set` runs on its own target, each killed at a random moment of its
// copy-out: from the temporary file's creation beside the target to the end of the run. After each
// kill the target is the whole old or the whole new file, and what stands beside it is a temporary
// file named with its owner or a backup; a finished run leaves no temporary file, its own nor a
// killed run's. Returns what happened; failures are reported as the test's.
KillTally KillLoop(const std::string& old, int kills, unsigned seed) {
    const testfiles::TempFolder target("vellicor-kill", MemoryOrTemporaryFolder()),
        tmp("vellicor-kill-tmp", MemoryOrTemporaryFolder());
    const std::string file = target.Write("smb.conf", old);
    const std::string share5 = "[share5]\n   path = /srv/share5\n   comment = ";
    std::string changed = old;
    changed.replace(changed.find(share5) + share5.size(), 60, "changed");
    const auto run = [&] {
        // Samba's check comes before the copy-out and is not what this test is about: without it each
        // run reaches its copy-out in a fraction of the time.
        return Start({KILLED_CONF, "set", "--no-check", file, "share5", "comment=changed"}, tmp.Path().string());
    };
    const auto copying = [&] { return !Matching(target.Path(), ".smb.conf.tmp-").empty(); };
    const auto reset = [&] {
        for (const auto& name : Matching(target.Path(), "smb.conf.~")) fs::remove(target.Path() / name);
        target.Write("smb.conf", old);
    };

    // One whole run first: how long its copy-out takes here, so that the kills fall all over it.
    pid_t child = run();
    EXPECT_TRUE(WaitFor(child, copying, std::chrono::seconds(120))) << "a whole run never reached its copy-out";
    const Clock::time_point copyStart = Clock::now();
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a whole run failed";
    EXPECT_TRUE(ReadBytes(file) == changed) << "a whole run did not write the new file";
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - copyStart).count() + 1;
    reset();

    std::mt19937 random(seed);
    KillTally tally;
    while (tally.duringCopyOut < kills && tally.tooEarly + tally.finished < 2 * kills) {
        child = run();
        const bool inCopyOut = WaitFor(child, copying, std::chrono::seconds(120));
        if (inCopyOut) std::this_thread::sleep_for(std::chrono::microseconds(random() % span));
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        const std::string now = ReadBytes(file);
        if (now != old && now != changed) {
            ADD_FAILURE() << "after " << tally.duringCopyOut << " kills the target is neither the whole old nor "
                          << "the whole new file (" << now.size() << " bytes)";
            return tally;
        }
        // A killed run may leave its new file and the backup it was writing beside it; the next run
        // removes both.
        for (const auto& name : Matching(target.Path(), ""))
            EXPECT_TRUE(name == "smb.conf" || name.rfind(".smb.conf.tmp-", 0) == 0 ||
                        name.rfind(".smb.conf.backup-", 0) == 0 || name.rfind("smb.conf.~", 0) == 0)
                << name;
        if (killed && inCopyOut) {
            ++tally.duringCopyOut;
        } else if (!killed) {
            ++tally.finished;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a run that was not killed failed";
            EXPECT_EQ(Matching(target.Path(), ".smb.conf.tmp-"), std::vector<std::string>{}) << "after a finished run";
            // It ended before its kill: the copy-out is quicker than measured (a loaded machine had slowed
            // the first run), so the kills come sooner.
            span = std::max<decltype(span)>(1000, span * 2 / 3);
            reset();
        } else {
            ++tally.tooEarly;  // killed before its copy-out, once the wait for it ran out
        }
    }
    // A run to its end removes every temporary file the killed runs left.
    reset();
    child = run();
    waitpid(child, &status, 0);
    EXPECT_TRUE(ReadBytes(file) == changed);
    EXPECT_EQ(Matching(target.Path(), ".smb.conf.tmp-"), std::vector<std::string>{}) << "after the last run";
    return tally;
}

// At least 40 SIGKILLs of whole runs (200 with VELLICOR_LONG_TESTS=1), each at a random moment of the
// copy-out of a 20 MB file, in a few loops side by side.
TEST_F(KillTest, AKillDuringTheCopyOutLeavesTheOldOrTheNewFileWhole) {
    const int kills = testfiles::Rounds(40, 200);
    const int loops = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    const std::string old = LargeFileOfLongLines();
    std::vector<KillTally> tallies(static_cast<size_t>(loops));
    std::vector<std::thread> threads;
    for (int i = 0; i < loops; ++i)
        threads.emplace_back([&, i] {
            const unsigned seed = 20261224u + static_cast<unsigned>(i);
            tallies[static_cast<size_t>(i)] = KillLoop(old, (kills + loops - 1) / loops, seed);
        });
    for (auto& thread : threads) thread.join();
    KillTally all;
    for (const KillTally& tally : tallies) {
        all.duringCopyOut += tally.duringCopyOut;
        all.finished += tally.finished;
        all.tooEarly += tally.tooEarly;
    }
    EXPECT_GE(all.duringCopyOut, kills) << all.finished << " runs ended before their kill, " << all.tooEarly
                                        << " were killed before their copy-out";
    std::cout << "[ KILLS    ] " << all.duringCopyOut << " during the copy-out, " << all.finished << " finished, "
              << loops << " loops\n";
}

} // namespace
} // namespace vellicor::integration
