// What the administrator helper reads: the caller's working copy, opened with the caller's rights, a
// regular file on a file system of files, 16 MB at most. The test copy of the helper run as pkexec runs
// it: as root, PKEXEC_UID naming the caller.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ProgramRunner.h"
#include "TestFiles.h"

extern char** environ;

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

constexpr uid_t kCaller = 4243;
const std::chrono::milliseconds kLimit{20000};
const std::string kOld = "[global]\n\tworkgroup = OLD\n";

// A target in the test helper's area and the caller's own folder for the working copy.
class HelperSource : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the helper's checks need root, as under pkexec";
        fs::create_directories(VELLICOR_HELPER_TEST_FOLDER);
        std::string pattern = std::string(VELLICOR_HELPER_TEST_FOLDER) + "/source-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        area_ = pattern;
        target_ = area_ / "smb.conf";
        WriteBytes(target_, kOld);
        ASSERT_EQ(::chown(caller_.Path().c_str(), kCaller, kCaller), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!area_.empty()) fs::remove_all(area_, ignored);
    }

    // A file of the caller's in the caller's folder.
    std::string CallersFile(const std::string& name, const std::string& bytes, mode_t mode = 0600) {
        const fs::path file = caller_.Path() / name;
        WriteBytes(file, bytes);
        EXPECT_EQ(::chown(file.c_str(), kCaller, kCaller), 0);
        EXPECT_EQ(::chmod(file.c_str(), mode), 0);
        return file.string();
    }

    RunResult Helper(const std::string& source) const {
        const RunResult run = RunProgram({"/usr/bin/env", "PKEXEC_UID=" + std::to_string(kCaller), VELLICOR_TEST_HELPER,
                                          source, target_.string()},
                                         kLimit);
        EXPECT_TRUE(run.started && !run.timedOut) << DescribeFailure(run, kLimit);
        return run;
    }

    void ExpectRefused(const std::string& source, const std::string& says) const {
        const RunResult run = Helper(source);
        EXPECT_EQ(run.exitCode, 1) << source << ": " << run.err;
        EXPECT_NE(run.err.find(says), std::string::npos) << source << ": " << run.err;
        EXPECT_EQ(ReadBytes(target_), kOld) << source;
    }

    fs::path area_, target_;
    testfiles::TempFolder caller_{"vellicor-helper-caller"};
};

// Root could read each of these; the caller cannot, so the helper does not.
TEST_F(HelperSource, WhatTheCallerMayNotReadIsNotRead) {
    ExpectRefused(CallersFile("no-rights", "[global]\n\tworkgroup = NEW\n", 0000), "Permission denied");

    const testfiles::TempFolder roots("vellicor-helper-roots");  // 0700, root's
    const fs::path hidden = roots.Path() / "working-copy";
    WriteBytes(hidden, "[global]\n\tworkgroup = NEW\n");
    ASSERT_EQ(::chown(hidden.c_str(), kCaller, kCaller), 0);
    ExpectRefused(hidden.string(), "Permission denied");
}

TEST_F(HelperSource, AWorkingCopyOverSixteenMegabytesIsRefusedAndOneOfSixteenIsWritten) {
    constexpr off_t limit = 16 << 20;
    const std::string large = CallersFile("large", "");
    ASSERT_EQ(::truncate(large.c_str(), limit + 1), 0);
    ExpectRefused(large, "the working copy is too large (over 16 MB)");

    const std::string whole = CallersFile("whole", "");
    ASSERT_EQ(::truncate(whole.c_str(), limit), 0);
    const RunResult run = Helper(whole);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(fs::file_size(target_), static_cast<std::uintmax_t>(limit));
}

// A process of the caller's, whose files in /proc belong to the caller: root's rights or not, what they
// hold is the kernel's, and pagemap reads as 6 GB of it.
class CallersProcess {
public:
    CallersProcess() {
        const std::string uid = "--reuid=" + std::to_string(kCaller), gid = "--regid=" + std::to_string(kCaller);
        std::vector<const char*> argv = {"/usr/bin/setpriv", uid.c_str(), gid.c_str(), "--clear-groups",
                                         "/bin/sleep", "60", nullptr};
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0) pid_ = -1;
    }
    ~CallersProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    CallersProcess(const CallersProcess&) = delete;
    CallersProcess& operator=(const CallersProcess&) = delete;

    // True once its files in /proc are the caller's (after setpriv gave up root and started sleep).
    bool BecameTheCaller() const {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10); std::chrono::steady_clock::now() < end;) {
            struct stat info {};
            if (pid_ > 0 && ::stat(File("pagemap").c_str(), &info) == 0 && info.st_uid == kCaller &&
                fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe").filename() == "sleep")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string File(const std::string& name) const { return "/proc/" + std::to_string(pid_) + "/" + name; }

private:
    pid_t pid_ = -1;
};

TEST_F(HelperSource, FilesOfTheKernelAreRefused) {
    const CallersProcess process;
    ASSERT_TRUE(process.BecameTheCaller()) << "no process of the caller's could be started";
    for (const char* name : {"pagemap", "stat", "environ"})
        ExpectRefused(process.File(name), "is not on a file system of files");
    // Readable by its owner only as root: the caller's rights do not open it.
    const RunResult stack = Helper(process.File("stack"));
    EXPECT_EQ(stack.exitCode, 1) << stack.err;
    EXPECT_EQ(ReadBytes(target_), kOld);
}

} // namespace
} // namespace vellicor
