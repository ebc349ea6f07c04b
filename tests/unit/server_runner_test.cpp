// The program runner: exit codes, both streams, arguments taken verbatim, time-outs, programs that
// cannot start, output larger than a pipe holds, and nothing left behind (no zombie, no descriptor).
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <stop_token>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "ProgramRunner.h"

namespace vellicor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<std::string> Shell(const std::string& script) { return {"/bin/sh", "-c", script}; }

size_t OpenDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// A file of the tests that is no program (no execute bit, even for root).
std::string DataFile() { return std::string(VELLICOR_TEST_DATA) + "/testparm-4.17-version.txt"; }

// True when this process has no child left, running or unreaped.

bool NoChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

TEST(ProgramRunnerTest, ReportsTheExitCode) {
    const struct {
        std::vector<std::string> argv;
        int exitCode;
    } cases[] = {
        {{"true"}, 0}, // a bare name is looked up on PATH
        {{"false"}, 1},
        {{"/bin/sh", "-c", "exit 3"}, 3},
        {{"/bin/sh", "-c", "exit 255"}, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.back());
        const RunResult result = RunProgram(c.argv, 5s);
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.termSignal, 0);
        EXPECT_EQ(result.Succeeded(), c.exitCode == 0);
    }
}

TEST(ProgramRunnerTest, KeepsStdoutAndStderrApart) {
    const RunResult result = RunProgram(Shell("printf 'to out\\n'; printf 'Load smb config\\n' >&2; exit 2"), 5s);
    EXPECT_EQ(result.out, "to out\n");
    EXPECT_EQ(result.err, "Load smb config\n");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(DescribeFailure(result, 5s), "exit code 2: Load smb config");
}

TEST(ProgramRunnerTest, OutputOfNoUseGoesNowhereAndTheErrorsStillCome) {
    // More than a pipe holds: were the output a pipe nobody reads, the program would wait on it.
    const size_t before = OpenDescriptors();
    const RunResult result = RunProgramWith(
        Shell("head -c 300000 /dev/zero; test -w /dev/stdout && printf 'said\\n' >&2; exit 1"), 5s, RunOutput::ErrorsOnly);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "said\n");
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_TRUE(NoChildLeft());
}

TEST(ProgramRunnerTest, PassesArgumentsWithoutAShell) {
    const RunResult result = RunProgram({"printf", "%s|", "a b", "$HOME", "*", ";", "`id`", ""}, 5s);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "a b|$HOME|*|;|`id`||");
}

TEST(ProgramRunnerTest, GivesTheChildAnEmptyStandardInput) {
    // cat would wait for ever on an inherited terminal or pipe.
    const RunResult result = RunProgram({"cat"}, 5s);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
}

TEST(ProgramRunnerTest, KillsAProgramThatRunsOverTheLimit) {
    const auto start = Clock::now();
    const RunResult result = RunProgram({"sleep", "10"}, 200ms);
    const auto took = Clock::now() - start;
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_EQ(result.termSignal, SIGKILL);
    EXPECT_GE(took, 200ms);
    EXPECT_LT(took, 2s);
    EXPECT_TRUE(NoChildLeft());
    EXPECT_EQ(DescribeFailure(result, 200ms), "timed out after 200 ms");
}

TEST(ProgramRunnerTest, AProgramThatClosesItsOutputAndStaysIsKilledAtTheLimit) {
    const auto start = Clock::now();
    const RunResult result = RunProgram(Shell("exec >&- 2>&-; sleep 10"), 300ms);
    EXPECT_TRUE(result.timedOut);
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_TRUE(NoChildLeft());
}

TEST(ProgramRunnerTest, WhatTheProgramStartedIsKilledWithIt) {
    // The background sleep holds the output open after the shell is gone.
    const auto start = Clock::now();
    const RunResult result = RunProgram(Shell("sleep 10 & echo started"), 300ms);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.out, "started\n");
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_TRUE(NoChildLeft());
}

// A stop ends the program and what it started at once, long before its limit, from another thread.
TEST(ProgramRunnerTest, AStopKillsTheProgramAndItsGroupAtOnce) {
    for (const char* script : {"sleep 30", "sleep 30 & wait", "exec >&- 2>&-; sleep 30"}) {
        SCOPED_TRACE(script);
        std::stop_source stop;
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(200ms);
            stop.request_stop();
        });
        const auto start = Clock::now();
        const RunResult result = RunProgramUnlessStopped(Shell(script), 60s, stop.get_token());
        const auto took = Clock::now() - start;
        stopper.join();
        EXPECT_TRUE(result.started);
        EXPECT_TRUE(result.cancelled);
        EXPECT_FALSE(result.timedOut);
        EXPECT_FALSE(result.Succeeded());
        EXPECT_EQ(result.termSignal, SIGKILL);
        EXPECT_LT(took, 2s);
        EXPECT_TRUE(NoChildLeft());
        EXPECT_EQ(DescribeFailure(result, 60s), "cancelled");
    }
}

// A stop asked for before the start starts nothing; a stop never asked for changes nothing.
TEST(ProgramRunnerTest, AStopBeforeTheStartStartsNothing) {
    std::stop_source stopped;
    stopped.request_stop();
    const RunResult refused = RunProgramUnlessStopped(Shell("exit 0"), 5s, stopped.get_token());
    EXPECT_FALSE(refused.started);
    EXPECT_TRUE(refused.cancelled);
    EXPECT_FALSE(refused.Succeeded());

    std::stop_source idle;
    const RunResult ran = RunProgramUnlessStopped(Shell("printf done; exit 4"), 5s, idle.get_token());
    EXPECT_TRUE(ran.started);
    EXPECT_FALSE(ran.cancelled);
    EXPECT_EQ(ran.exitCode, 4);
    EXPECT_EQ(ran.out, "done");
    EXPECT_TRUE(NoChildLeft());
}

TEST(ProgramRunnerTest, AProgramEndedBySignalIsNoSuccess) {
    const RunResult result = RunProgram(Shell("kill -TERM $$"), 5s);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_EQ(result.termSignal, SIGTERM);
    EXPECT_FALSE(result.Succeeded());
}

TEST(ProgramRunnerTest, AProgramThatCannotStartIsReportedNotStarted) {
    const struct {
        std::vector<std::string> argv;
        int error;
    } cases[] = {
        {{"/nonexistent/vellicor/testparm"}, ENOENT},
        {{"vellicor-no-such-program-here"}, ENOENT},
        {{DataFile()}, EACCES}, // not executable
        {{""}, EINVAL},
        {{}, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? "(no argv)" : c.argv[0]);
        const RunResult result = RunProgram(c.argv, 5s);
        EXPECT_FALSE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.startError, c.error);
        EXPECT_FALSE(DescribeFailure(result, 5s).empty());
    }
    EXPECT_TRUE(NoChildLeft());
}

TEST(ProgramRunnerTest, LargeOutputOnBothStreamsDoesNotBlock) {
    // Writing all of stderr first fills its pipe long before stdout ends: read one at a time, this hangs.
    const RunResult result =
        RunProgram(Shell("head -c 1500000 /dev/zero >&2; head -c 1200000 /dev/zero; head -c 300000 /dev/zero >&2"),
                   20s);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.size(), 1200000u);
    EXPECT_EQ(result.err.size(), 1800000u);
}

TEST(ProgramRunnerTest, LeavesNoDescriptorOpen) {
    const size_t before = OpenDescriptors();
    RunProgram({"true"}, 5s);
    RunProgram({"/nonexistent/program"}, 5s);
    RunProgram({"sleep", "10"}, 50ms);
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(ProgramRunnerTest, TheChildInheritsOnlyItsThreeStreams) {
    // What the test process itself holds open across exec is inherited anyway; the runner adds nothing.
    std::set<int> expected{0, 1, 2};
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        const int flags = ::fcntl(fd, F_GETFD);
        if (fd > 2 && flags >= 0 && !(flags & FD_CLOEXEC)) expected.insert(fd);
    }
    // ls reads the folder through the lowest free descriptor.
    int own = 0;
    while (expected.count(own)) ++own;
    expected.insert(own);
    const RunResult result = RunProgram({"ls", "-1", "/proc/self/fd"}, 5s);
    ASSERT_EQ(result.exitCode, 0);
    std::set<int> inherited;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) inherited.insert(std::stoi(line));
    EXPECT_EQ(inherited, expected);
}

} // namespace
} // namespace vellicor
