// The lock of vellicor-conf's writing commands: what anyone may lock no longer stops a save, a lock held
// elsewhere ends the run after --wait seconds with the holder named, and runs through a link that
// changes under them never wait for each other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "LockHolderChild.h"
#include "integration_Process.h"

namespace vellicor::integration {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testfiles::WriteBytes;

const std::string kConf = "[global]\n   workgroup = OFFICE\n\n[data]\n   path = /srv/data\n";

class SaveLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(work.Path() / "tmp");
        WriteBytes(file, kConf);
    }
    Result Conf(const std::vector<std::string>& args, unsigned timeLimit = 60) {
        return integration::Conf(args, (work.Path() / "tmp").string(), timeLimit);
    }

    TempFolder work;
    const std::string file = (work.Path() / "smb.conf").string();
};

// Anyone may open the folder of /etc/samba and flock it; that held every save for ever.
TEST_F(SaveLockTest, AFlockOnTheFolderDoesNotStopASave) {
    const int folder = ::open(work.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    const Result r = Conf({"set", file, "data", "comment=written"}, 30);
    ::close(folder);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadBytes(file).find("comment = written"), std::string::npos);
}

TEST_F(SaveLockTest, ALockHeldElsewhereEndsTheRunAfterItsWaitNamingTheHolder) {
    test::LockHolderChild holder(file);
    ASSERT_TRUE(holder.Held()) << holder.Said();
    for (const char* wait : {"0", "1"}) {
        SCOPED_TRACE(wait);
        const auto start = std::chrono::steady_clock::now();
        const Result r = Conf({"set", "--wait", wait, file, "data", "comment=written"}, 30);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(file + " is being saved by another program (pid " + std::to_string(holder.Pid()) +
                             ", vellicor-lock-h); try again later, or wait longer with --wait SECONDS"),
                  std::string::npos)
            << r.err;
        EXPECT_GE(took, std::chrono::seconds(std::stoi(wait)));
        EXPECT_LT(took, std::chrono::seconds(std::stoi(wait)) + 15s);
        EXPECT_EQ(ReadBytes(file), kConf);
    }
    holder.Release();
    const Result r = Conf({"set", "--wait", "0", file, "data", "comment=written"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(SaveLockTest, TheWaitIsAWholeNumberOfSecondsOfAWritingCommand) {
    const std::vector<std::vector<std::string>> wrong = {
        {"set", file, "data", "comment=x", "--wait"},
        {"set", "--wait", "soon", file, "data", "comment=x"},
        {"set", "--wait", "-1", file, "data", "comment=x"},
        {"set", "--wait", "1.5", file, "data", "comment=x"},
        {"set", "--wait", "", file, "data", "comment=x"},
        {"list", "--wait", "1", file},
    };
    for (const auto& args : wrong) {
        SCOPED_TRACE(args[2]);
        const Result r = Conf(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("--wait"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadBytes(file), kConf);
    const Result usage = Conf({"--help"});
    EXPECT_NE(usage.out.find("--wait SECONDS"), std::string::npos);
}

// Starts vellicor-conf with its stdout and stderr to errFile, without waiting for it.
pid_t Start(const std::vector<std::string>& args, const std::string& errFile, const std::string& tmp) {
    std::vector<std::string> full = {VELLICOR_CONF};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : full) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"TMPDIR=" + tmp};
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("TMPDIR=", 0) != 0) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Whether the run ended within the limit; one that did not is killed.
bool EndsWithin(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(5ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

// Two runs on one link that another program keeps pointing at one file, then at another in another
// folder: each resolves the link at its own moment, so they may lock different files; neither then
// takes a second lock that the other holds, so neither waits for the other's lock to run out.
TEST_F(SaveLockTest, RunsThroughALinkThatChangesNeverWaitForEachOther) {
    for (const char* folder : {"one", "two"}) {
        fs::create_directory(work.Path() / folder);
        WriteBytes(work.Path() / folder / "smb.conf", kConf + "# in " + folder + "\n");
    }
    const fs::path link = work.Path() / "link.conf";
    fs::create_symlink(work.Path() / "one" / "smb.conf", link);
    std::atomic<bool> swapping{true};
    std::thread swapper([&] {
        for (int flip = 0; swapping; ++flip) {
            const fs::path next = work.Path() / "next.conf";
            std::error_code ignored;
            fs::remove(next, ignored);
            fs::create_symlink(work.Path() / (flip % 2 ? "one" : "two") / "smb.conf", next, ignored);
            fs::rename(next, link, ignored);  // the link changes in one step
            std::this_thread::sleep_for(1ms);
        }
    });
    const std::string tmp = (work.Path() / "tmp").string();
    const std::string errA = (work.Path() / "a.err").string(), errB = (work.Path() / "b.err").string();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const pid_t a = Start({"set", "--wait", "5", link.string(), "data", "comment=c" + std::to_string(round)}, errA, tmp);
        const pid_t b = Start({"set", "--wait", "5", link.string(), "data", "max connections=" + std::to_string(round + 1)},
                              errB, tmp);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        const bool aEnded = EndsWithin(a, 60s), bEnded = EndsWithin(b, 60s);
        EXPECT_TRUE(aEnded && bEnded);
        for (const std::string& err : {errA, errB})
            EXPECT_EQ(ReadBytes(err).find("is being saved by another program"), std::string::npos) << ReadBytes(err);
        if (HasFailure()) break;
    }
    swapping = false;
    swapper.join();
}

// A file this user may replace is saved by the user under the session's lock, --as-admin or not: the
// helper is not asked, so it never waits for the lock its caller holds.
TEST_F(SaveLockTest, AFileTheUserMayReplaceIsSavedUnderTheirOwnLockEvenAsAdmin) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run vellicor-conf as another user";
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
    ASSERT_EQ(::chmod(work.Path().c_str(), 0755), 0);
    const fs::path users = work.Path() / "users";
    fs::create_directory(users);
    const std::string owned = (users / "smb.conf").string();
    WriteBytes(owned, kConf);
    const fs::path tmp = work.Path() / "tmp";
    for (const fs::path& path : {users, fs::path(owned), tmp}) ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    const std::vector<std::string> asNobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                               VELLICOR_CONF};
    auto set = [&](const std::string& comment) {
        std::vector<std::string> argv = asNobody;
        for (const char* arg : {"set", "--as-admin", "--wait", "0"}) argv.push_back(arg);
        for (const std::string& arg : {owned, std::string("data"), "comment=" + comment}) argv.push_back(arg);
        return integration::Run(argv, tmp.string(), 60);
    };
    {
        test::LockHolderChild holder(owned);
        ASSERT_TRUE(holder.Held()) << holder.Said();
        const Result held = set("while held");
        EXPECT_EQ(held.status, 1) << held.err;
        EXPECT_NE(held.err.find("is being saved by another program"), std::string::npos) << held.err;
        EXPECT_EQ(ReadBytes(owned), kConf);
    }
    const Result r = set("mine");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadBytes(owned).find("comment = mine"), std::string::npos);
}

} // namespace
} // namespace vellicor::integration
