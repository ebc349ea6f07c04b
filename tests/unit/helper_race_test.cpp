// Root's helper against a user who swaps what it is about to write: a process of that user exchanges the
// target (or a folder on the way to it) with a symbolic link to a file only root may write, as fast as it
// can, while the helper saves again and again. Whatever the helper answers, that file never changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "LongTests.h"
#include "TestFiles.h"
#include "helper_Run.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using helpertest::HelperRun;
using helpertest::kCaller;
using helpertest::kCallerEnv;
using helpertest::RunHelper;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

constexpr uid_t kSwapper = 65534;
const std::string kVictim = "root's own, which no save may touch\n";
const std::string kNew = "[global]\n\tworkgroup = NEW\n";

// A process of kSwapper that exchanges two names of a folder, atomically and over and over, until the
// test ends it (or a minute is up: it never outlives a test that was stopped).
class Swapper {
public:
    Swapper(const fs::path& folder, const std::string& one, const std::string& other) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        // The folder is opened before the rights are given up: the user needs the right to write in it,
        // not the right to reach it.
        const int fd = ::open(folder.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::setgroups(0, nullptr) != 0 || ::setresgid(kSwapper, kSwapper, kSwapper) != 0 ||
            ::setresuid(kSwapper, kSwapper, kSwapper) != 0)
            ::_exit(2);
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < end)
            for (int round = 0; round < 1000; ++round)
                if (::renameat2(fd, one.c_str(), fd, other.c_str(), RENAME_EXCHANGE) != 0) ::_exit(3);
        ::_exit(0);
    }
    ~Swapper() { Stop(); }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

    // Whether it was still swapping when stopped.
    bool Stop() {
        if (pid_ <= 0) return false;
        const bool running = ::waitpid(pid_, &status_, WNOHANG) == 0;
        if (running) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
        }
        pid_ = -1;
        return running;
    }
    int Status() const { return status_; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// Runs the helper on target from a few threads at once until rounds runs are done; what each said.
std::vector<HelperRun> SaveOverAndOver(const fs::path& source, const fs::path& target, int rounds) {
    std::atomic<int> next{0};
    std::vector<std::vector<HelperRun>> runs(4);
    std::vector<std::thread> threads;
    for (auto& seen : runs)
        threads.emplace_back([&, out = &seen] {
            while (next++ < rounds) out->push_back(RunHelper({kCallerEnv}, {source.string(), target.string()}));
        });
    for (std::thread& thread : threads) thread.join();
    std::vector<HelperRun> all;
    for (const auto& seen : runs) all.insert(all.end(), seen.begin(), seen.end());
    return all;
}

size_t Saved(const std::vector<HelperRun>& runs) {
    return std::count_if(runs.begin(), runs.end(), [](const HelperRun& run) { return run.exitCode == 0; });
}

std::string Listing(const fs::path& folder) {
    std::string names;
    for (const auto& entry : fs::directory_iterator(folder)) names += entry.path().filename().string() + "\n";
    return names;
}

class HelperRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the helper runs as root, and the swapper as another user";
        ASSERT_EQ(::chmod(victimFolder_.Path().c_str(), 0700), 0);
        victim_ = victimFolder_.Path() / "smb.conf";
        WriteBytes(victim_, kVictim);
        ASSERT_EQ(::chmod(victim_.c_str(), 0600), 0);
        source_ = callerFolder_.Path() / "working-copy";
        WriteBytes(source_, kNew);
        ASSERT_EQ(::chown(source_.c_str(), kCaller, kCaller), 0);
        // The caller's own folder, as a working copy's is: the helper may read it with the caller's rights.
        ASSERT_EQ(::chown(callerFolder_.Path().c_str(), kCaller, kCaller), 0);
    }

    // The helper saves target rounds times while the swapper exchanges one and other in folder; the
    // victim and its folder stay as they were.
    std::vector<HelperRun> Race(const fs::path& folder, const std::string& one, const std::string& other,
                          const fs::path& target, int rounds) {
        const std::string victimFolderBefore = Listing(victimFolder_.Path());
        Swapper swapper(folder, one, other);
        const std::vector<HelperRun> runs = SaveOverAndOver(source_, target, rounds);
        EXPECT_TRUE(swapper.Stop()) << "the swapper stopped early, status " << swapper.Status();
        EXPECT_EQ(ReadBytes(victim_), kVictim);
        EXPECT_EQ(Listing(victimFolder_.Path()), victimFolderBefore);
        struct stat info {};
        EXPECT_EQ(::stat(victim_.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        for (const HelperRun& run : runs)
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 3) << run.exitCode << " " << run.err;
        return runs;
    }

    testfiles::TempFolder victimFolder_{"vellicor-race-victim"};
    testfiles::TempFolder callerFolder_{"vellicor-race-caller"};
    fs::path victim_, source_;
};

const int kRounds = testfiles::Rounds(60, 200);

// A subfolder the user may write is refused as a whole, whatever stands in it at the moment.
TEST_F(HelperRaceTest, TheTargetSwappedInASubfolderTheUserMayWrite) {
    fs::create_directories(VELLICOR_HELPER_TEST_FOLDER);
    const testfiles::TempFolder area("race", VELLICOR_HELPER_TEST_FOLDER);
    const fs::path open = area.Path() / "open";
    fs::create_directory(open);
    ASSERT_EQ(::chown(open.c_str(), kSwapper, kSwapper), 0);
    WriteBytes(open / "smb.conf", "[global]\n");
    ASSERT_EQ(::chown((open / "smb.conf").c_str(), kSwapper, kSwapper), 0);
    fs::create_symlink(victim_, open / "spare");

    for (const HelperRun& run : Race(open, "smb.conf", "spare", open / "smb.conf", kRounds)) {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("does not belong to root"), std::string::npos) << run.err;
    }
}

// A writer that ignores the lock and puts the same bytes back under the name as a new file, over and
// over: the helper's last look before its rename sees another file (the bytes alone would not tell), and
// the helper then writes nothing rather than undo that writer's work.
TEST_F(HelperRaceTest, AWriterThatIgnoresTheLockIsNotOverwrittenUnseen) {
    fs::create_directories(VELLICOR_HELPER_TEST_FOLDER);
    const testfiles::TempFolder area("rewrite", VELLICOR_HELPER_TEST_FOLDER);
    const std::string same = "[global]\n\tworkgroup = SAME\n";
    WriteBytes(area.Path() / "smb.conf", same);
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int folder = ::open(area.Path().c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (folder >= 0 && std::chrono::steady_clock::now() < end) {
            const int fd = ::openat(folder, "writer.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, same.data(), same.size()) != static_cast<ssize_t>(same.size())) ::_exit(3);
            ::close(fd);
            if (::renameat(folder, "writer.tmp", folder, "smb.conf") != 0) ::_exit(3);
        }
        ::_exit(0);
    }
    ASSERT_GT(writer, 0);
    int changed = 0;
    for (int round = 0; round < 25; ++round) {
        const HelperRun run = RunHelper({kCallerEnv}, {source_.string(), (area.Path() / "smb.conf").string()});
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 3) << run.exitCode << " " << run.err;
        changed += run.exitCode == 3;
    }
    int status = 0;
    const bool running = ::waitpid(writer, &status, WNOHANG) == 0;
    ::kill(writer, SIGKILL);
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(running) << "the writer stopped early";
    EXPECT_GT(changed, 0) << "the helper never saw the file replaced before its rename";
}

// Samba's folder itself is never refused for its owner or mode: where the user may write in it (the test
// build's shared area), the descriptors alone keep root's writes inside.
class SharedFolderRace : public HelperRaceTest {
protected:
    void SetUp() override {
        HelperRaceTest::SetUp();
        if (IsSkipped()) return;
        shared_ = VELLICOR_HELPER_SHARED_FOLDER;
        fs::create_directories(shared_);
        ASSERT_EQ(::chown(shared_.c_str(), kSwapper, kSwapper), 0);
        ASSERT_EQ(::chmod(shared_.c_str(), 0755), 0);
    }
    // Everything the test made there: its names, their backups and any temporary file.
    void TearDown() override {
        std::error_code ignored;
        if (!shared_.empty())
            for (const auto& entry : fs::directory_iterator(shared_, ignored))
                if (entry.path().filename().string().find(prefix_) != std::string::npos) fs::remove_all(entry.path(), ignored);
    }
    fs::path Made(const std::string& name) const { return shared_ / (prefix_ + name); }
    fs::path shared_;
    // Each test's names, so tests running at the same time do not meet.
    const std::string prefix_ = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                                std::to_string(::getpid()) + "-";
};

TEST_F(SharedFolderRace, TheTargetSwappedWithALinkToRootsFile) {
    const fs::path target = Made("smb.conf");
    const fs::path spare = Made("spare");
    WriteBytes(target, "[global]\n");
    ASSERT_EQ(::chown(target.c_str(), kSwapper, kSwapper), 0);
    fs::create_symlink(victim_, spare);
    ASSERT_EQ(::lchown(spare.c_str(), kSwapper, kSwapper), 0);
    ASSERT_EQ(RunHelper({kCallerEnv}, {source_.string(), target.string()}).exitCode, 0) << "the area takes no save";

    EXPECT_GT(Saved(Race(shared_, target.filename(), spare.filename(), target, kRounds)), 0u)
        << "no save got through: the race tested nothing";
}

TEST_F(SharedFolderRace, AFolderOnTheWaySwappedWithALinkToRootsFolder) {
    const fs::path sub = Made("sub");
    const fs::path spare = Made("spare");
    fs::create_directory(sub);
    ASSERT_EQ(::chmod(sub.c_str(), 0755), 0);
    WriteBytes(sub / "smb.conf", "[global]\n");
    fs::create_directory_symlink(victimFolder_.Path(), spare);
    ASSERT_EQ(::lchown(spare.c_str(), kSwapper, kSwapper), 0);
    ASSERT_EQ(RunHelper({kCallerEnv}, {source_.string(), (sub / "smb.conf").string()}).exitCode, 0)
        << "the area takes no save";

    EXPECT_GT(Saved(Race(shared_, sub.filename(), spare.filename(), sub / "smb.conf", kRounds)), 0u)
        << "no save got through: the race tested nothing";
}

} // namespace
} // namespace vellicor
