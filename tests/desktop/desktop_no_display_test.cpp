// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program started where there is no display (a shell on a server, a test run): its
// command line is read all the same, a wrong one is told in one line with the usage's status, and a
// right one ends with a message instead of the window system's abort.
#include "desktop_Support.h"

namespace vellicor::desktop {
namespace {

struct NoDisplayCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* saysOnStderr;  // "" when stderr stays empty
    const char* saysOnStdout;
};

class WithoutDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(WithoutDisplay, AnswersWithItsStatus) {
    if (!VELLICOR_WITH_WINDOW) GTEST_SKIP() << "built without the window";
    const NoDisplayCase& c = GetParam();
    const testfiles::TempFolder home("vellicor-no-display");
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                     "ASAN_OPTIONS=detect_leaks=0", "HOME=" + home.Path().string(),
                                     "XDG_CONFIG_HOME=" + (home.Path() / "config").string(),
                                     "XDG_CACHE_HOME=" + (home.Path() / "cache").string(),
                                     "XDG_RUNTIME_DIR=" + home.Path().string(),
                                     VELLICOR_BUILD_FOLDER "/src/app/vellicor"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const RunResult run = RunProgram(argv, kLimit);
    ASSERT_TRUE(run.started && !run.timedOut) << DescribeFailure(run, kLimit);
    EXPECT_EQ(run.termSignal, 0) << "ended by a signal\n" << run.err;
    EXPECT_EQ(run.exitCode, c.status) << run.err;
    EXPECT_NE(run.out.find(c.saysOnStdout), std::string::npos) << run.out;
    if (c.saysOnStderr[0] == '\0') {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.err.rfind("vellicor: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.saysOnStderr), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line:\n" << run.err;
    }
}

const NoDisplayCase kCases[] = {
    {"TwoFiles", {"a.conf", "b.conf"}, 2, "one file at a time", ""},
    {"UnknownOption", {"--no-such-option"}, 2, "no-such-option", ""},
    {"OneFile", {"smb.conf"}, 1, "no display", ""},
    {"NoFile", {}, 1, "no display", ""},
    {"Version", {"--version"}, 0, "", "Beta-Version " VELLICOR_VERSION},
    {"Help", {"--help"}, 0, "", "[FILE]"},
};

INSTANTIATE_TEST_SUITE_P(Window, WithoutDisplay, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vellicor::desktop
