// The administrator helper run as a program, as pkexec would run it: as root, with PKEXEC_UID naming the
// caller. The test copy of the helper may also write below a folder of the build tree.
#include <filesystem>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ProgramRunner.h"
#include "SaveRules.h"
#include "TestFiles.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

constexpr uid_t kCaller = 4242;
const std::chrono::milliseconds kLimit{20000};

struct HelperRun {
    int exitCode;
    std::string err;
    std::string out;
};

HelperRun RunHelper(const std::vector<std::string>& environment, const std::vector<std::string>& arguments,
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

const std::string kCallerEnv = "PKEXEC_UID=" + std::to_string(kCaller);

// A fresh folder inside the test helper's allowed area, and one outside it.
class HelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the helper's checks need root, as under pkexec";
        fs::create_directories(VELLICOR_HELPER_TEST_FOLDER);
        std::string pattern = std::string(VELLICOR_HELPER_TEST_FOLDER) + "/case-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        area_ = pattern;
        source_ = outside_.Path() / "working-copy";
        WriteBytes(source_, kNew);
        ASSERT_EQ(::chown(source_.c_str(), kCaller, kCaller), 0);
        // The caller's own folder: the helper opens the working copy with the caller's rights.
        ASSERT_EQ(::chown(outside_.Path().c_str(), kCaller, kCaller), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!area_.empty()) fs::remove_all(area_, ignored);
    }

    static inline const std::string kOld = "[global]\n\tworkgroup = OLD\n";
    static inline const std::string kNew = "[global]\n\tworkgroup = NEW\n[data]\n\tpath = /srv/data\n";
    fs::path area_;
    testfiles::TempFolder outside_{"vellicor-helper-outside"};
    fs::path source_;
};

TEST_F(HelperTest, ReplacesTheTargetKeepingOwnerAndMode) {
    const fs::path target = area_ / "smb.conf";
    WriteBytes(target, kOld);
    ASSERT_EQ(::chown(target.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    const HelperRun run = RunHelper({kCallerEnv}, {source_.string(), target.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(target), kNew);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(area_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"smb.conf", "smb.conf.~1~"})) << "a temporary file stayed";
}

TEST_F(HelperTest, KeepsTheNumberedBackupAsRootAndReportsIt) {
    const fs::path target = area_ / "smb.conf";
    WriteBytes(target, kOld);
    ASSERT_EQ(::chown(target.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    WriteBytes(area_ / "smb.conf.~3~", "older");

    const HelperRun run = RunHelper({kCallerEnv}, {source_.string(), target.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path backup = area_ / "smb.conf.~4~";
    EXPECT_EQ(run.out, "backup " + backup.string() + "\n");
    EXPECT_EQ(ReadBytes(backup), kOld);
    struct stat info {};
    ASSERT_EQ(::stat(backup.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(target), kNew);

    // A new file has nothing to keep, and says nothing about a backup.
    const HelperRun fresh = RunHelper({kCallerEnv}, {source_.string(), (area_ / "new.conf").string()});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    EXPECT_EQ(fresh.out, "");
}

TEST_F(HelperTest, ABackupThatCannotBeWrittenIsReportedAndTheSaveGoesOn) {
    const fs::path target = area_ / "smb.conf";
    WriteBytes(target, kOld);
    // A backup at the highest number there can be leaves no number for the next: that stops the backup.
    WriteBytes(area_ / "smb.conf.~999999999999999999~", "planted\n");
    const HelperRun run = RunHelper({kCallerEnv}, {source_.string(), target.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("no backup: ", 0), 0u) << run.out;
    EXPECT_EQ(ReadBytes(target), kNew);
}

// The helper's second job runs the smbcontrol fixed at build time with its fixed arguments, whatever the
// environment says and whatever else it is given.
TEST_F(HelperTest, ReloadRunsOnlyTheFixedSmbcontrol) {
    const fs::path fake = outside_.Path() / "bin";
    fs::create_directories(fake);
    const fs::path marker = outside_.Path() / "fake-ran";
    WriteBytes(fake / "smbcontrol", "#!/bin/sh\ntouch " + marker.string() + "\n");
    fs::permissions(fake / "smbcontrol", fs::perms::owner_all);

    const HelperRun run = RunHelper({kCallerEnv, "PATH=" + fake.string()}, {"--reload"});
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.err;
    if (run.exitCode == 1) {
        EXPECT_NE(run.err.find("/usr/bin/smbcontrol smbd reload-config failed"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_FALSE(fs::exists(marker)) << "ran a smbcontrol found on PATH";
}

TEST_F(HelperTest, ReloadTakesNoArgumentAndNeedsRoot) {
    EXPECT_EQ(RunHelper({kCallerEnv}, {"--reload", "/etc/samba/other.conf"}).exitCode, 2);
    EXPECT_EQ(RunHelper({kCallerEnv}, {"--reload", "-s"}).exitCode, 2);
    const HelperRun user =
        RunHelper({kCallerEnv}, {"--reload"}, {"/usr/bin/setpriv", "--reuid=4242", "--regid=4242", "--clear-groups"});
    EXPECT_EQ(user.exitCode, 1) << user.err;
    EXPECT_NE(user.err.find("must run as root"), std::string::npos) << user.err;
}

TEST_F(HelperTest, WritesThroughALinkOntoItsTargetAndCreatesAnAbsentFile) {
    const fs::path real = area_ / "real.conf";
    WriteBytes(real, kOld);
    fs::create_symlink("real.conf", area_ / "smb.conf");
    ASSERT_EQ(RunHelper({kCallerEnv}, {source_.string(), (area_ / "smb.conf").string()}).exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(area_ / "smb.conf"));
    EXPECT_EQ(ReadBytes(real), kNew);

    const fs::path absent = area_ / "new.conf";
    ASSERT_EQ(RunHelper({kCallerEnv}, {source_.string(), absent.string()}).exitCode, 0);
    EXPECT_EQ(ReadBytes(absent), kNew);
}

// Each refusal exits 1 with one line and leaves every file as it was.
struct Refusal {
    const char* name;
    std::string (*arrange)(const fs::path& area, const fs::path& outside, fs::path& source); // returns the target
    std::vector<std::string> environment;
    const char* says;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

std::string PlainTarget(const fs::path& area) {
    WriteBytes(area / "smb.conf", "[global]\n\tworkgroup = OLD\n");
    return (area / "smb.conf").string();
}

const Refusal kRefusals[] = {
    {"SourceOfAnotherUser",
     [](const fs::path& area, const fs::path&, fs::path& source) {
         EXPECT_EQ(::chown(source.c_str(), kCaller + 1, kCaller), 0);
         return PlainTarget(area);
     },
     {kCallerEnv}, "does not belong to the calling user"},
    {"SourceIsALink",
     [](const fs::path& area, const fs::path& outside, fs::path& source) {
         const fs::path link = outside / "link-to-copy";
         fs::create_symlink(source, link);
         EXPECT_EQ(::lchown(link.c_str(), kCaller, kCaller), 0);
         source = link;
         return PlainTarget(area);
     },
     {kCallerEnv}, "is a symbolic link"},
    {"SourceIsAFifo",
     [](const fs::path& area, const fs::path& outside, fs::path& source) {
         source = outside / "pipe";
         EXPECT_EQ(::mkfifo(source.c_str(), 0600), 0);
         EXPECT_EQ(::chown(source.c_str(), kCaller, kCaller), 0);
         return PlainTarget(area);
     },
     {kCallerEnv}, "named pipe"},
    {"TargetIsAFifo",
     [](const fs::path& area, const fs::path&, fs::path&) {
         EXPECT_EQ(::mkfifo((area / "smb.conf").c_str(), 0644), 0);
         return (area / "smb.conf").string();
     },
     {kCallerEnv}, "named pipe"},
    {"TargetLinksToAFolder",
     [](const fs::path& area, const fs::path&, fs::path&) {
         fs::create_directory(area / "sub");
         fs::create_directory_symlink("sub", area / "smb.conf");
         return (area / "smb.conf").string();
     },
     {kCallerEnv}, "is a folder"},
    {"TargetOutsideTheSambaFolder",
     [](const fs::path&, const fs::path& outside, fs::path&) { return PlainTarget(outside); },
     {kCallerEnv}, "not in the folder of the Samba configuration"},
    {"TargetLinksOutOfTheSambaFolder",
     [](const fs::path& area, const fs::path& outside, fs::path&) {
         PlainTarget(outside);
         fs::create_symlink(outside / "smb.conf", area / "smb.conf");
         return (area / "smb.conf").string();
     },
     {kCallerEnv}, "not in the folder of the Samba configuration"},
    {"TargetInAFolderLinkedOut",
     [](const fs::path& area, const fs::path& outside, fs::path&) {
         PlainTarget(outside);
         fs::create_directory_symlink(outside, area / "escape");
         return (area / "escape" / "smb.conf").string();
     },
     {kCallerEnv}, "not in the folder of the Samba configuration"},
    {"TargetDotDotOut",
     [](const fs::path& area, const fs::path&, fs::path&) {
         return (area / ".." / ".." / "smb.conf").string();
     },
     {kCallerEnv}, "not in the folder of the Samba configuration"},
    {"NoCallerUid",
     [](const fs::path& area, const fs::path&, fs::path&) { return PlainTarget(area); }, {}, "PKEXEC_UID"},
    {"CallerUidNotANumber",
     [](const fs::path& area, const fs::path&, fs::path&) { return PlainTarget(area); }, {"PKEXEC_UID=42x"},
     "PKEXEC_UID"},
};

class HelperRefusal : public HelperTest, public ::testing::WithParamInterface<Refusal> {};

std::string Snapshot(const fs::path& folder) {
    std::string listing;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        listing += entry.path().string() + "\n";
        if (entry.is_regular_file() && !entry.is_symlink()) listing += ReadBytes(entry.path());
    }
    return listing;
}

TEST_P(HelperRefusal, RefusesAndWritesNothing) {
    const Refusal& refusal = GetParam();
    const std::string target = refusal.arrange(area_, outside_.Path(), source_);
    const std::string before = Snapshot(area_) + Snapshot(outside_.Path());
    const HelperRun run = RunHelper(refusal.environment, {source_.string(), target});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(refusal.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(Snapshot(area_) + Snapshot(outside_.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelperRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelperTest, RefusesToRunWithoutRootRights) {
    const fs::path target = PlainTarget(area_);
    const HelperRun run =
        RunHelper({kCallerEnv}, {source_.string(), target.string()}, {"/usr/bin/setpriv", "--reuid=4242", "--regid=4242", "--clear-groups"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("must run as root"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(target), kOld);
}

TEST_F(HelperTest, TheInstalledHelperKnowsNoTestFolder) {
    const std::string target = PlainTarget(area_);
    const RunResult run = RunProgram({"/usr/bin/env", kCallerEnv, VELLICOR_INSTALLED_HELPER, source_.string(), target}, kLimit);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("not in the folder of the Samba configuration"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(target), kOld);
}

TEST_F(HelperTest, UsageErrorsExitWithTwo) {
    const std::string target = PlainTarget(area_);
    EXPECT_EQ(RunHelper({kCallerEnv}, {source_.string()}).exitCode, 2);
    EXPECT_EQ(RunHelper({kCallerEnv}, {source_.string(), target, target}).exitCode, 2);
    EXPECT_EQ(RunHelper({kCallerEnv}, {"working-copy", target}).exitCode, 2);
    EXPECT_EQ(ReadBytes(target), kOld);
}

TEST(HelperRules, TargetMustLieBelowAFolderNotBesideIt) {
    const std::vector<std::string> folders{"/etc/samba"};
    struct Case {
        const char* path;
        bool inside;
    };
    for (const Case& c : std::initializer_list<Case>{{"/etc/samba/smb.conf", true},
                                                     {"/etc/samba/sub/shares.conf", true},
                                                     {"/etc/samba", false},
                                                     {"/etc/samba/", false},
                                                     {"/etc/sambaother/smb.conf", false},
                                                     {"/etc/smb.conf", false}})
        EXPECT_EQ(helper::LiesInside(c.path, folders), c.inside) << c.path;
}

TEST(HelperRules, CallerUidIsDigitsOnly) {
    uid_t uid = 0;
    EXPECT_TRUE(helper::ParseCallerUid("1000", uid));
    EXPECT_EQ(uid, 1000u);
    for (const char* bad : {"", "-1", "1000 ", " 1000", "0x10", "99999999999", "4294967295"})
        EXPECT_FALSE(helper::ParseCallerUid(bad, uid)) << '"' << bad << '"';
    EXPECT_FALSE(helper::ParseCallerUid(nullptr, uid));
}

TEST(HelperRules, ConfigFileIsReadFromTheBuildInformation) {
    const std::string buildInfo = "Build environment:\n   Paths:\n      SBINDIR: /usr/sbin\n"
                                  "      CONFIGFILE: /etc/samba/smb.conf\n      LOCKDIR: /var/run/samba\n";
    EXPECT_EQ(helper::ConfigFileFromBuildInfo(buildInfo), "/etc/samba/smb.conf");
    EXPECT_EQ(helper::ConfigFileFromBuildInfo("Paths:\n   LOCKDIR: /run\n"), "");
}

} // namespace
} // namespace vellicor
