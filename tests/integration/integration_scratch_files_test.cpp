// vellicor-conf's scratch files where they go, in the temporary folder and beside the target: names
// planted there stop no run, what a killed run left goes with the next run, many runs at once in one
// temporary folder all succeed, and SIGTERM during testparm's check ends testparm with everything it
// started and leaves no file. What is read is capped: standard input and files alike.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Leftovers.h"
#include "integration_Process.h"

namespace vellicor::integration {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kPlain = "[global]\n   workgroup = W\n[data]\n   path = /srv/data\n";

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A mark whose owner is gone: this test's pid, started at another time.
std::string GoneMark() { return std::to_string(::getpid()) + "-1"; }

// A pid of twenty digits: no pid at all, and no mark.
const std::string kPlanted = "99999999999999999999-1";

TEST(ConfScratchFiles, NamesPlantedWithAPidOfTwentyDigitsStopNoRun) {
    TempFolder tmp, target;
    const std::string file = target.Write("smb.conf", kPlain);
    std::vector<std::string> planted;
    for (const char* prefix : {"vellicor-conf-", "vellicor-check-", "vellicor-stdin-", "vellicor-testparm-"}) {
        planted.push_back(prefix + kPlanted + "-abcdef");
        fs::create_directory(tmp.Path() / planted.back());
    }
    for (const char* prefix : {".smb.conf.tmp-", ".smb.conf.check-"}) target.Write(prefix + kPlanted + "-abcdef", "x");

    const std::vector<std::vector<std::string>> commands = {
        {"show", file}, {"get", file, "data", "path"}, {"check", file}, {"list", file}, {"set", file, "data", "comment=c"}};
    for (const auto& command : commands) {
        const Result run = Conf(command, tmp.Path().string());
        EXPECT_EQ(run.status, 0) << command[0] << ": " << run.err;
        EXPECT_EQ(run.err.find("stol"), std::string::npos) << run.err;
    }
    EXPECT_EQ(NamesIn(tmp.Path()), (std::vector<std::string>{planted[1], planted[0], planted[2], planted[3]}));
    EXPECT_TRUE(fs::exists(target.Path() / (".smb.conf.tmp-" + kPlanted + "-abcdef")));
}

// A set writes its new file once, beside the target, and the check reads it there: the new files and
// backups a killed run left beside it go with the next set, a live run's stay, and nothing is made in
// the temporary folder.
TEST(ConfScratchFiles, FilesThatGoneRunsLeftBesideTheTargetGoWithTheNextSet) {
    const std::string testparm = FindTestparm();
    if (testparm.empty()) GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
    TempFolder tmp, target;
    target.Write("shares.conf", "[more]\n   path = /srv/more\n");
    const std::string gone = GoneMark(), live = OwnMark();
    for (const char* includes : {"", "   include = shares.conf\n"}) {
        SCOPED_TRACE(*includes ? "with include lines" : "without include lines");
        const std::string file = target.Write("smb.conf", kPlain + includes);
        std::vector<fs::path> goneFiles, liveFiles;
        for (const char* kind : {".smb.conf.tmp-", ".smb.conf.backup-"}) {
            goneFiles.push_back(target.Path() / (kind + gone + "-abcdef"));
            liveFiles.push_back(target.Path() / (kind + live + "-abcdef"));
        }
        for (const auto& path : goneFiles) testfiles::WriteBytes(path, "a killed run's");
        for (const auto& path : liveFiles) testfiles::WriteBytes(path, "a live run's");

        const Result set = Conf({"set", file, "data", "comment=c"}, tmp.Path().string());
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_NE(ReadBytes(file).find("comment = c"), std::string::npos);
        for (const auto& path : goneFiles) EXPECT_FALSE(fs::exists(path)) << path;
        for (const auto& path : liveFiles) EXPECT_TRUE(fs::exists(path)) << path;
        for (const auto& path : liveFiles) fs::remove(path);
        EXPECT_EQ(NamesIn(tmp.Path()), std::vector<std::string>{});
    }
}

// Runs at once in one temporary folder: each one's scan of the leftovers meets the others starting and
// ending, their stat files vanishing under it.
TEST(ConfScratchFiles, ManyRunsAtOnceInOneTemporaryFolderAllSucceed) {
    constexpr int kRuns = 40, kRounds = 3;
    TempFolder tmp, target;
    const std::string file = target.Write("smb.conf", kPlain);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<pid_t> runs;
        for (int i = 0; i < kRuns; ++i) {
            const std::vector<std::string> command =
                i % 4 == 3 ? std::vector<std::string>{KILLED_CONF, "check", file}
                           : std::vector<std::string>{KILLED_CONF, "get", file, "data", "path"};
            runs.push_back(Spawn(command, {"TMPDIR=" + tmp.Path().string()}));
        }
        int failed = 0;
        for (pid_t run : runs) {
            int status = 0;
            if (run < 0 || ::waitpid(run, &status, 0) != run || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        }
        EXPECT_EQ(failed, 0) << "round " << round << ": " << failed << " of " << kRuns << " runs failed";
    }
    EXPECT_EQ(NamesIn(tmp.Path()), std::vector<std::string>{});
}

// Whether a process has ended: gone, or a zombie nobody has reaped yet.
bool Ended(pid_t pid) {
    // getline, not a stream buffer iterator: a read that fails as the process goes (ESRCH) must not throw.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

// A testparm that takes its time over a check: a shell that starts a sleep in its own process group and
// waits for it, having written both their pids. Everything else it is asked fails at once.
std::string SlowTestparm(const fs::path& folder, const fs::path& pids) {
    const fs::path program = folder / "testparm";
    testfiles::WriteBytes(program, "#!/bin/sh\n"
                                   "if [ \"$1\" = -s ] && [ \"$2\" = --suppress-prompt ]; then\n"
                                   "  sleep 60 &\n"
                                   "  echo \"$$ $!\" > " + pids.string() + ".part && mv " + pids.string() + ".part " +
                                       pids.string() + "\n"
                                   "  wait\n"
                                   "fi\n"
                                   "exit 1\n");
    fs::permissions(program, fs::perms::owner_all);
    return program.string();
}

TEST(ConfScratchFiles, SigtermDuringTheCheckEndsTestparmAndLeavesNoFile) {
    for (const bool includes : {false, true}) {
        SCOPED_TRACE(includes ? "check file beside the target" : "check file in the temporary folder");
        TempFolder tmp, target, bin;
        const fs::path pids = bin.Path() / "pids";
        SlowTestparm(bin.Path(), pids);
        target.Write("shares.conf", "[more]\n   path = /srv/more\n");
        const std::string file = target.Write("smb.conf", kPlain + (includes ? "   include = shares.conf\n" : ""));
        const std::string before = ReadBytes(file);
        const pid_t conf = Spawn({VELLICOR_CONF, "set", file, "data", "comment=changed"},
                                 {"TMPDIR=" + tmp.Path().string(), "PATH=" + bin.Path().string() + ":/usr/bin:/bin",
                                  "XDG_CACHE_HOME=" + (bin.Path() / "cache").string()});
        ASSERT_GT(conf, 0);
        pid_t shell = -1, sleeper = -1;
        for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
            if (std::ifstream(pids) >> shell >> sleeper) break;
            if (::waitpid(conf, nullptr, WNOHANG) == conf) break;
            std::this_thread::sleep_for(10ms);
        }
        const auto checkFileNow = [&] {
            for (const fs::path& folder : {tmp.Path(), target.Path()})
                for (const std::string& name : NamesIn(folder))
                    if (name.rfind("vellicor-check-", 0) == 0 || name.rfind(".smb.conf.check-", 0) == 0 ||
                        name.rfind(".smb.conf.tmp-", 0) == 0)  // the new file, which the check reads where it stands
                        return true;
            return false;
        };
        const bool checking = shell > 0 && checkFileNow();
        ::kill(conf, SIGTERM);
        int status = 0;
        ::waitpid(conf, &status, 0);
        ASSERT_TRUE(checking) << "the run never reached testparm's check";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
        bool ended = false;
        for (auto end = std::chrono::steady_clock::now() + 10s; !ended && std::chrono::steady_clock::now() < end;) {
            ended = Ended(shell) && Ended(sleeper);
            if (!ended) std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(ended) << "testparm, or what it started, runs on";
        for (pid_t pid : {shell, sleeper}) ::kill(pid, SIGKILL);  // should they have run on
        EXPECT_EQ(NamesIn(tmp.Path()), std::vector<std::string>{});
        EXPECT_EQ(NamesIn(target.Path()), (std::vector<std::string>{"shares.conf", "smb.conf"}));
        EXPECT_EQ(ReadBytes(file), before);
    }
}

TEST(ConfScratchFiles, WhatIsReadIsCappedOnStandardInputAndInFiles) {
    TempFolder tmp, target;
    const std::string endless = "exec \"$0\" \"$@\" < /dev/zero";
    for (const char* command : {"show", "check"}) {
        const Result run = integration::Run({"/bin/sh", "-c", endless, VELLICOR_CONF, command, "--max-size", "2", "-"},
                               tmp.Path().string(), 60);
        EXPECT_EQ(run.status, std::string(command) == "check" ? 2 : 1) << command;
        EXPECT_NE(run.err.find("standard input: file too large (over 2 MB)"), std::string::npos) << run.err;
    }

    const std::string file = target.Write("smb.conf", kPlain);
    ASSERT_EQ(::truncate(file.c_str(), (2 << 20) + 1), 0);
    const std::string before = ReadBytes(file);
    const struct {
        std::vector<std::string> command;
        int status;
    } cases[] = {
        {{"show", file}, 1}, {{"get", file, "data", "path"}, 1}, {{"list", file}, 1},
        {{"check", file}, 2}, {{"set", file, "data", "comment=c"}, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> command = c.command;
        command.insert(command.begin() + 1, {"--max-size", "2"});
        const Result run = Conf(command, tmp.Path().string());
        EXPECT_EQ(run.status, c.status) << c.command[0] << ": " << run.err;
        EXPECT_NE(run.err.find(file + ": file too large (over 2 MB)"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(ReadBytes(file) == before);
    for (const char* wrong : {"0", "x", "-1", "1.5"})
        EXPECT_EQ(Conf({"get", "--max-size", wrong, file, "data", "path"}, tmp.Path().string()).status, 2) << wrong;
    // Within the limit the same file reads.
    EXPECT_EQ(Conf({"get", "--max-size", "3", file, "data", "path"}, tmp.Path().string()).out, "/srv/data\n");
    EXPECT_EQ(NamesIn(tmp.Path()), std::vector<std::string>{});
}

} // namespace
} // namespace vellicor::integration
