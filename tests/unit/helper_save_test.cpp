// The administrator helper run as a program, as pkexec would run it: as root, with PKEXEC_UID naming the
// caller. The test copy of the helper may also write below a folder of the build tree.
#include <filesystem>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ProgramRunner.h"
#include "SaveRules.h"
#include "LockHolderChild.h"
#include "TestFiles.h"
#include "helper_Run.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

using helpertest::HelperRun;
using helpertest::kCaller;
using helpertest::kCallerEnv;
using helpertest::kLimit;
using helpertest::RunHelper;

// A fresh folder inside the test helper's allowed area, and one outside it.
class HelperTest : public ::testing::Test {
protected:
    // A skip or a failed assertion returns from here at once, so area_ stays empty until the
    // folder exists; TearDown relies on that.
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the helper's checks need root, as under pkexec";
        fs::create_directories(VELLICOR_HELPER_TEST_FOLDER);
        // mkdtemp writes the chosen name over the six X's in place, so it needs a string it may
        // change, and area_ is taken from that string afterwards.
        std::string pattern = std::string(VELLICOR_HELPER_TEST_FOLDER) + "/case-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        area_ = pattern;
        source_ = outside_.Path() / "working-copy";
        WriteBytes(source_, kNew);
        // The copy was just written by root. The helper compares its owner with PKEXEC_UID, so
        // without this every save in the suite would be refused as not belonging to the calling
        // user.
        ASSERT_EQ(::chown(source_.c_str(), kCaller, kCaller), 0);
        // The caller's own folder: the helper opens the working copy with the caller's rights.
        ASSERT_EQ(::chown(outside_.Path().c_str(), kCaller, kCaller), 0);
    }
    // Runs after a skipped or failed SetUp as well, when there may be no folder to remove. Errors
    // go into a code, since an exception here would hide the result of the test itself.
    void TearDown() override {
        std::error_code ignored;
        if (!area_.empty()) fs::remove_all(area_, ignored);
    }

    // The two contents differ, so comparing the target with one of them tells whether a save took
    // place.
    static inline const std::string kOld = "[global]\n\tworkgroup = OLD\n";
    static inline const std::string kNew = "[global]\n\tworkgroup = NEW\n[data]\n\tpath = /srv/data\n";
    fs::path area_;
    testfiles::TempFolder outside_{"vellicor-helper-outside"};
    // The helper's first path argument. A refusal case may point it at a link or a pipe before the
    // helper runs.
    fs::path source_;
};

// A subfolder "sub" of folder with this owner and mode.
fs::path Subfolder(const fs::path& folder, uid_t owner, mode_t mode) {
    // The name is fixed, but the result can be passed in again as folder: two nested calls give
    // sub/sub with separate rights on the two levels.
    const fs::path sub = folder / "sub";
    fs::create_directory(sub);
    EXPECT_EQ(::chown(sub.c_str(), owner, owner), 0);
    // The mode is set apart from the creation because mkdir subtracts the umask: 0777 under umask
    // 022 would come out as 0755, and a case about a writable folder would then test a proper one.
    EXPECT_EQ(::chmod(sub.c_str(), mode), 0);
    return sub;
}

// Writes the same bytes as HelperTest::kOld, so tests may compare the result with that. It is a
// free function because the lambdas of kRefusals call it and cannot reach the fixture's protected
// members.
std::string PlainTarget(const fs::path& area) {
    WriteBytes(area / "smb.conf", "[global]\n\tworkgroup = OLD\n");
    return (area / "smb.conf").string();
}

TEST_F(HelperTest, ReplacesTheTargetKeepingOwnerAndMode) {
    const fs::path target = area_ / "smb.conf";
    WriteBytes(target, kOld);
    // Two numbers that differ from each other, from root and from the caller: a file left with the
    // helper's own ids, the caller's ids or the two swapped would show.
    ASSERT_EQ(::chown(target.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    const HelperRun run = RunHelper({kCallerEnv}, {source_.string(), target.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(target), kNew);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
    // The mask drops the file type and keeps the set-id and sticky bits, so an extra bit gained on
    // the way fails too.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(area_)) names.push_back(entry.path().filename().string());
    // A folder is listed in no particular order, and the comparison below is for an exact list:
    // the file and its first backup, nothing else.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"smb.conf", "smb.conf.~1~"})) << "a temporary file stayed";
}

TEST_F(HelperTest, KeepsTheNumberedBackupAsRootAndReportsIt) {
    const fs::path target = area_ / "smb.conf";
    WriteBytes(target, kOld);
    ASSERT_EQ(::chown(target.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    // The next number is one above the highest in use, not the first free one: with 3 taken the
    // new backup is 4, although 1 and 2 are free.
    WriteBytes(area_ / "smb.conf.~3~", "older");

    const HelperRun run = RunHelper({kCallerEnv}, {source_.string(), target.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path backup = area_ / "smb.conf.~4~";
    // The whole of standard output is compared, so the report is this single line and nothing may
    // be printed around it.
    EXPECT_EQ(run.out, "backup " + backup.string() + "\n");
    EXPECT_EQ(ReadBytes(backup), kOld);
    struct stat info {};
    ASSERT_EQ(::stat(backup.c_str(), &info), 0);
    // The backup holds what the file held, so it must be no easier to read: a 0600 file of root
    // gets a 0600 backup of root.
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(target), kNew);

    // A new file has nothing to keep, and says nothing about a backup.
    const HelperRun fresh = RunHelper({kCallerEnv}, {source_.string(), (area_ / "new.conf").string()});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    EXPECT_EQ(fresh.out, "");
}

// The file is never replaced without a backup of what it held: a backup that cannot be written stops
// the save, with the reason, before the file is touched.
TEST_F(HelperTest, ABackupThatCannotBeWrittenStopsTheSave) {
    const fs::path target = area_ / "smb.conf";
    WriteBytes(target, kOld);
    // A backup at the highest number there can be leaves no number for the next: that stops the backup.
    WriteBytes(area_ / "smb.conf.~999999999999999999~", "planted\n");
    const HelperRun run = RunHelper({kCallerEnv}, {source_.string(), target.string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cannot keep a backup of " + target.string()), std::string::npos) << run.err;
    // The message has to be one line, ended by its newline; counting newlines catches a second
    // message or a missing end.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(target), kOld);
}

TEST_F(HelperTest, WritesBelowASubfolderOnlyRootMayWrite) {
    const fs::path sub = area_ / "shares.d";
    fs::create_directory(sub);
    // A umask of 002 would leave the new folder at 0775, which the helper refuses as writable by
    // the group, so the mode is set outright.
    ASSERT_EQ(::chmod(sub.c_str(), 0755), 0);
    WriteBytes(sub / "data.conf", kOld);
    const HelperRun run = RunHelper({kCallerEnv}, {source_.string(), (sub / "data.conf").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(sub / "data.conf"), kNew);
    EXPECT_EQ(ReadBytes(sub / "data.conf.~1~"), kOld);
}

// What the caller's shell set before pkexec must not reach the files root writes: a umask would widen
// or narrow a new file's mode, a file size limit would cut the backup or the file short.
TEST_F(HelperTest, ANewFileIs0644WhateverTheCallersUmask) {
    // A mode given to open loses the umask's bits: 0644 under 077 would become 0600, and 0666
    // under 000 would stay 0666. Under 022 both give 0644, so that value alone could not tell a
    // helper that depends on the umask from one that does not.
    for (const char* umask : {"000", "077", "022"}) {
        SCOPED_TRACE(umask);
        const fs::path target = area_ / (std::string("new-") + umask + ".conf");
        // In sh -c the word after the script becomes $0 and the rest becomes "$@", here the whole
        // env and helper command. exec puts it in the shell's place, so the umask is inherited and
        // the exit status is the helper's own.
        const std::string set = std::string("umask ") + umask + " && exec \"$@\"";
        const HelperRun run = RunHelper({kCallerEnv}, {source_.string(), target.string()}, {"/bin/sh", "-c", set, "sh"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644u);
        EXPECT_EQ(info.st_uid, 0u);
    }
}

TEST_F(HelperTest, AReplacedFileAndItsBackupKeepItsModeWhateverTheUmask) {
    const fs::path target = area_ / "smb.conf";
    WriteBytes(target, kOld);
    // Narrower than what a plain creation gives under umask 000, so a file or backup made with
    // default rights and not corrected afterwards would be seen.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const HelperRun run =
        RunHelper({kCallerEnv}, {source_.string(), target.string()}, {"/bin/sh", "-c", "umask 000 && exec \"$@\"", "sh"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const fs::path& file : {target, fs::path(target.string() + ".~1~")}) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 07777, 0640u) << file;
    }
}

// Both well over the limit the caller sets (one block of 512 bytes).
const std::string kLargeOld = "[global]\n\tworkgroup = OLD\n" + std::string(200000, 'o') + "\n";
// Longer than the old content and filled with another letter, so a cut file, or old bytes left in
// the new one, cannot compare equal.
const std::string kLargeNew = "[global]\n\tworkgroup = NEW\n" + std::string(300000, 'n') + "\n";

TEST_F(HelperTest, TheCallersFileSizeLimitCutsNeitherTheFileNorItsBackup) {
    WriteBytes(source_, kLargeNew);
    const fs::path target = area_ / "smb.conf";
    WriteBytes(target, kLargeOld);
    // -S lowers the soft limit alone. A process may raise that again up to its hard limit without
    // special rights, so here the save has to succeed, unlike under the hard limit of the next
    // test.
    const HelperRun run =
        RunHelper({kCallerEnv}, {source_.string(), target.string()}, {"/bin/sh", "-c", "ulimit -S -f 1 && exec \"$@\"", "sh"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(target), kLargeNew);
    EXPECT_EQ(ReadBytes(target.string() + ".~1~"), kLargeOld);
}

// A hard limit too: root raises it where it has the right to; where it has not (a container may withhold
// it), the helper says why the backup failed and leaves the file, with no torn backup beside it.
TEST_F(HelperTest, AHardFileSizeLimitTheHelperCannotRaiseLeavesTheFileWhole) {
    // Only the backup is over the limit: a helper that went on past a failed backup would write the file.
    const fs::path target = area_ / "smb.conf";
    // The source stays kNew, 51 bytes and so within one block of 512, while the backup of this
    // target needs over 200000.
    WriteBytes(target, kLargeOld);
    const HelperRun run =
        RunHelper({kCallerEnv}, {source_.string(), target.string()}, {"/bin/sh", "-c", "ulimit -f 1 && exec \"$@\"", "sh"});
    // Writing past the limit raises SIGXFSZ, which by default ends the process. A helper killed
    // that way could not report anything, so a status other than 0 or 1 fails here before the
    // files are looked at.
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << "ended by a signal? " << run.exitCode << " " << run.err;
    // The limit could be raised: then both files must be complete, as if there had been no limit.
    if (run.exitCode == 0) {
        EXPECT_EQ(ReadBytes(target), kNew);
        EXPECT_EQ(ReadBytes(target.string() + ".~1~"), kLargeOld);
        return;
    }
    EXPECT_NE(run.err.find("backup"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(target), kLargeOld);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(area_)) names.push_back(entry.path().filename().string());
    // No sorting is needed, since a single name is expected.
    EXPECT_EQ(names, std::vector<std::string>{"smb.conf"}) << "a torn backup or temporary file stayed";
}

// What the caller last saw of the target, given as a third argument, is compared under the helper's lock:
// a file that is not that is left alone, with the exit status the caller reads as "changed on disk".
struct Expectation {
    // Also the last part of the test's name, which GoogleTest allows to hold letters and digits
    // only.
    const char* name;
    const char* onDisk;   // nullptr: no file
    const char* expected; // nullptr: --absent
    // 0 when the target is written, 3 when it is not what the caller saw.
    int exitCode;
};

// GoogleTest finds this by the type's namespace and uses it to show the parameter; otherwise it
// would print the bytes of the struct, pointers included.
void PrintTo(const Expectation& expectation, std::ostream* out) { *out << expectation.name; }

// In ALongerFile the expected bytes are the beginning of what is on disk, so a comparison that
// stopped at the expected length would let it pass. AnEmptyFileSeen keeps an empty file apart from
// no file: the first is passed as a path to an empty file, the second as --absent.
const Expectation kExpectations[] = {
    {"TheBytesSeen", "[global]\n\tworkgroup = OLD\n", "[global]\n\tworkgroup = OLD\n", 0},
    {"OtherBytes", "[global]\n\tworkgroup = OLD\n", "[global]\n\tworkgroup = SEEN\n", 3},
    {"ALongerFile", "[global]\n\tworkgroup = OLD\n# added\n", "[global]\n\tworkgroup = OLD\n", 3},
    {"BytesSeenButTheFileIsGone", nullptr, "[global]\n\tworkgroup = OLD\n", 3},
    {"NoFileSeenAndNoneThere", nullptr, nullptr, 0},
    {"NoFileSeenButOneIsThere", "[global]\n\tworkgroup = OLD\n", nullptr, 3},
    {"AnEmptyFileSeen", "", "", 0},
};

// Joins the parameter to HelperTest, so these cases get the same folders and working copy as the
// plain tests.
class HelperExpectation : public HelperTest, public ::testing::WithParamInterface<Expectation> {};

TEST_P(HelperExpectation, WritesOnlyOverWhatTheCallerSaw) {
    const Expectation& c = GetParam();
    const fs::path target = area_ / "smb.conf";
    if (c.onDisk) WriteBytes(target, c.onDisk);
    // The third argument is either this word or the absolute path of a file with the bytes seen.
    std::string third = "--absent";
    if (c.expected) {
        third = (outside_.Path() / "expected").string();
        WriteBytes(third, c.expected);
        // Without this the file would be root's and the run would end with 1 for its owner, before
        // the comparison this test is about.
        ASSERT_EQ(::chown(third.c_str(), kCaller, kCaller), 0);
    }
    const HelperRun run = RunHelper({kCallerEnv}, {source_.string(), target.string(), third});
    ASSERT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode == 0) {
        EXPECT_EQ(ReadBytes(target), kNew);
        return;
    }
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(target.string()), std::string::npos) << run.err;
    // When the file was gone, the refusal must not bring it back: the name has to stay absent, not
    // turn up with the new or the expected bytes.
    EXPECT_EQ(fs::exists(target), c.onDisk != nullptr);
    if (c.onDisk) { EXPECT_EQ(ReadBytes(target), c.onDisk); }
    // The comparison comes before the backup, so a save that is turned down leaves no numbered
    // copy behind.
    EXPECT_FALSE(fs::exists(target.string() + ".~1~")) << "a backup of a file not written";
}

INSTANTIATE_TEST_SUITE_P(Cases, HelperExpectation, ::testing::ValuesIn(kExpectations),
                         [](const auto& info) { return std::string(info.param.name); });

// The target holds exactly the expected bytes, so the owner of the expected file is the one reason
// left to refuse. The status is 1 and not 3: the caller is told of a refusal, not of a change on
// disk.
TEST_F(HelperTest, TheBytesExpectedAreReadWithTheSameCareAsTheWorkingCopy) {
    const fs::path target = PlainTarget(area_);
    const fs::path expected = outside_.Path() / "expected";
    WriteBytes(expected, kOld);  // root's, not the caller's
    const HelperRun run = RunHelper({kCallerEnv}, {source_.string(), target.string(), expected.string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("does not belong to the calling user"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(target), kOld);
}

// The helper takes the target's lock and looks at the file under it: another program's change made while
// it held the lock is seen, and not overwritten.
TEST_F(HelperTest, WaitsForTheLockAndLooksAtTheFileUnderIt) {
    const fs::path target = PlainTarget(area_);
    const fs::path expected = outside_.Path() / "expected";
    // The same bytes as the target holds now. A helper that compared before it had the lock would
    // find them equal and go on to overwrite the change made below.
    WriteBytes(expected, kOld);
    ASSERT_EQ(::chown(expected.c_str(), kCaller, kCaller), 0);
    test::LockHolderChild holder(target.string());
    // The lock must be held before the helper starts, or the helper would save at once and the
    // rest would test nothing.
    ASSERT_TRUE(holder.Held()) << holder.Said();

    const auto start = std::chrono::steady_clock::now();
    HelperRun run{};
    // RunHelper returns when the helper has ended, and the helper cannot end while the lock is
    // held, so it runs beside this thread. The result is written by reference and may be read only
    // after join.
    std::thread helper([&] { run = RunHelper({kCallerEnv}, {source_.string(), target.string(), expected.string()}); });
    // The pause gives the helper time to start and reach the lock. Then the order matters: the
    // change is written first and the lock released second, since the other way round the helper
    // could look at the file before the change.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string other = kOld + "# written by the lock's holder\n";
    WriteBytes(target, other);
    holder.Release();
    helper.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(ReadBytes(target), other);
}

// The holder keeps the lock for the whole run, so the helper can end only by giving up.
TEST_F(HelperTest, WaitsForTheLockNoLongerThanItIsTold) {
    const fs::path target = PlainTarget(area_);
    test::LockHolderChild holder(target.string());
    ASSERT_TRUE(holder.Held()) << holder.Said();
    const auto start = std::chrono::steady_clock::now();
    const HelperRun run = RunHelper({kCallerEnv}, {"--wait", "1", source_.string(), target.string()});
    const auto waited = std::chrono::steady_clock::now() - start;
    // 1 and not 3: nothing is known to have changed, the file was merely busy, and the caller may
    // try again.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("being saved by another program"), std::string::npos) << run.err;
    EXPECT_GE(waited, std::chrono::seconds(1));
    // The gap between one second and eight leaves room for starting the programs on a slow
    // machine.
    EXPECT_LT(waited, std::chrono::seconds(8)) << "waited as long as it would untold";
    EXPECT_EQ(ReadBytes(target), kOld);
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
    // Both results are right, depending on whether the machine has Samba's tools and a running
    // smbd. What matters is that a failure is told in one line with the full path of the program.
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.err;
    if (run.exitCode == 1) {
        EXPECT_NE(run.err.find("/usr/bin/smbcontrol smbd reload-config failed"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_FALSE(fs::exists(marker)) << "ran a smbcontrol found on PATH";
}

TEST_F(HelperTest, ReloadTakesNoArgumentAndNeedsRoot) {
    // An extra argument is a usage error and not ignored, so a caller cannot believe it chose
    // another file or passed an option on to smbcontrol.
    EXPECT_EQ(RunHelper({kCallerEnv}, {"--reload", "/etc/samba/other.conf"}).exitCode, 2);
    EXPECT_EQ(RunHelper({kCallerEnv}, {"--reload", "-s"}).exitCode, 2);
    // setpriv gives up root's ids and supplementary groups before env and the helper start. The
    // command line is valid this time, so the status is 1 for missing rights and not 2 for usage.
    const HelperRun user =
        RunHelper({kCallerEnv}, {"--reload"}, {"/usr/bin/setpriv", "--reuid=4242", "--regid=4242", "--clear-groups"});
    EXPECT_EQ(user.exitCode, 1) << user.err;
    EXPECT_NE(user.err.find("must run as root"), std::string::npos) << user.err;
}

TEST_F(HelperTest, WritesThroughALinkOntoItsTargetAndCreatesAnAbsentFile) {
    const fs::path real = area_ / "real.conf";
    WriteBytes(real, kOld);
    // The link is relative, so it has to be resolved from the folder it stands in, not from the
    // helper's working folder.
    fs::create_symlink("real.conf", area_ / "smb.conf");
    ASSERT_EQ(RunHelper({kCallerEnv}, {source_.string(), (area_ / "smb.conf").string()}).exitCode, 0);
    // Renaming the new file onto the link's own name would replace the link with a regular file
    // and leave real.conf with the old bytes; the two checks together rule that out.
    EXPECT_TRUE(fs::is_symlink(area_ / "smb.conf"));
    EXPECT_EQ(ReadBytes(real), kNew);

    const fs::path absent = area_ / "new.conf";
    ASSERT_EQ(RunHelper({kCallerEnv}, {source_.string(), absent.string()}).exitCode, 0);
    EXPECT_EQ(ReadBytes(absent), kNew);
}

// Each refusal exits 1 with one line and leaves every file as it was.
struct Refusal {
    const char* name;
    // A plain function pointer, so the lambdas below capture nothing and work on what they are
    // given. It runs as root after SetUp; source is a reference because some cases put another
    // path in its place.
    std::string (*arrange)(const fs::path& area, const fs::path& outside, fs::path& source); // returns the target
    // RunHelper removes PKEXEC_UID first, so an empty list means that the helper sees no caller at
    // all.
    std::vector<std::string> environment;
    // Part of the message on standard error. It ties the refusal to its reason, since another
    // check that happened to refuse would also exit with 1.
    const char* says;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// A case sets up what its name says and leaves the rest in order, so that the expected message is
// the one that comes. Where several owners are involved, those not under test are set right first.
const Refusal kRefusals[] = {
    {"SourceOfAnotherUser",
     [](const fs::path& area, const fs::path&, fs::path& source) {
         // The group still is the caller's, so a matching group does not make up for another
         // owner.
         EXPECT_EQ(::chown(source.c_str(), kCaller + 1, kCaller), 0);
         return PlainTarget(area);
     },
     {kCallerEnv}, "does not belong to the calling user"},
    {"SourceIsALink",
     [](const fs::path& area, const fs::path& outside, fs::path& source) {
         const fs::path link = outside / "link-to-copy";
         fs::create_symlink(source, link);
         // The link itself is given to the caller, and it leads to the proper working copy. That
         // leaves being a link as the reason, not the owner.
         EXPECT_EQ(::lchown(link.c_str(), kCaller, kCaller), 0);
         source = link;
         return PlainTarget(area);
     },
     {kCallerEnv}, "is a symbolic link"},
    {"SourceIsAFifo",
     [](const fs::path& area, const fs::path& outside, fs::path& source) {
         source = outside / "pipe";
         // Opening a pipe to read normally waits for a writer, and none comes here. A helper that
         // opened it that way would hang until kLimit instead of refusing.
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
         // The link leads to a place inside the area, so where it points is allowed and what it
         // points at is not.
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
         // A real file stands at the far end, so the snapshot of the outside folder would show it
         // if the helper had written through the link.
         PlainTarget(outside);
         fs::create_symlink(outside / "smb.conf", area / "smb.conf");
         return (area / "smb.conf").string();
     },
     {kCallerEnv}, "not in the folder of the Samba configuration"},
    {"TargetInAFolderLinkedOut",
     [](const fs::path& area, const fs::path& outside, fs::path&) {
         PlainTarget(outside);
         fs::create_directory_symlink(outside, area / "escape");
         // As text this path lies below the area. It leaves it only when the folder "escape" is
         // resolved, so comparing the beginning of the path is not enough.
         return (area / "escape" / "smb.conf").string();
     },
     {kCallerEnv}, "not in the folder of the Samba configuration"},
    {"TargetDotDotOut",
     [](const fs::path& area, const fs::path&, fs::path&) {
         // The area is one level below the allowed folder: a single ".." would still end in that
         // folder, and the second one leaves it.
         return (area / ".." / ".." / "smb.conf").string();
     },
     {kCallerEnv}, "not in the folder of the Samba configuration"},
    {"SubfolderWritableByOthers",
     [](const fs::path& area, const fs::path&, fs::path&) { return PlainTarget(Subfolder(area, 0, 0777)); },
     {kCallerEnv}, "may be written by others than root"},
    {"SubfolderWritableByItsGroup",
     [](const fs::path& area, const fs::path&, fs::path&) { return PlainTarget(Subfolder(area, 0, 0775)); },
     {kCallerEnv}, "may be written by others than root"},
    {"SubfolderOfAnotherUser",
     [](const fs::path& area, const fs::path&, fs::path&) { return PlainTarget(Subfolder(area, kCaller, 0755)); },
     {kCallerEnv}, "does not belong to root"},
    {"FolderOnTheWayWritableByOthers",
     [](const fs::path& area, const fs::path&, fs::path&) {
         // The target's own folder, sub/sub with 0755, would pass. The one above it has 0757, and
         // whoever may write there can rename the lower folder and put another in its place, so
         // the check has to cover the whole way down.
         return PlainTarget(Subfolder(Subfolder(area, 0, 0757), 0, 0755));
     },
     {kCallerEnv}, "may be written by others than root"},
    {"LinkOfAnotherUser",
     [](const fs::path& area, const fs::path&, fs::path&) {
         WriteBytes(area / "real.conf", "[global]\n");
         fs::create_symlink("real.conf", area / "smb.conf");
         // real.conf and its folder are root's, and the same link owned by root is followed in the
         // test above; here the link's owner makes the difference.
         EXPECT_EQ(::lchown((area / "smb.conf").c_str(), kCaller, kCaller), 0);
         return (area / "smb.conf").string();
     },
     {kCallerEnv}, "symbolic link that does not belong to root"},
    {"LinkIntoAFolderWritableByOthers",
     [](const fs::path& area, const fs::path&, fs::path&) {
         // The link stands in the area, which is in order, but the write would land in the 0777
         // subfolder. The folder rules therefore apply to the place the link leads to.
         PlainTarget(Subfolder(area, 0, 0777));
         fs::create_symlink("sub/smb.conf", area / "link.conf");
         return (area / "link.conf").string();
     },
     {kCallerEnv}, "may be written by others than root"},
    {"NoCallerUid",
     [](const fs::path& area, const fs::path&, fs::path&) { return PlainTarget(area); }, {}, "PKEXEC_UID"},
    {"CallerUidNotANumber",
     [](const fs::path& area, const fs::path&, fs::path&) { return PlainTarget(area); }, {"PKEXEC_UID=42x"},
     "PKEXEC_UID"},
};

class HelperRefusal : public HelperTest, public ::testing::WithParamInterface<Refusal> {};

// Lists the paths below folder, with the bytes of regular files; owners and modes are not in it. A
// new, removed or changed file makes two snapshots differ.
std::string Snapshot(const fs::path& folder) {
    std::string listing;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        listing += entry.path().string() + "\n";
        // is_regular_file follows links, hence the second test. Pipes are listed but not opened,
        // since reading one would block. The iterator does not enter linked folders, so "escape"
        // appears as a name alone.
        if (entry.is_regular_file() && !entry.is_symlink()) listing += ReadBytes(entry.path());
    }
    return listing;
}

TEST_P(HelperRefusal, RefusesAndWritesNothing) {
    const Refusal& refusal = GetParam();
    // This comes before the first snapshot, so what the case sets up counts as the state to keep.
    // It may also change source_, which is read afterwards.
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

// Here the command is a complete save with good files, so the missing rights are the one thing
// that can stop it.
TEST_F(HelperTest, RefusesToRunWithoutRootRights) {
    const fs::path target = PlainTarget(area_);
    const HelperRun run =
        RunHelper({kCallerEnv}, {source_.string(), target.string()}, {"/usr/bin/setpriv", "--reuid=4242", "--regid=4242", "--clear-groups"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("must run as root"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(target), kOld);
}

TEST_F(HelperTest, TheInstalledHelperKnowsNoTestFolder) {
    // TempFolder makes its folder inside this one, which may not exist yet when the test runs
    // alone.
    fs::create_directories(VELLICOR_HELPER_SHARED_FOLDER);
    const testfiles::TempFolder shared("installed", VELLICOR_HELPER_SHARED_FOLDER);
    // One target in each of the two areas the test build accepts. The installed helper must refuse
    // both, or the build for tests and the one for use would share their exceptions.
    for (const std::string& target : {PlainTarget(area_), PlainTarget(shared.Path())}) {
        // RunHelper always starts the test build, so the installed one is started directly, with
        // the caller set the same way.
        const RunResult run = RunProgram({"/usr/bin/env", kCallerEnv, VELLICOR_INSTALLED_HELPER, source_.string(), target}, kLimit);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("not in the folder of the Samba configuration"), std::string::npos) << run.err;
        EXPECT_EQ(ReadBytes(target), kOld);
    }
}

// Status 2 is for a command line that makes no sense, 1 for a proper request that is refused or
// fails. The paths must be absolute, an option is taken only at the front, and a third path
// argument is the most there can be.
TEST_F(HelperTest, UsageErrorsExitWithTwo) {
    const std::string target = PlainTarget(area_);
    EXPECT_EQ(RunHelper({kCallerEnv}, {source_.string()}).exitCode, 2);
    EXPECT_EQ(RunHelper({kCallerEnv}, {source_.string(), target, target, target}).exitCode, 2);
    EXPECT_EQ(RunHelper({kCallerEnv}, {source_.string(), target, "expected-bytes"}).exitCode, 2);
    EXPECT_EQ(RunHelper({kCallerEnv}, {source_.string(), target, "--present"}).exitCode, 2);
    // The last value has ten digits; 999999999 is the longest wait that is accepted.
    for (const char* wait : {"", "x", "-1", "1.5", "1000000000"})
        EXPECT_EQ(RunHelper({kCallerEnv}, {"--wait", wait, source_.string(), target}).exitCode, 2) << wait;
    EXPECT_EQ(RunHelper({kCallerEnv}, {"--wait"}).exitCode, 2);
    EXPECT_EQ(RunHelper({kCallerEnv}, {source_.string(), target, "--wait", "5"}).exitCode, 2);
    EXPECT_EQ(RunHelper({kCallerEnv}, {"working-copy", target}).exitCode, 2);
    // One check at the end covers the calls above, since a write by one of them would have stayed.
    EXPECT_EQ(ReadBytes(target), kOld);
}

TEST(HelperRules, TargetMustLieBelowAFolderNotBesideIt) {
    const std::vector<std::string> folders{"/etc/samba", "/srv/conf"};
    struct Case {
        const char* path;
        bool inside;
        const char* top;
        // The folders between Top and the file's name, from the outside in; empty when the file
        // lies directly in Top.
        std::vector<std::string> below;
        const char* name;
    };
    // LocateInside goes by the text of the path. "/etc/sambaother" begins with the letters of
    // "/etc/samba" but the next one is not a slash. A ".", ".." or empty part is refused even
    // where the path would stay inside, as in "/etc/samba/./smb.conf", so the parts in Below are
    // plain names.
    const Case cases[] = {
        {"/etc/samba/smb.conf", true, "/etc/samba", {}, "smb.conf"},
        {"/etc/samba/sub/deeper/shares.conf", true, "/etc/samba", {"sub", "deeper"}, "shares.conf"},
        {"/srv/conf/smb.conf", true, "/srv/conf", {}, "smb.conf"},
        {"/etc/samba", false, "", {}, ""},
        {"/etc/samba/", false, "", {}, ""},
        {"/etc/sambaother/smb.conf", false, "", {}, ""},
        {"/etc/smb.conf", false, "", {}, ""},
        {"/etc/samba/../passwd", false, "", {}, ""},
        {"/etc/samba/sub/../../passwd", false, "", {}, ""},
        {"/etc/samba/./smb.conf", false, "", {}, ""},
        {"/etc/samba//smb.conf", false, "", {}, ""},
        {"/etc/samba/sub/", false, "", {}, ""},
    };
    for (const Case& c : cases) {
        // A new place for each case, so a value left from the one before cannot make a wrong
        // answer look right.
        helper::TargetPlace place;
        ASSERT_EQ(helper::LocateInside(c.path, folders, place), c.inside) << c.path;
        if (!c.inside) continue;
        EXPECT_EQ(place.Top, c.top) << c.path;
        EXPECT_EQ(place.Below, c.below) << c.path;
        EXPECT_EQ(place.Name, c.name) << c.path;
    }
    helper::TargetPlace place;
    EXPECT_FALSE(helper::LocateInside("/etc/passwd", {"/"}, place)) << "\"/\" holds every file";
}

// The folder that holds smbd's CONFIGFILE is where a target may lie, and never "/" however it is reached.
TEST(HelperRules, AConfigurationFileInTheTopFolderAllowsNoFolder) {
    // The same chain from smbd's text to the allowed folders: "/smb.conf" has the parent "/",
    // while "smb.conf" and a text without CONFIGFILE both end in an empty parent. UsableFolders
    // drops both kinds, which leaves no folder to write in.
    const auto folderOf = [](const std::string& buildInfo) {
        const std::string file = helper::ConfigFileFromBuildInfo(buildInfo);
        return helper::UsableFolders({std::filesystem::path(file).parent_path().string()});
    };
    EXPECT_EQ(folderOf("   CONFIGFILE: /etc/samba/smb.conf\n"), (std::vector<std::string>{"/etc/samba"}));
    EXPECT_EQ(folderOf("   CONFIGFILE: /smb.conf\n"), std::vector<std::string>{});
    EXPECT_EQ(folderOf("   CONFIGFILE: smb.conf\n"), std::vector<std::string>{});
    EXPECT_EQ(folderOf("   LOCKDIR: /run\n"), std::vector<std::string>{});

    struct Case {
        std::vector<std::string> candidates;
        std::vector<std::string> usable;
    };
    // Besides "/", empty and relative candidates go, and so does a repeated one. Those left keep
    // the order in which they first came.
    const Case cases[] = {
        {{"/"}, {}},
        {{"/etc/samba", "/"}, {"/etc/samba"}},
        {{"", "etc/samba", "/etc/samba"}, {"/etc/samba"}},
        {{"/etc/samba", "/etc/samba", "/srv/conf"}, {"/etc/samba", "/srv/conf"}},
    };
    for (const Case& c : cases) EXPECT_EQ(helper::UsableFolders(c.candidates), c.usable) << ::testing::PrintToString(c.candidates);
}

// Each folder on the way to the target: Samba's own as it is, any other only when no one but root may
// change what is in it.
TEST(HelperRules, AFolderOnTheWayIsRootsAloneUnlessItIsSambasOwn) {
    struct Case {
        mode_t mode;
        uid_t owner;
        // Lifts the rules on owner and write bits, but not the one that it must be a folder.
        bool sambaFolder;
        const char* refusal; // nullptr: allowed
    };
    // Write permission for the group counts even when root owns the folder. The sticky bit of
    // 01777 does not help: it keeps users from removing each other's files, not from adding their
    // own.
    const Case cases[] = {
        {S_IFDIR | 0755, 0, false, nullptr},
        {S_IFDIR | 0700, 0, false, nullptr},
        {S_IFDIR | 0555, 0, false, nullptr},
        {S_IFDIR | 0775, 0, false, "may be written by others than root"},
        {S_IFDIR | 0757, 0, false, "may be written by others than root"},
        {S_IFDIR | 01777, 0, false, "may be written by others than root"},
        {S_IFDIR | 0755, 1000, false, "does not belong to root"},
        {S_IFDIR | 0700, 65534, false, "does not belong to root"},
        {S_IFDIR | 0755, 0, true, nullptr},
        {S_IFDIR | 0777, 1000, true, nullptr},
        {S_IFREG | 0755, 0, false, "not a folder"},
        {S_IFREG | 0755, 0, true, "not a folder"},
        {S_IFIFO | 0755, 0, false, "not a folder"},
    };
    for (const Case& c : cases) {
        const std::string refusal = helper::FolderRefusal(c.mode, c.owner, c.sambaFolder, "/etc/samba/sub");
        // The mode is shown in decimal with its type bits: a folder with 0755 appears as 16877,
        // octal 40755.
        SCOPED_TRACE(std::to_string(c.mode) + " owner " + std::to_string(c.owner) + (c.sambaFolder ? " samba" : ""));
        if (!c.refusal) {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
            // The path has to be in the message, because the folder at fault may be one above the
            // target that the user does not think of.
            EXPECT_NE(refusal.find("/etc/samba/sub"), std::string::npos) << refusal;
        }
    }
}

// Up to nine digits are taken and nothing else. Signs, blanks, fractions and a hexadecimal prefix
// are refused as a whole, not read up to the first character that does not fit.
TEST(HelperRules, TheLockWaitIsWholeSeconds) {
    std::chrono::seconds wait{};
    ASSERT_TRUE(helper::ParseWaitSeconds("0", wait));
    EXPECT_EQ(wait.count(), 0);
    ASSERT_TRUE(helper::ParseWaitSeconds("999999999", wait));
    EXPECT_EQ(wait.count(), 999999999);
    for (const char* bad : {"", "-1", "1.5", " 1", "1 ", "1000000000", "0x10", "ten"})
        EXPECT_FALSE(helper::ParseWaitSeconds(bad, wait)) << '"' << bad << '"';
}

TEST(HelperRules, CallerUidIsDigitsOnly) {
    uid_t uid = 0;
    EXPECT_TRUE(helper::ParseCallerUid("1000", uid));
    EXPECT_EQ(uid, 1000u);
    // 2^64 wraps to 0 in a 64-bit sum, and 2^64 + 1000 to 1000: only a bound on the digits read
    // keeps such a value from naming root or another user.
    for (const char* bad : {"", "-1", "1000 ", " 1000", "0x10", "99999999999", "4294967295",
                            "18446744073709551616", "18446744073709552616", "000000000000000000001000"}) {
        // Set again before each value, so the check below sees a write by that very call.
        uid = 4242;
        // 4294967295 fits in 32 bits but equals uid_t(-1), which calls such as setresuid take as
        // "leave this id unchanged", so it cannot stand for a user. The last value is 1000 behind
        // leading zeros and is refused for its length.
        EXPECT_FALSE(helper::ParseCallerUid(bad, uid)) << '"' << bad << '"';
        EXPECT_EQ(uid, 4242u) << "a refused value leaves the uid alone";
    }
    // getenv gives a null pointer for a variable that is not set, so this is the case of a helper
    // started without PKEXEC_UID.
    EXPECT_FALSE(helper::ParseCallerUid(nullptr, uid));
}

TEST(HelperRules, ConfigFileIsReadFromTheBuildInformation) {
    // The line is found by its label among others and with its indentation, and the value comes
    // back without blanks or the newline.
    const std::string buildInfo = "Build environment:\n   Paths:\n      SBINDIR: /usr/sbin\n"
                                  "      CONFIGFILE: /etc/samba/smb.conf\n      LOCKDIR: /var/run/samba\n";
    EXPECT_EQ(helper::ConfigFileFromBuildInfo(buildInfo), "/etc/samba/smb.conf");
    // An empty result means that no such line was there; UsableFolders then finds no folder to
    // allow.
    EXPECT_EQ(helper::ConfigFileFromBuildInfo("Paths:\n   LOCKDIR: /run\n"), "");
}

} // namespace
} // namespace vellicor
