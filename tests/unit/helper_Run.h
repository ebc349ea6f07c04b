#pragma once
// The test build of the administrator helper run as a program, as pkexec would run it: as root, with
// PKEXEC_UID naming the caller (and nothing else of this process's environment deciding for it).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

#include "ProgramRunner.h"

namespace vellicor::helpertest {

constexpr uid_t kCaller = 4242;
inline const std::string kCallerEnv = "PKEXEC_UID=" + std::to_string(kCaller);
inline const std::chrono::milliseconds kLimit{20000};

struct HelperRun {
    int exitCode;
    std::string err;
    std::string out;
};

// environment: "NAME=value" settings for the helper; before: a program the helper runs under (setpriv, a
// shell that sets a limit first).
inline HelperRun RunHelper(const std::vector<std::string>& environment, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& before = {}) {
    std::vector<std::string> argv = before;
    argv.insert(argv.end(), {"/usr/bin/env", "-u", "PKEXEC_UID"});
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.push_back(VELLICOR_TEST_HELPER);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const RunResult run = RunProgram(argv, kLimit);
    EXPECT_TRUE(run.started && !run.timedOut) << DescribeFailure(run, kLimit);
    return {run.exitCode, run.err, run.out};
}

} // namespace vellicor::helpertest
