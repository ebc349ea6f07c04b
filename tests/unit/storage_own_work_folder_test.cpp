// The window's own work folder: its working copies go in a folder of the process's own, which a signal
// or the window's end removes, and whose leftovers from a window killed outright the next start removes,
// while live windows' folders and every other file stay.
#include "storage_fixture.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

#include "Leftovers.h"
#include "WorkingCopy.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testing::Expect;
using testing::ReadBytes;
using testing::WriteBytes;

// The mark another process carries: "<pid>-<start time>", as that process would write it.
std::string MarkOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i) fields >> field;
    return std::to_string(pid) + "-" + field;
}

// The names in folder that start with prefix.
std::vector<std::string> Named(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) names.push_back(entry.path().string());
    return names;
}

class OwnWorkFolder : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // The test's folder stands for the build tree of a developer's run, whose program folder the
        // window uses: the folder the cases below give as the program's.
        WriteBytes(Path("CMakeCache.txt"), "# a build tree\n");
    }
    void TearDown() override {
        RemoveOwnWorkFolder();
        SetWorkFolders(folder_, "");
        TempFolderTest::TearDown();
    }
};

TEST_F(OwnWorkFolder, AStartRemovesTheFoldersOfGoneWindowsOnly) {
    // A window that still runs: a child that waits until it is told to end.
    const pid_t live = ::fork();
    if (live == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string own = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool stays;
    } cases[] = {
        {"vellicor-window-999999999-5-a1b2c3", false},       // no such process
        {"vellicor-window-" + own + "-1-a1b2c3", false},     // the pid was given to another process since
        {"vellicor-window-" + MarkOf(live) + "-a1b2c3", true},  // a live window's copies
        {"vellicor-window-" + OwnMark() + "-a1b2c3", true},   // this process's own
        {"vellicor-window-notamark", true},
        {"vellicor-conf-999999999-5-a1b2c3", true},         // the command line program's: not the window's
        {"smb.conf.0", true},                               // a file of that kind, but of nobody's folder
    };
    for (const auto& c : cases) {
        fs::create_directory(Path(c.name));
        WriteBytes(Path(c.name + "/smb.conf.0"), "[global]\r\n");
    }
    // A link of a leftover's name goes, but never what it points to.
    fs::create_directory(Path("elsewhere"));
    WriteBytes(Path("elsewhere/keep"), "the user's");
    fs::create_directory_symlink(Path("elsewhere"), Path("vellicor-window-999999999-6-d4e5f6"));

    SetOwnWorkFolders(folder_, "");

    for (const auto& c : cases) EXPECT_EQ(fs::exists(Path(c.name + "/smb.conf.0")), c.stays) << c.name;
    EXPECT_FALSE(fs::is_symlink(Path("vellicor-window-999999999-6-d4e5f6")));
    EXPECT_EQ(ReadBytes(Path("elsewhere/keep")), "the user's");
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
}

TEST_F(OwnWorkFolder, WorkingCopiesGoInAPrivateFolderMadeOnFirstNeedAndRemovedAtTheEnd) {
    WriteBytes(Path("smb.conf"), "[global]\n");
    WriteBytes(Path("smb.conf.0"), "a file of the user's that only looks like a working copy");
    SetOwnWorkFolders(folder_, "");
    EXPECT_TRUE(Named(folder_, OwnWorkFolderPrefix).empty()) << "made before it is needed";

    const std::string first = FreeWorkFileName(Path("smb.conf"));
    CopyUnixToDos(Path("smb.conf"), first);
    const std::string second = FreeWorkFileName(Path("smb.conf"));  // Save as, a review's other file
    const auto own = Named(folder_, std::string(OwnWorkFolderPrefix) + OwnMark() + "-");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(WorkFolder(), own.front() + "/");
    EXPECT_EQ(first, own.front() + "/smb.conf.0");  // the user's file of that name is not in the way
    EXPECT_EQ(second, own.front() + "/smb.conf.1");
    EXPECT_EQ(fs::status(own.front()).permissions() & fs::perms::all, fs::perms::owner_all);

    // Removed from under the window, it is made again for the next copy.
    fs::remove_all(own.front());
    EXPECT_EQ(fs::path(FreeWorkFileName(Path("smb.conf"))).filename(), "smb.conf.0");
    EXPECT_EQ(Named(folder_, OwnWorkFolderPrefix).size(), 1u);

    CopyUnixToDos(Path("smb.conf"), FreeWorkFileName(Path("smb.conf")));
    RemoveOwnWorkFolder();
    EXPECT_TRUE(Named(folder_, OwnWorkFolderPrefix).empty());
    EXPECT_EQ(ReadBytes(Path("smb.conf")), "[global]\n");
    EXPECT_TRUE(fs::exists(Path("smb.conf.0")));
    // The command line program's choice puts copies in the folder itself, as before.
    SetWorkFolders(folder_, "");
    EXPECT_EQ(WorkFolder(), folder_ + "/");
}

TEST_F(OwnWorkFolder, AFolderThatCannotBeWrittenOrIsFullIsTheOneTheMessageNames) {
    WriteBytes(Path("smb.conf"), std::string(1 << 20, 'x') + "\n");
    const std::string result = Unprivileged([&] {
        fs::create_directory(Path("program"));
        ::chmod(Path("program").c_str(), 0555);
        SetOwnWorkFolders(Path("program"), "");
        const std::string denied = ErrorOf([&] { CopyUnixToDos(Path("smb.conf"), FreeWorkFileName("smb.conf")); });
        return Expect("denied", denied.substr(0, denied.find(" (")),
                      "File access denied: the working copy cannot be written in the folder " + Path("program/"));
    });
    EXPECT_EQ(result, "");
    const std::string full = InChildProcess([&] {
        std::signal(SIGXFSZ, SIG_IGN);  // a file size limit makes the write fail part way, as a full disk does
        const struct rlimit limit = {64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SetOwnWorkFolders(folder_, "");
        return Expect("full", ErrorOf([&] { CopyUnixToDos(Path("smb.conf"), FreeWorkFileName("smb.conf")); }),
                      "Disk full: the working copy cannot be written in the folder " + folder_ +
                          "/ (make room there); the file was not opened");
    });
    EXPECT_EQ(full, "");
}

TEST_F(OwnWorkFolder, ASignalRemovesTheFolderWithTheWorkingCopy) {
    WriteBytes(Path("smb.conf"), "[global]\n");
    for (int signal : {SIGTERM, SIGHUP}) {
        const pid_t child = ::fork();
        if (child == 0) {
            InstallLeftoverCleanup();
            SetOwnWorkFolders(folder_, "");
            CopyUnixToDos(Path("smb.conf"), FreeWorkFileName(Path("smb.conf")));
            ::raise(signal);
            ::_exit(0);  // not reached: the signal ends the process
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal;
        EXPECT_EQ(Named(folder_, OwnWorkFolderPrefix), std::vector<std::string>()) << "signal " << signal;
    }
}

} // namespace
} // namespace vellicor
