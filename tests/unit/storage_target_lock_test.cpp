// The save lock: where its lock file lies and who may open it, its bounded wait and what the time-out
// says of the holder, and that one file's lock is neither another file's nor its folder's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <stop_token>
#include <thread>

#include "LockHolderChild.h"
#include "TargetLock.h"
#include "TestFiles.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::LockHolderChild;

constexpr uid_t kNobody = 65534;
const std::vector<std::string> kAsNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

struct stat StatusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

class TargetLockTest : public ::testing::Test {
protected:
    // A folder of its own in the test's folder, and a file in it, with these owners and modes.
    std::string FileIn(const std::string& folderName, uid_t folderOwner, mode_t folderMode, uid_t fileOwner,
                       mode_t fileMode) {
        const fs::path folder = files.Path() / folderName;
        fs::create_directory(folder);
        EXPECT_EQ(::chown(folder.c_str(), folderOwner, folderOwner), 0);
        EXPECT_EQ(::chmod(folder.c_str(), folderMode), 0);
        const std::string file = (folder / "smb.conf").string();
        testfiles::WriteBytes(file, "[global]\n");
        EXPECT_EQ(::chown(file.c_str(), fileOwner, fileOwner), 0);
        EXPECT_EQ(::chmod(file.c_str(), fileMode), 0);
        return file;
    }
    void SetUp() override {
        // The folder of the test's own files must be one another user can pass through.
        ASSERT_EQ(::chmod(files.Path().c_str(), 0755), 0);
    }

    testfiles::TempFolder files{"vellicor-lock"};
};

bool Root() { return ::geteuid() == 0; }

TEST_F(TargetLockTest, TheLockFileLiesWhereOnlyThoseWhoMayReplaceTheFileCanOpenIt) {
    if (!Root()) GTEST_SKIP() << "needs root to give files to another user";
    struct Case {
        const char* name;
        uid_t folderOwner;
        mode_t folderMode;
        uid_t fileOwner;
        mode_t fileMode;
        bool rootsFolder;  // the lock in the root-only /run/vellicor
        uid_t lockOwner;
        mode_t lockMode;
    };
    const Case cases[] = {
        {"root's file in root's folder", 0, 0755, 0, 0644, true, 0, 0600},
        {"a user's file in root's folder", 0, 0755, kNobody, 0644, true, 0, 0600},
        {"root's file in a user's folder", kNobody, 0755, 0, 0644, false, 0, 0600},
        {"a user's file in a user's folder", kNobody, 0700, kNobody, 0644, false, kNobody, 0600},
        {"a file its group may write", kNobody, 0755, kNobody, 0664, false, kNobody, 0660},
        {"a file anyone may write", kNobody, 0755, kNobody, 0666, false, kNobody, 0666},
        {"root's file in a shared sticky folder", 0, 01777, 0, 0600, false, 0, 0600},
        {"root's file in a folder its group may write", 0, 0775, 0, 0644, false, 0, 0600},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = FileIn("f" + std::to_string(index++), c.folderOwner, c.folderMode, c.fileOwner, c.fileMode);
        const mode_t oldMask = ::umask(077);  // a new lock file's mode does not depend on it
        const TargetLock lock(file, 0ms);
        ::umask(oldMask);
        if (c.rootsFolder) {
            EXPECT_EQ(lock.LockFile().rfind("/run/vellicor/", 0), 0u) << lock.LockFile();
            EXPECT_FALSE(fs::exists(fs::path(file).parent_path() / ".smb.conf.lock"));
        } else {
            EXPECT_EQ(lock.LockFile(), (fs::path(file).parent_path() / ".smb.conf.lock").string());
        }
        const struct stat status = StatusOf(lock.LockFile());
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_uid, c.lockOwner);
        EXPECT_EQ(status.st_mode & 07777, c.lockMode);
        EXPECT_EQ(status.st_gid, c.rootsFolder ? 0 : StatusOf(file).st_gid);
    }
}

// Root's folder: the user cannot open the lock, so cannot hold back root's saves with it; a user who
// may replace the file takes the same lock as root does.
TEST_F(TargetLockTest, AnotherUserCannotTakeTheLockOfRootsFileButOneWhoMayReplaceItCan) {
    if (!Root()) GTEST_SKIP() << "needs root to run a child as another user";
    const std::string roots = FileIn("root", 0, 0755, 0, 0644);
    {
        const TargetLock made(roots, 0ms);  // the lock file exists: opening it is what is refused
    }
    const LockHolderChild refused(roots, 0ms, kAsNobody);
    EXPECT_FALSE(refused.Held());
    EXPECT_NE(refused.Said().find("root's alone"), std::string::npos) << refused.Said();
    EXPECT_TRUE(MayLock(roots));  // as root may

    // The owner of the folder may replace the file, root's or not: root meets their lock, and waits.
    for (const uid_t fileOwner : {kNobody, uid_t(0)}) {
        SCOPED_TRACE(fileOwner);
        const std::string users = FileIn("user" + std::to_string(fileOwner), kNobody, 0755, fileOwner, 0644);
        LockHolderChild writer(users, 0ms, kAsNobody);
        ASSERT_TRUE(writer.Held()) << writer.Said();
        EXPECT_THROW(TargetLock(users, 50ms), LockTimedOut);
        writer.Release();
        EXPECT_NO_THROW(TargetLock(users, 0ms));
    }
}

// A file whose name is too long to take the lock file's dot and suffix still has its lock beside it.
TEST_F(TargetLockTest, AFileWithALongNameHasALockFileBesideIt) {
    const fs::path folder = files.Path() / "shared";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);  // not root's alone: the lock lies beside the file
    const std::string file = (folder / std::string(250, 'n')).string();
    testfiles::WriteBytes(file, "[global]\n");
    const TargetLock lock(file, 0ms);
    EXPECT_EQ(fs::path(lock.LockFile()).parent_path(), folder);
    EXPECT_TRUE(fs::exists(lock.LockFile()));
    EXPECT_THROW(TargetLock(file, 0ms), LockTimedOut);  // one lock, the same for every taker
}

// What anyone may open is no longer the lock: a flock on the folder stops nothing.
TEST_F(TargetLockTest, AFlockOnTheFolderDoesNotStopTheLock) {
    const std::string file = files.Write("smb.conf", "[global]\n");
    const int folder = ::open(files.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    EXPECT_NO_THROW(TargetLock(file, 0ms));
    ::close(folder);
}

TEST_F(TargetLockTest, TheTimeOutNamesTheHolderAfterTheWait) {
    const std::string file = files.Write("smb.conf", "[global]\n");
    LockHolderChild holder(file);
    ASSERT_TRUE(holder.Held()) << holder.Said();
    for (const auto wait : {0ms, 300ms}) {
        SCOPED_TRACE(wait.count());
        const auto start = std::chrono::steady_clock::now();
        try {
            TargetLock lock(file, wait);
            ADD_FAILURE() << "locked while another program held the lock";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), file + " is being saved by another program (pid " + std::to_string(holder.Pid()) +
                                        ", vellicor-lock-h); try again later, or wait longer with --wait SECONDS");
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, wait);
        EXPECT_LT(waited, wait + 3s);
        const std::optional<LockHolder> seen = HolderOfLock(file);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->Pid, holder.Pid());
    }
    // A try that finds it held leaves the holder's lock file alone: the lock is still held after it.
    EXPECT_EQ(TargetLock::TryTake(file), nullptr);
    EXPECT_THROW(TargetLock(file, 0ms), LockTimedOut);
    holder.Release();
    EXPECT_NE(TargetLock::TryTake(file), nullptr);
    EXPECT_FALSE(HolderOfLock(file).has_value());
    EXPECT_NO_THROW(TargetLock(file, 0ms));
}

// A holder this process may not look into (root's, for another user) is "another program".
TEST_F(TargetLockTest, AHolderThatCannotBeToldIsAnotherProgram) {
    if (!Root()) GTEST_SKIP() << "needs root to run a child as another user";
    const std::string file = FileIn("user", kNobody, 0755, kNobody, 0644);
    const TargetLock held(file, 0ms);
    const LockHolderChild waiter(file, 100ms, kAsNobody);
    EXPECT_FALSE(waiter.Held());
    EXPECT_EQ(waiter.Said(), file + " is being saved by another program; try again later, or wait longer with "
                                    "--wait SECONDS\n");
}

// Two files of one folder are two locks; a link to the file leads to the file's own lock.
TEST_F(TargetLockTest, OneFilesLockIsNeitherAnothersNorItsFolders) {
    const std::string file = files.Write("smb.conf", "[global]\n");
    const std::string other = files.Write("other.conf", "[global]\n");
    const std::string link = (files.Path() / "link.conf").string();
    ASSERT_EQ(::symlink("smb.conf", link.c_str()), 0);
    const TargetLock held(file, 0ms);
    EXPECT_TRUE(held.Covers(file));
    EXPECT_TRUE(held.Covers(link));
    EXPECT_FALSE(held.Covers(other));
    EXPECT_NO_THROW(TargetLock(other, 0ms));
    EXPECT_THROW(TargetLock(link, 0ms), Error);
}

// The administrator helper opens the folder itself and locks the name in it: the same lock as by path,
// in root's folder (/run/vellicor) and beside the file.
TEST_F(TargetLockTest, ALockTakenInAnOpenedFolderIsTheLockOfThePath) {
    const std::string file = files.Write("smb.conf", "[global]\n");
    for (const mode_t folderMode : {0755, 0775}) {
        SCOPED_TRACE(folderMode);
        ASSERT_EQ(::chmod(files.Path().c_str(), folderMode), 0);
        const int folder = ::open(files.Path().c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folder, 0);
        {
            const TargetLock held(folder, "smb.conf", file, 0ms);
            ::close(folder);  // the lock keeps its own
            EXPECT_TRUE(held.Covers(file));
            try {
                TargetLock(file, 0ms);
                ADD_FAILURE() << "the path's lock is another";
            } catch (const LockTimedOut& error) {
                EXPECT_NE(std::string(error.what()).find("(pid " + std::to_string(::getpid())), std::string::npos)
                    << error.what();
            }
        }
        EXPECT_NO_THROW(TargetLock(file, 0ms));
    }
}

// A second lock of one file in the process that holds it conflicts with the first (open-file locks),
// and ends with its wait instead of waiting for ever.
TEST_F(TargetLockTest, ASecondLockOfOneFileInOneProcessEndsWithItsWait) {
    const std::string file = files.Write("smb.conf", "[global]\n");
    const TargetLock held(file, 0ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(TargetLock(file, 100ms), Error);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST_F(TargetLockTest, ACancelledWaitEndsAtOnce) {
    const std::string file = files.Write("smb.conf", "[global]\n");
    LockHolderChild holder(file);
    ASSERT_TRUE(holder.Held()) << holder.Said();
    std::stop_source stop;
    std::thread canceller([&] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(TargetLock(file, TargetLock::NoLimit, stop.get_token()), LockWaitCancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    canceller.join();
}

// The holder removes its lock file as it lets go, and a taker that waited on the removed file takes the
// one there now: runs that contend for the lock still take turns.
TEST_F(TargetLockTest, ContendingRunsTakeTurnsAndLeaveNoLockFileBehind) {
    const std::string file = files.Write("smb.conf", "[global]\n");
    // The lock in /run/vellicor (a folder root's alone, for root), and beside the file.
    for (const mode_t folderMode : {0755, 0775}) {
        SCOPED_TRACE(folderMode);
        ASSERT_EQ(::chmod(files.Path().c_str(), folderMode), 0);
        const std::string counter = files.Write("counter", "0");
        constexpr int kRuns = 4, kRounds = 40;
        std::vector<pid_t> runs;
        for (int run = 0; run < kRuns; ++run) {
            const pid_t child = ::fork();
            if (child == 0) {
                try {
                    for (int round = 0; round < kRounds; ++round) {
                        const TargetLock lock(file, 10s);
                        const int seen = std::stoi(testfiles::ReadBytes(counter));
                        std::this_thread::sleep_for(200us);  // a read-change-write another run must not enter
                        testfiles::WriteBytes(counter, std::to_string(seen + 1));
                    }
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "run %d: %s\n", run, error.what());
                    ::_exit(1);
                }
                ::_exit(0);
            }
            runs.push_back(child);
        }
        for (const pid_t run : runs) {
            int status = 0;
            ASSERT_EQ(::waitpid(run, &status, 0), run);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(testfiles::ReadBytes(counter), std::to_string(kRuns * kRounds));
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(files.Path())) left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"counter", "smb.conf"}));
        std::string lockFile;
        {
            const TargetLock lock(file, 0ms);
            lockFile = lock.LockFile();
            EXPECT_TRUE(fs::exists(lockFile));
        }
        EXPECT_FALSE(fs::exists(lockFile));
    }
}

// The lock file of a holder that was killed stays; in root's /run/vellicor, where the file it stood for
// may be long gone, the next root save removes it once it is a minute old, and never one that is held.
TEST_F(TargetLockTest, ALockFileAKilledHolderLeftInRootsFolderGoes) {
    if (!Root()) GTEST_SKIP() << "needs root for the root-only lock folder";
    auto lockFileOf = [](const std::string& file) { return TargetLock(file, 0ms).LockFile(); };
    auto makeOld = [](const std::string& path) {
        const timespec times[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
        return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
    };
    const std::string left = FileIn("left", 0, 0755, 0, 0644), held = FileIn("held", 0, 0755, 0, 0644);
    const std::string leftLock = lockFileOf(left), heldLock = lockFileOf(held);
    EXPECT_FALSE(fs::exists(leftLock));
    {
        LockHolderChild killed(left);
        ASSERT_TRUE(killed.Held()) << killed.Said();
        ASSERT_EQ(::kill(killed.Pid(), SIGKILL), 0);
    }
    ASSERT_TRUE(fs::exists(leftLock));
    ASSERT_TRUE(makeOld(leftLock));
    LockHolderChild holder(held);
    ASSERT_TRUE(holder.Held()) << holder.Said();
    ASSERT_TRUE(makeOld(heldLock));

    lockFileOf(FileIn("other", 0, 0755, 0, 0644));
    EXPECT_FALSE(fs::exists(leftLock));
    EXPECT_TRUE(fs::exists(heldLock));
    EXPECT_THROW(TargetLock(held, 0ms), LockTimedOut);
    EXPECT_NO_THROW(TargetLock(left, 0ms));
}

// A lock file planted by a stranger, a link or a file held open, does not hold back root's lock, and
// the link's target is left alone.
TEST_F(TargetLockTest, ALockFilePlantedByAStrangerIsNotTrusted) {
    if (!Root()) GTEST_SKIP() << "needs root to plant files as another user";
    const std::string victim = files.Write("victim", "untouched\n");
    const struct stat victimBefore = StatusOf(victim);
    const std::string linked = FileIn("linked", 0, 01777, 0, 0644);
    const std::string lockOfLinked = (fs::path(linked).parent_path() / ".smb.conf.lock").string();
    ASSERT_EQ(::symlink(victim.c_str(), lockOfLinked.c_str()), 0);
    ASSERT_EQ(::lchown(lockOfLinked.c_str(), kNobody, kNobody), 0);
    {
        const TargetLock lock(linked, 0ms);
        EXPECT_TRUE(S_ISREG(StatusOf(lockOfLinked).st_mode));
        EXPECT_EQ(StatusOf(lockOfLinked).st_uid, 0u);
    }
    EXPECT_EQ(testfiles::ReadBytes(victim), "untouched\n");
    EXPECT_EQ(StatusOf(victim).st_mode, victimBefore.st_mode);
    EXPECT_EQ(StatusOf(victim).st_uid, victimBefore.st_uid);

    // The stranger's own lock file, open and locked by them.
    const std::string planted = FileIn("planted", 0, 01777, 0, 0644);
    const std::string lockOfPlanted = (fs::path(planted).parent_path() / ".smb.conf.lock").string();
    testfiles::WriteBytes(lockOfPlanted, "");
    ASSERT_EQ(::chown(lockOfPlanted.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(lockOfPlanted.c_str(), 0666), 0);
    const LockHolderChild stranger(planted, 0ms, kAsNobody);
    ASSERT_TRUE(stranger.Held()) << stranger.Said();
    const TargetLock lock(planted, 0ms);
    EXPECT_EQ(StatusOf(lockOfPlanted).st_uid, 0u);
    EXPECT_EQ(StatusOf(lockOfPlanted).st_mode & 07777, 0600u);
}

} // namespace
} // namespace vellicor
