// Scratch files and folders: named with their owner's mark in the temporary folder, private, never made
// over an existing name, removed at their end and when a signal ends the process, and the leftovers of
// their prefix that gone owners left are removed when the next is made. The same signal kills a
// registered child's process group.
#include "storage_fixture.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>

#include "FileIo.h"
#include "Leftovers.h"
#include "ScratchFiles.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

class ScratchFiles : public testing::TempFolderTest {
protected:
    std::string Named(const std::string& prefix) const {
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path().string();
        return {};
    }
};

TEST_F(ScratchFiles, AFileIsPrivateMarkedAndGoneAtItsEnd) {
    std::string path;
    {
        ScratchFile file("vellicor-test-", folder_);
        ASSERT_EQ(file.ErrorNumber(), 0);
        path = file.Path();
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder_));
        const std::string name = fs::path(path).filename().string();
        EXPECT_EQ(name.rfind("vellicor-test-" + OwnMark() + "-", 0), 0u) << name;
        EXPECT_EQ(ModeOf(path), 0600u);
        EXPECT_EQ(file.Write("[global]\n"), 0);
        EXPECT_EQ(file.Close(), 0);
        EXPECT_EQ(ReadBytes(path), "[global]\n");
    }
    EXPECT_FALSE(fs::exists(path));

    {
        ScratchFolder folder("vellicor-test-folder-", folder_);
        ASSERT_EQ(folder.ErrorNumber(), 0);
        path = folder.Path();
        EXPECT_EQ(ModeOf(path), 0700u);
        fs::create_directories(path + "/inner");
        WriteBytes(path + "/inner/file", "x");
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ScratchFiles, TheTemporaryFolderIsTheDefaultAndAFolderThatCannotBeUsedIsAnError) {
    const ScratchFile inTemporary("vellicor-test-");
    ASSERT_EQ(inTemporary.ErrorNumber(), 0);
    EXPECT_EQ(fs::path(inTemporary.Path()).parent_path(), fs::path(TemporaryFolder()));
    const ScratchFile missing("vellicor-test-", Path("missing"));
    EXPECT_EQ(missing.ErrorNumber(), ENOENT);
    EXPECT_EQ(missing.Path(), "");
    EXPECT_EQ(missing.Descriptor(), -1);
}

TEST_F(ScratchFiles, MakingOneRemovesWhatGoneOwnersOfItsPrefixLeft) {
    const std::string gone = std::to_string(::getpid()) + "-1";  // this pid, started at another time
    WriteBytes(Path("vellicor-check-" + gone + "-abcdef"), "a killed run's");
    WriteBytes(Path("vellicor-check-" + OwnMark() + "-abcdef"), "this process's");
    WriteBytes(Path("vellicor-stdin-" + gone + "-abcdef"), "another prefix's");
    const ScratchFile file("vellicor-check-", folder_);
    ASSERT_EQ(file.ErrorNumber(), 0);
    EXPECT_FALSE(fs::exists(Path("vellicor-check-" + gone + "-abcdef")));
    EXPECT_EQ(ReadBytes(Path("vellicor-check-" + OwnMark() + "-abcdef")), "this process's");
    EXPECT_TRUE(fs::exists(Path("vellicor-stdin-" + gone + "-abcdef")));
}

TEST_F(ScratchFiles, ASignalRemovesThemAndKillsARegisteredProcessGroup) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A subreaper in between, so that the group's process, orphaned by the signal, is its to reap.
        const std::string result = InChildProcess([&]() -> std::string {
            if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return "no subreaper";
            int ready[2];
            if (::pipe(ready) != 0) return "pipe failed";
            const pid_t program = ::fork();
            if (program == 0) {
                InstallLeftoverCleanup();
                const pid_t child = ::fork();
                if (child == 0) {
                    ::setpgid(0, 0);
                    ::pause();
                    ::_exit(0);
                }
                ::setpgid(child, child);
                KillOnSignal(child);
                const ScratchFile file("vellicor-test-", folder_);
                const ScratchFolder folder("vellicor-test-folder-", folder_);
                const int forgotten = KillOnSignal(4194304);  // forgotten: never killed
                ForgetKillOnSignal(forgotten);
                if (::write(ready[1], &child, sizeof child) != sizeof child) ::_exit(3);
                ::raise(signal);
                ::_exit(0);  // not reached: the signal ends the process
            }
            ::close(ready[1]);
            pid_t child = -1;
            if (::read(ready[0], &child, sizeof child) != sizeof child) return "the program did not start its child";
            int status = 0;
            ::waitpid(program, &status, 0);
            std::string problems;
            if (!WIFSIGNALED(status) || WTERMSIG(status) != signal) problems += "not ended by the signal; ";
            if (::waitpid(child, &status, 0) != child || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
                problems += "the child was not killed; ";
            return problems;
        });
        EXPECT_EQ(result, "") << "signal " << signal;
        EXPECT_EQ(Named("vellicor-test-"), "") << "signal " << signal;
    }
}

TEST_F(ScratchFiles, ASignalWhileAChildIsStartedWaitsUntilItsGroupIsRecorded) {
    // The signal arrives in a thread that does not hold it back (another thread may be starting a
    // child): it must still kill the child, whose group is recorded only after the signal came.
    const std::string result = InChildProcess([&]() -> std::string {
        if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return "no subreaper";
        int report[2];
        if (::pipe(report) != 0) return "pipe failed";
        const pid_t program = ::fork();
        if (program == 0) {
            InstallLeftoverCleanup();
            BeginChildStart();
            ::raise(SIGTERM);  // comes before the child exists
            const pid_t child = ::fork();
            if (child == 0) {
                ::setpgid(0, 0);
                ::pause();
                ::_exit(0);
            }
            ::setpgid(child, child);
            if (::write(report[1], &child, sizeof child) != sizeof child) ::_exit(3);
            KillOnSignal(child);
            EndChildStart();  // the signal ends the process here, with its child
            ::_exit(0);
        }
        ::close(report[1]);
        pid_t child = -1;
        if (::read(report[0], &child, sizeof child) != sizeof child) {
            ::waitpid(program, nullptr, 0);
            return "the signal ended the program before its child was started";
        }
        int status = 0;
        ::waitpid(program, &status, 0);
        std::string problems;
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM) problems += "not ended by the signal; ";
        if (::waitpid(child, &status, 0) != child || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            problems += "the child was not killed; ";
        return problems;
    });
    EXPECT_EQ(result, "");
}

} // namespace
} // namespace vellicor
