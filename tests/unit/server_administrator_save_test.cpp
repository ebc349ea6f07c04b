// Saving as administrator with the elevation behind a seam: a stand-in that runs the helper directly as
// root with PKEXEC_UID set (a polkit agent cannot answer in a test), and stand-ins for pkexec's answers.
#include <filesystem>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "AdministratorSave.h"
#include "Model.h"
#include "WorkingCopy.h"
#include "TestFiles.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using S = AdministratorSaveStatus;

// An id other than root's. chown and setresuid take it as a bare number, so those calls need no
// account of that name.
constexpr uid_t kUser = 4343;
// What the target holds at the start. It has the same length as kNew, so a size alone cannot tell
// the two apart; the tests compare the bytes.
const std::string kOld = "[global]\n\tworkgroup = OLD\n";
const std::string kNew = "[global]\n\tworkgroup = NEW\n";

// The elevation is a command prefix: the helper's path and its arguments follow it on the command
// line. It may be empty, which stands for having no way to elevate at all.
AdministratorSaveOptions StandIn(std::vector<std::string> elevation) {
    AdministratorSaveOptions options;
    options.Elevation = std::move(elevation);
    options.Helper = VELLICOR_TEST_HELPER;
    options.Limit = std::chrono::seconds(20);
    return options;
}

// A root-owned file the user cannot write, in the test helper's area.
class AdministratorSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from this function, so nothing below is created and area_ stays
        // empty, which TearDown checks for.
        if (::geteuid() != 0) GTEST_SKIP() << "the stand-in runs the helper as root";
        fs::create_directories(VELLICOR_HELPER_TEST_FOLDER);
        std::string pattern = std::string(VELLICOR_HELPER_TEST_FOLDER) + "/save-XXXXXX";
        // mkdtemp writes the letters it chose over the X's in place, so pattern names the real
        // folder only after this call and area_ is set from it afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        area_ = pattern;
        // mkdtemp makes the folder 0700. With 0755 other users can reach the target through it but
        // still cannot create files in it.
        ASSERT_EQ(::chmod(area_.c_str(), 0755), 0);
        target_ = area_ / "smb.conf";
        WriteBytes(target_, kOld);
        // Set outright so that the umask has no say: the first test expects exactly 0644 after the
        // save.
        ASSERT_EQ(::chmod(target_.c_str(), 0644), 0);
    }
    void TearDown() override {
        // The error_code form of remove_all does not throw on a file system error, which would
        // otherwise surface as a test failure during cleanup.
        std::error_code ignored;
        if (!area_.empty()) fs::remove_all(area_, ignored);
    }
    fs::path area_, target_;
    // Apart from the helper's area: it holds the user's working copy, and also the target of the
    // case that must lie outside the allowed folder.
    testfiles::TempFolder user_{"vellicor-admin-user"};
};

TEST_F(AdministratorSaveTest, TheUsersWorkingCopyReplacesTheRootOwnedFile) {
    const std::string copy = user_.Write("working-copy", kNew);
    // Root has just written the copy. Both the file and the folder around it go to the user, since
    // opening a file also needs search permission on its folder.
    ASSERT_EQ(::chown(copy.c_str(), kUser, kUser), 0);
    ASSERT_EQ(::chown(user_.Path().c_str(), kUser, kUser), 0);  // the helper reads with the user's rights
    // env sets the variable and then runs the rest of its arguments, here the helper, which so
    // starts as root with PKEXEC_UID=4343.
    const AdministratorSaveResult result = CopyOutAsAdministrator(
        copy, target_.string(), StandIn({"/usr/bin/env", "PKEXEC_UID=" + std::to_string(kUser)}));
    ASSERT_TRUE(result.Saved()) << result.Message;
    EXPECT_EQ(ReadBytes(target_), kNew);
    struct stat info {};
    ASSERT_EQ(::stat(target_.c_str(), &info), 0);
    // The copy belongs to 4343, so owner 0 shows that the target did not take over the copy's
    // owner.
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(AdministratorSaveTest, BytesInMemoryGoThroughATemporaryFileThatIsRemoved) {
    // A temporary folder of this test's own, so the other tests' saves running at the same time do not count.
    const testfiles::TempFolder own("vellicor-admin-tmp");
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    const std::string restore = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", own.Path().c_str(), 1);
    // Puts TMPDIR back from its destructor, so also when an ASSERT leaves the test early. The flag
    // tells an unset variable from one set to an empty string; both give the same value.
    struct Restore {
        std::string value;
        bool had;
        ~Restore() { had ? ::setenv("TMPDIR", value.c_str(), 1) : ::unsetenv("TMPDIR"); }
    } restoreTmp{restore, oldTmp != nullptr};
    // temp_directory_path looks at TMPDIR first, so this counts in the test's own folder. rfind
    // with position 0 matches at the start of the name only, and the comparison adds 0 or 1.
    const auto temporaries = [] {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
            count += entry.path().filename().string().rfind("vellicor-save-", 0) == 0;
        return count;
    };
    const size_t before = temporaries();
    // There is no working copy owned by 4343 here: the bytes come from this process, so PKEXEC_UID
    // carries its own id.
    const AdministratorSaveResult result =
        SaveAsAdministrator(kNew, target_.string(), StandIn({"/usr/bin/env", "PKEXEC_UID=" + std::to_string(::getuid())}));
    ASSERT_TRUE(result.Saved()) << result.Message;
    EXPECT_EQ(ReadBytes(target_), kNew);
    EXPECT_EQ(temporaries(), before);
}

// Each way it can go wrong: the status, the words the user reads, and the file left as it was.
struct Failure {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::vector<std::string> elevation;
    const char* helper; // nullptr: the test helper
    // True puts the target in the user's temporary folder instead of the helper's area.
    bool targetOutside;
    S status;
    // A part of the message, not the whole: the test searches for it.
    const char* says;
};

// googletest finds this by argument-dependent lookup, so it has to stay in Failure's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

// In the sh rows the word after the script, "pkexec", becomes $0, and the helper with its
// arguments becomes $1 onwards, unused by these scripts. pkexec exits with 126 when the dialog is
// dismissed and with 127 when authorization is not obtained, so the two 127 rows differ only in
// the text on stderr. In the last row the shell kills itself, which leaves a signal and no exit
// code to judge by.
const Failure kFailures[] = {
    {"PkexecMissing", {"/nonexistent/pkexec"}, nullptr, false, S::NoElevation, "pkexec is not installed"},
    {"NoElevationAtAll", {}, nullptr, false, S::NoElevation, "administrator rights"},
    {"HelperMissing", {"/usr/bin/env"}, "/nonexistent/vellicor-save-helper", false, S::NoElevation, "helper"},
    {"AuthenticationDismissed", {"/bin/sh", "-c", "exit 126", "pkexec"}, nullptr, false, S::Cancelled, "cancelled"},
    {"NotAuthorized", {"/bin/sh", "-c", "echo 'Error executing command as another user: Not authorized' >&2; exit 127", "pkexec"},
     nullptr, false, S::NotAuthorized, "Not authorized"},
    {"NoAuthenticationAgent",
     {"/bin/sh", "-c", "echo 'Error executing command as another user: No authentication agent found.' >&2; exit 127", "pkexec"},
     nullptr, false, S::NotAuthorized, "No authentication agent is running, so no administrator can be asked"},
    {"HelperRefusesAFileOutsideTheSambaFolder", {"/usr/bin/env", "PKEXEC_UID=0"}, nullptr, true, S::Refused,
     "not in the folder of the Samba configuration"},
    {"HelperFindsTheFileChanged",
     {"/bin/sh", "-c", "echo 'vellicor-save-helper: the target is no longer what was read' >&2; exit 3", "pkexec"}, nullptr,
     false, S::ChangedOnDisk, "no longer what was read"},
    {"KilledBySignal", {"/bin/sh", "-c", "kill -9 $$", "pkexec"}, nullptr, false, S::Failed, "failed"},
};

// WithParamInterface rather than TestWithParam: the base fixture already derives from
// testing::Test, and TestWithParam would bring in a second copy.
class AdministratorSaveFailure : public AdministratorSaveTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(AdministratorSaveFailure, SaysWhyAndKeepsTheFile) {
    const Failure& failure = GetParam();
    // Both choices hold kOld, so the comparison at the end works for either target.
    const fs::path target = failure.targetOutside ? fs::path(user_.Write("smb.conf", kOld)) : target_;
    AdministratorSaveOptions options = StandIn(failure.elevation);
    if (failure.helper) options.Helper = failure.helper;
    const AdministratorSaveResult result = SaveAsAdministrator(kNew, target.string(), options);
    EXPECT_EQ(result.Status, failure.status) << result.Message;
    EXPECT_NE(result.Message.find(failure.says), std::string::npos) << result.Message;
    EXPECT_EQ(result.Message.find('\n'), std::string::npos) << result.Message;
    EXPECT_EQ(ReadBytes(target), kOld);
}

// The name function gives readable tests such as
// Cases/AdministratorSaveFailure.SaysWhyAndKeepsTheFile/PkexecMissing instead of a running number.
INSTANTIATE_TEST_SUITE_P(Cases, AdministratorSaveFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A document saved as administrator: the check and the re-check are the document's, the helper writes and
// keeps the backup, and a cancelled authentication leaves the document modified and the file as it was.
class DocumentAdministratorSave : public AdministratorSaveTest {
protected:
    void SetUp() override {
        AdministratorSaveTest::SetUp();
        // A skip in the base's SetUp returns from that function only. Without this check the lines
        // below would open a target that was never written.
        if (IsSkipped()) return;
        SetWorkFolders(work_.Path().string(), work_.Path().string());
        document_.Open(target_.string());
        // Marked as modified without changing the text, so that a test can see whether a save
        // cleared the mark or left it.
        document_.SetModified();
    }
    testfiles::TempFolder work_{"vellicor-admin-work"};
    // Declared after work_, so it is destroyed while its work folder still exists.
    Document document_;
};

TEST_F(DocumentAdministratorSave, TheHelperReplacesTheFileAndReportsItsBackup) {
    const SaveResult result = SaveDocumentAsAdministrator(document_, target_.string(), {},
                                                          StandIn({"/usr/bin/env", "PKEXEC_UID=" + std::to_string(::getuid())}));
    ASSERT_EQ(result.Outcome, SaveOutcome::Saved);
    // The area is new for each test, so the first backup number is free: smb.conf gives
    // smb.conf.~1~.
    EXPECT_EQ(result.Backup.Path, target_.string() + ".~1~");
    EXPECT_EQ(ReadBytes(target_.string() + ".~1~"), kOld);
    EXPECT_FALSE(document_.Modified());
}

TEST_F(DocumentAdministratorSave, ACancelledAuthenticationKeepsTheEditsAndTheFile) {
    try {
        SaveDocumentAsAdministrator(document_, target_.string(), {}, StandIn({"/bin/sh", "-c", "exit 126", "pkexec"}));
        // Reached only when nothing was thrown. A cancelled authentication arrives as an
        // exception, unlike a changed file, which is an outcome in the result.
        ADD_FAILURE() << "no error";
    } catch (const AdministratorSaveError& error) {
        EXPECT_EQ(error.Status, S::Cancelled);
        EXPECT_NE(std::string(error.what()).find("cancelled"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(document_.Modified());
    EXPECT_EQ(ReadBytes(target_), kOld);
    // The shell exits before running the helper, so no backup can have been made.
    EXPECT_FALSE(fs::exists(target_.string() + ".~1~"));
}

// Another program's write between the document's own look and the helper's, under the helper's lock.
std::vector<std::string> ChangingFirst(const fs::path& target) {
    // The shell appends a line and then runs the helper through "$@". exec replaces the shell, so
    // the exit status seen by the caller is the helper's own, and && keeps the helper from running
    // if the append failed. The doubled backslash leaves \n for printf to turn into a newline.
    return {"/bin/sh", "-c", "printf '# by another program\\n' >> " + target.string() + " && exec /usr/bin/env PKEXEC_UID=" +
                                 std::to_string(::getuid()) + " \"$@\"",
            "pkexec"};
}

TEST_F(DocumentAdministratorSave, AFileChangedBeforeTheHelperLooksIsChangedOnDisk) {
    const SaveResult result = SaveDocumentAsAdministrator(document_, target_.string(), {}, StandIn(ChangingFirst(target_)));
    ASSERT_EQ(result.Outcome, SaveOutcome::ChangedOnDisk);
    // The result brings back the bytes found on disk, including the line added after the document
    // was opened.
    EXPECT_EQ(result.Disk, kOld + "# by another program\n");
    EXPECT_EQ(ReadBytes(target_), kOld + "# by another program\n");
    EXPECT_FALSE(fs::exists(target_.string() + ".~1~"));
    EXPECT_TRUE(document_.Modified());
}

TEST_F(DocumentAdministratorSave, OverwriteAsksTheHelperForNoComparison) {
    SaveOptions options;
    options.Overwrite = true;
    const SaveResult result = SaveDocumentAsAdministrator(document_, target_.string(), options, StandIn(ChangingFirst(target_)));
    ASSERT_EQ(result.Outcome, SaveOutcome::Saved);
    // The backup holds what the helper found, not what the document had read, so the other
    // program's line survives the overwrite.
    EXPECT_EQ(ReadBytes(target_.string() + ".~1~"), kOld + "# by another program\n");
    EXPECT_FALSE(document_.Modified());
}

TEST_F(DocumentAdministratorSave, AFileRemovedBeforeTheHelperLooksIsChangedOnDisk) {
    const std::vector<std::string> removing{"/bin/sh", "-c",
                                            "rm " + target_.string() + " && exec /usr/bin/env PKEXEC_UID=" +
                                                std::to_string(::getuid()) + " \"$@\"",
                                            "pkexec"};
    const SaveResult result = SaveDocumentAsAdministrator(document_, target_.string(), {}, StandIn(removing));
    ASSERT_EQ(result.Outcome, SaveOutcome::ChangedOnDisk);
    // Disk is optional: nullopt says that there is no file, which an empty string could not.
    EXPECT_EQ(result.Disk, std::nullopt);
    // The helper must not create the file anew when a comparison was asked for.
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_TRUE(document_.Modified());
}

// The wait for another save's lock goes to the helper, in whole seconds; the helper's own ten otherwise.
TEST_F(AdministratorSaveTest, TheLockWaitGoesToTheHelper) {
    // shift drops the helper's path, so stderr gets just its arguments, and exit 1 yields Refused
    // with that text as the message.
    const std::vector<std::string> sayArguments{"/bin/sh", "-c", "shift; echo \"$@\" >&2; exit 1", "pkexec"};
    struct Case {
        std::chrono::milliseconds wait;
        const char* says;
    };
    // 1500 ms becomes 2, rounded up so that the wait is not shorter than asked. The " /" after the
    // number is the start of the target path and pins the whole number: "--wait 2 /" would not
    // match 20. An empty text marks the default, for which no --wait is passed.
    const Case cases[] = {{std::chrono::seconds(30), "--wait 30 /"}, {std::chrono::milliseconds(1500), "--wait 2 /"},
                          {std::chrono::milliseconds(0), "--wait 0 /"}, {TargetLock::DefaultWait, ""}};
    for (const Case& c : cases) {
        AdministratorSaveOptions options = StandIn(sayArguments);
        options.LockWait = c.wait;
        const AdministratorSaveResult result = SaveAsAdministrator(kNew, target_.string(), options);
        SCOPED_TRACE(c.wait.count());
        ASSERT_EQ(result.Status, S::Refused) << result.Message;
        if (*c.says) {
            EXPECT_EQ(result.Message.rfind(c.says, 0), 0u) << result.Message;
        } else {
            EXPECT_EQ(result.Message.find("--wait"), std::string::npos) << result.Message;
        }
    }
}

TEST(FindSaveHelper, PrefersTheInstalledHelperThenTheBuildTree) {
    const testfiles::TempFolder prefix("vellicor-prefix");
    // An executable file is enough here; the test looks it up and does not run it.
    const auto makeProgram = [](const fs::path& path) {
        fs::create_directories(path.parent_path());
        WriteBytes(path, "#!/bin/sh\n");
        fs::permissions(path, fs::perms::owner_all);
    };
    const fs::path bin = prefix.Path() / "bin";
    fs::create_directories(bin);
    // With neither place filled the answer is an empty string, not an error.
    EXPECT_EQ(FindSaveHelper(bin.string()), "");

    makeProgram(prefix.Path() / "helper" / "vellicor-save-helper");
    EXPECT_EQ(FindSaveHelper(bin.string()), (prefix.Path() / "helper" / "vellicor-save-helper").string());

    // The build tree's helper is still there, so finding this one proves the order of preference
    // and not just that the place is known.
    makeProgram(prefix.Path() / "libexec" / "vellicor" / "vellicor-save-helper");
    EXPECT_EQ(FindSaveHelper(bin.string()), (prefix.Path() / "libexec" / "vellicor" / "vellicor-save-helper").string());
    EXPECT_EQ(FindSaveHelper(""), "");
}

TEST(FindSaveHelper, TheRunningProgramsFolderIsKnown) {
    // This holds as long as the test program is called server_tests.
    EXPECT_TRUE(fs::exists(fs::path(RunningProgramFolder()) / "server_tests"));
}

// CanWriteDirectly asked by an ordinary user, in a child process that gave up root.
class CanWriteDirectlyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up files an ordinary user cannot write";
        // Lets the user pass through the folder without being able to create files in it, which
        // the refusals for files directly in it depend on.
        ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
    }
    // Giving up all three ids cannot be undone, so it happens in a child. The child leaves by
    // _exit, because a return would carry on with the test run and its destructors would remove
    // the parent's folder.
    bool AsUser(const std::string& path) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The group goes first: once the user id is no longer root's, the process may not
            // change its group freely.
            if (::setresgid(kUser, kUser, kUser) != 0 || ::setresuid(kUser, kUser, kUser) != 0) ::_exit(2);
            ::_exit(CanWriteDirectly(path) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Exit 0 means writable, 1 not writable and 2 that the ids could not be changed. Without
        // this check a 2 would pass for "not writable" and satisfy the EXPECT_FALSE cases.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the child could not become the user";
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Uses EXPECT because ASSERT works only in functions that return void. The mode is set last
    // and outright, so neither the umask nor the chown affects it.
    fs::path Make(const fs::path& path, uid_t owner, mode_t mode) {
        WriteBytes(path, kOld);
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }
    testfiles::TempFolder folder_{"vellicor-can-write"};
};

TEST_F(CanWriteDirectlyTest, NeedsTheFileAndItsFolder) {
    const fs::path root = folder_.Path();
    const fs::path own = root / "own";
    fs::create_directory(own);
    ASSERT_EQ(::chown(own.c_str(), kUser, kUser), 0);
    // The link may be made before its target exists, since a symbolic link only stores a path.
    fs::create_symlink(own / "mine.conf", root / "link-to-mine.conf");
    Make(own / "mine.conf", kUser, 0644);
    Make(own / "roots.conf", 0, 0644);
    Make(root / "open.conf", 0, 0666);

    EXPECT_TRUE(AsUser((own / "mine.conf").string()));
    // A file that does not exist yet counts as writable when its folder would let the user create
    // it.
    EXPECT_TRUE(AsUser((own / "absent.conf").string()));
    EXPECT_TRUE(AsUser((root / "link-to-mine.conf").string())) << "follows the link to the user's folder";
    EXPECT_FALSE(AsUser((own / "roots.conf").string())) << "root's file, even in the user's folder";
    EXPECT_FALSE(AsUser((root / "open.conf").string())) << "the folder of root's file takes no temporary file";
    EXPECT_FALSE(AsUser((root / "absent.conf").string()));
    // Here the folder itself is missing, so there is nowhere to create the file.
    EXPECT_FALSE(AsUser((root / "missing" / "smb.conf").string()));
}

} // namespace
} // namespace vellicor
