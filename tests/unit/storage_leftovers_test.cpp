// What a run leaves behind: temporary files beside a target carry their owner's mark, and the next
// replacement of that target removes those whose owner is gone; paths registered for a signal go
// when SIGTERM or SIGHUP ends the process.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "FileIo.h"
#include "Leftovers.h"
#include "TestFiles.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Leftovers, AReplacementRemovesTheTemporaryFilesOfGoneOwnersOnly) {
    testfiles::TempFolder folder("vellicor-leftovers");
    const std::string target = folder.Write("smb.conf", "old\n");
    const std::string own = std::to_string(::getpid());
    struct Case {
        std::string mark;
        bool stays;
    } cases[] = {
        {"999999999-5", false},                         // no such process
        {own + "-1", false},                            // the pid was given to another process since
        {OwnMark(), true},                              // this process's own: never touched here
        {"1-" + std::string("x"), true},                // not a mark: left alone
    };
    for (const auto& c : cases) folder.Write(".smb.conf.tmp-" + c.mark + "-abc123", "half");
    folder.Write(".other.conf.tmp-999999999-5-abc123", "another target's");

    ASSERT_EQ(ReplaceFile(target, false, [](ByteWriter& w) { w.Write("new\n"); return 0; }), 0);

    EXPECT_EQ(testfiles::ReadBytes(target), "new\n");
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder.Path() / (".smb.conf.tmp-" + c.mark + "-abc123")), c.stays) << c.mark;
    EXPECT_TRUE(fs::exists(folder.Path() / ".other.conf.tmp-999999999-5-abc123"));
    // The replacement's own temporary file is gone: only the planted ones are left.
    EXPECT_EQ(NamesIn(folder.Path()).size(), 4u);
}

TEST(Leftovers, TheOwnMarkIsLiveAndAGoneProcessIsNot) {
    EXPECT_TRUE(MarkIsLive(OwnMark()));
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(MarkIsLive(std::to_string(child) + "-1"));
    EXPECT_FALSE(MarkIsLive(std::to_string(::getpid()) + "-1"));  // the pid, started at another time
}

TEST(Leftovers, ASignalRemovesTheRegisteredFilesAndFolders) {
    for (int signal : {SIGTERM, SIGHUP}) {
        testfiles::TempFolder folder("vellicor-leftovers");
        const fs::path inner = folder.Path() / "private";
        fs::create_directory(inner);
        const std::string work = folder.Write("private/smb.conf.0", "working copy");
        const std::string other = folder.Write("kept.conf", "not registered");
        const pid_t child = fork();
        if (child == 0) {
            InstallLeftoverCleanup();
            RemoveOnSignal(inner.string());  // the folder first: its files still go before it
            RemoveOnSignal(work);
            const int forgotten = RemoveOnSignal(other);
            ForgetOnSignal(forgotten);
            ::raise(signal);
            _exit(0);  // not reached: the signal ends the process
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal;
        EXPECT_FALSE(fs::exists(inner)) << "signal " << signal;
        EXPECT_TRUE(fs::exists(other)) << "signal " << signal;
    }
}

} // namespace
} // namespace vellicor
