// The window ended from outside: after SIGKILL its working copy stays in a folder carrying its mark, and
// the next start of a window removes that folder, but not a live window's nor a file of the user's; SIGTERM
// and a normal end leave nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "integration_Process.h"

namespace vellicor::integration {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#ifdef VELLICOR_WINDOW
// The window's program in a folder of the test's own inside the build tree: a window run from its build
// tree puts its working copies beside its program, and so here, never in the build's folders. A hard
// link where the file system allows it, as the program is large.
std::string PlaceWindowIn(const fs::path& folder) {
    const fs::path program = folder / "vellicor";
    std::error_code error;
    fs::create_hard_link(VELLICOR_WINDOW, program, error);
    if (error) fs::copy_file(VELLICOR_WINDOW, program);
    return program.string();
}

// The window offscreen, its settings and data in home.
std::vector<std::string> WindowCommand(const std::string& program, const fs::path& home,
                                       const std::vector<std::string>& args) {
    std::vector<std::string> command = {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0",
                                        "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                        "XDG_DATA_HOME=" + (home / "data").string(),
                                        "XDG_CACHE_HOME=" + (home / "cache").string(),
                                        "XDG_RUNTIME_DIR=" + home.string(), program};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// The working copy of window pid: <folder>/vellicor-window-<pid>-<start>-XXXXXX/<name>; empty until there.
std::string WorkingCopyOf(const fs::path& folder, pid_t pid, const std::string& name) {
    const std::string prefix = "vellicor-window-" + std::to_string(pid) + "-";
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind(prefix, 0) == 0 && fs::exists(it->path() / name))
            return (it->path() / name).string();
    return {};
}

// Starts a window on file and waits (at most a minute, for a loaded machine) until its working copy is there.
std::pair<pid_t, std::string> OpenWindow(const std::string& program, const fs::path& home, const std::string& file) {
    const pid_t pid = Spawn(WindowCommand(program, home, {file}));
    if (pid < 0) return {pid, {}};
    const std::string name = fs::path(file).filename().string() + ".0";
    for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
        if (const std::string copy = WorkingCopyOf(fs::path(program).parent_path(), pid, name); !copy.empty())
            return {pid, copy};
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return {-1, {}};  // ended before it opened the file
        std::this_thread::sleep_for(50ms);
    }
    return {pid, {}};
}

int EndAndWait(pid_t& pid, int signal) {
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return status;
}

// The windows a failed assertion would leave running.
struct WindowsToEnd {
    std::vector<pid_t*> windows;
    ~WindowsToEnd() {
        for (pid_t* pid : windows)
            if (*pid > 0) EndAndWait(*pid, SIGKILL);
    }
};
#endif

TEST(WindowLeftovers, TheNextStartRemovesWhatAKilledWindowLeftAndNothingElse) {
#ifndef VELLICOR_WINDOW
    GTEST_SKIP() << "the window is not built";
#else
    // In the build's tree, so that the program can be linked rather than copied.
    testfiles::TempFolder place((fs::path(VELLICOR_TEST_SCRATCH) / "vellicor-window-leftovers").string());
    const std::string program = PlaceWindowIn(place.Path());
    const fs::path home = place.Path() / "home";
    fs::create_directory(home);
    const std::string file = place.CopyIn(VELLICOR_TEST_DATA "/debian-smb.conf", "smb.conf");
    const std::string original = ReadBytes(file);
    const std::string usersFile = place.Write("smb.conf.0", "a file of the user's that looks like a working copy");

    auto [live, liveCopy] = OpenWindow(program, home, file);
    auto [killed, killedCopy] = std::pair<pid_t, std::string>(-1, {});
    const WindowsToEnd guard{{&live, &killed}};
    ASSERT_GT(live, 0) << "the window did not start";
    ASSERT_FALSE(liveCopy.empty()) << "the window made no working copy";
    std::tie(killed, killedCopy) = OpenWindow(program, home, file);
    ASSERT_GT(killed, 0);
    ASSERT_FALSE(killedCopy.empty());
    const int status = EndAndWait(killed, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(fs::exists(killedCopy)) << "a window killed outright cannot remove its copy itself";

    const Result next = integration::Run(WindowCommand(program, home, {"--start-check"}), home.string());
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_FALSE(fs::exists(fs::path(killedCopy).parent_path())) << "the killed window's folder stays";
    EXPECT_TRUE(fs::exists(liveCopy)) << "a live window's copy was removed";
    EXPECT_EQ(ReadBytes(usersFile), "a file of the user's that looks like a working copy");
    EXPECT_EQ(ReadBytes(file), original);

    // A window ended by SIGTERM takes its folder with it; the one started last ended normally and left none.
    const int terminated = EndAndWait(live, SIGTERM);
    EXPECT_TRUE(WIFSIGNALED(terminated) && WTERMSIG(terminated) == SIGTERM);
    EXPECT_FALSE(fs::exists(fs::path(liveCopy).parent_path())) << "SIGTERM left the folder";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(place.Path()))
        if (entry.path().filename().string().rfind("vellicor-window-", 0) == 0)
            left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>());
#endif
}

} // namespace
} // namespace vellicor::integration
