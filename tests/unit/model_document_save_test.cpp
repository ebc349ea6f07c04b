// The document's one save: what the check stops, the file that changed on disk, the backups it
// keeps, and the lock it takes. The checker is a stand-in here (the real testparm is the integration
// tests'), so each step's answer is the test's to choose.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "Document.h"
#include "Error.h"
#include "LockHolderChild.h"
#include "Model.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::ReadBytes;
using test::TempFolder;

const std::string kConf = "[global]\n   workgroup = OFFICE\n\n[data]\n   path = /srv/data\n";

// The file as opened loads; the edited bytes load as the test says. A save checks both at once, so
// seen keeps only the edited ones.
ConfigurationChecker Answer(bool loads, std::string* seen = nullptr) {
    return [loads, seen](const std::string& bytes, const std::string&) {
        const bool edited = bytes.find("comment = edited") != std::string::npos;
        if (seen && edited) *seen = bytes;
        ConfigurationCheck check;
        check.Loaded = loads || !edited;
        if (!check.Loaded) check.Errors.push_back({"Samba cannot load it", 2});
        check.Warnings.push_back({"a warning", 1});
        return check;
    };
}

class DocumentSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = files.Write("smb.conf", kConf);
        document_.Open(source_);
        document_.LoadService("data");
        document_.Settings().CurrentService.Comment = "edited";
        document_.SaveService("data");
    }

    TempFolder files;
    const std::string folder_ = files.PathOf("");
    const test::WorkFolderScope workFolder_{folder_};
    std::string source_;
    Document document_;
};

TEST_F(DocumentSaveTest, TheCheckSeesTheBytesThatAreWritten) {
    std::string seen;
    const SaveResult result = document_.Save(source_, {Answer(true, &seen)});
    ASSERT_EQ(result.Outcome, SaveOutcome::Saved);
    EXPECT_EQ(ReadBytes(source_), seen);
    EXPECT_NE(seen.find("comment = edited"), std::string::npos);
    EXPECT_EQ(seen.find('\r'), std::string::npos);
    ASSERT_EQ(result.Check.Warnings.size(), 1u);  // warnings come back with a save
    EXPECT_FALSE(document_.Modified());
    EXPECT_EQ(document_.DiskAsOpened(), seen);
}

TEST_F(DocumentSaveTest, AFileSambaCannotLoadIsNotWrittenUnlessSavedAnyway) {
    SaveResult result = document_.Save(source_, {Answer(false)});
    EXPECT_EQ(result.Outcome, SaveOutcome::CheckFailed);
    ASSERT_EQ(result.Check.Errors.size(), 1u);
    EXPECT_EQ(ReadBytes(source_), kConf);
    EXPECT_TRUE(document_.Modified());
    EXPECT_TRUE(ListBackups(source_).empty());

    SaveOptions anyway{Answer(false)};
    anyway.SaveAnyway = true;
    result = document_.Save(source_, anyway);
    EXPECT_EQ(result.Outcome, SaveOutcome::Saved);
    EXPECT_NE(ReadBytes(source_).find("comment = edited"), std::string::npos);
    EXPECT_FALSE(document_.Modified());
}

TEST_F(DocumentSaveTest, WithoutACheckerTheSaveSaysTheCheckWasSkipped) {
    const SaveResult result = document_.Save(source_, {});
    EXPECT_EQ(result.Outcome, SaveOutcome::Saved);
    EXPECT_TRUE(result.Check.Skipped);
    EXPECT_FALSE(result.Check.Note.empty());
}

TEST_F(DocumentSaveTest, AFileChangedOnDiskIsNotOverwrittenUnlessAsked) {
    const struct {
        const char* what;
        bool remove;
    } cases[] = {{"changed", false}, {"removed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string theirs = "[global]\n   workgroup = THEIRS\n";
        if (c.remove) std::filesystem::remove(source_);
        else testfiles::WriteBytes(source_, theirs);
        SaveResult result = document_.Save(source_, {Answer(true)});
        EXPECT_EQ(result.Outcome, SaveOutcome::ChangedOnDisk);
        EXPECT_EQ(result.Disk, c.remove ? std::nullopt : std::optional<std::string>(theirs));
        EXPECT_EQ(std::filesystem::exists(source_), !c.remove);
        if (!c.remove) {
            EXPECT_EQ(ReadBytes(source_), theirs);
        }

        SaveOptions overwrite{Answer(true)};
        overwrite.Overwrite = true;
        result = document_.Save(source_, overwrite);
        EXPECT_EQ(result.Outcome, SaveOutcome::Saved);
        EXPECT_NE(ReadBytes(source_).find("comment = edited"), std::string::npos);
        // What was saved is the new version to compare with: the next save goes through.
        EXPECT_EQ(document_.Save(source_, {Answer(true)}).Outcome, SaveOutcome::Saved);
    }
}

TEST_F(DocumentSaveTest, EachSaveKeepsThePreviousContentAsTheNextBackup) {
    ASSERT_EQ(document_.Save(source_, {Answer(true)}).Outcome, SaveOutcome::Saved);
    const std::string first = ReadBytes(source_);
    document_.Settings().CurrentService.Comment = "again";
    document_.SaveService("data");
    const SaveResult result = document_.Save(source_, {Answer(true)});
    EXPECT_EQ(result.Backup.Path, source_ + ".~2~");
    EXPECT_EQ(ReadBytes(source_ + ".~1~"), kConf);
    EXPECT_EQ(ReadBytes(source_ + ".~2~"), first);
}

// Ctrl+S again and again without an edit: the file as it was before the first save stays among the
// backups, and no backup repeats the one before it.
TEST_F(DocumentSaveTest, SavesWithoutAnEditKeepTheOriginal) {
    for (int i = 0; i < 7; ++i) ASSERT_EQ(document_.Save(source_, {Answer(true)}).Outcome, SaveOutcome::Saved);
    const std::vector<BackupFile> backups = ListBackups(source_);
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(ReadBytes(backups[1].Path), kConf);
    EXPECT_EQ(ReadBytes(backups[0].Path), ReadBytes(source_));
    // The save with nothing new to keep says so by naming no backup, and no failure.
    const SaveResult again = document_.Save(source_, {Answer(true)});
    EXPECT_EQ(again.Backup.Path, "");
    EXPECT_EQ(again.Backup.Failure, "");
}

// Restoring a backup: the document takes the old bytes, shows their settings, and its next save
// writes them byte for byte, keeping what they replace as a backup in turn.
TEST_F(DocumentSaveTest, TakenContentIsLoadedAndTheNextSaveWritesItWithABackup) {
    ASSERT_EQ(document_.Save(source_, {Answer(true)}).Outcome, SaveOutcome::Saved);
    const std::string saved = ReadBytes(source_);
    const std::string old = "# kept as it was\n[global]\n   workgroup = OLDTIMES\n[old]\n   path = /srv/old";
    document_.TakeContent(old);
    EXPECT_TRUE(document_.Modified());
    EXPECT_EQ(document_.Settings().Globals.Workgroup, "OLDTIMES");
    EXPECT_EQ(document_.Sections(), (std::vector<std::string>{"global", "old"}));
    EXPECT_EQ(document_.OutputBytes(), old);
    EXPECT_EQ(ReadBytes(source_), saved);  // nothing written yet

    const SaveResult result = document_.Save(source_, {Answer(true)});
    ASSERT_EQ(result.Outcome, SaveOutcome::Saved);
    EXPECT_EQ(ReadBytes(source_), old);
    EXPECT_EQ(ReadBytes(result.Backup.Path), saved);
    EXPECT_FALSE(document_.Modified());
}

// Without its backup the previous content would be gone for good: a backup that cannot be written stops
// the save before the file is touched, and the message says why.
TEST_F(DocumentSaveTest, ABackupThatCannotBeWrittenStopsTheSaveAndLeavesTheFile) {
    // The highest number there can be leaves none for the next backup.
    testfiles::WriteBytes(source_ + ".~999999999999999999~", "planted\n");
    std::string message = "no error";
    try {
        document_.Save(source_, {Answer(true)});
    } catch (const Error& e) {
        message = e.what();
    }
    EXPECT_NE(message.find(source_ + " was not saved: its backup could not be written"), std::string::npos) << message;
    EXPECT_NE(message.find("highest number"), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(source_), kConf);
    EXPECT_TRUE(document_.Modified());
}

// The caller's file size limit cuts the backup short. Whether its signal ends the run or the write fails,
// no torn backup stands under a backup's name and the file is as it was.
TEST_F(DocumentSaveTest, AFileSizeLimitLeavesNoTornBackupAndTheFileAsItWas) {
    const std::string large = kConf + "# " + std::string(64 * 1024, 'x') + "\n";
    testfiles::WriteBytes(source_, large);
    ProfileFile::ForgetFile(source_);
    document_.Open(source_);
    document_.LoadService("data");
    document_.Settings().CurrentService.Comment = "edited";
    document_.SaveService("data");
    for (const bool signalEnds : {true, false}) {
        SCOPED_TRACE(signalEnds ? "the signal ends the run" : "the write fails");
        const pid_t child = ::fork();
        if (child == 0) {
            const struct rlimit noCore {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::signal(SIGXFSZ, signalEnds ? SIG_DFL : SIG_IGN);
            SaveOptions options;
            // The limit starts after the document's own scratch copy, where the backup is next.
            options.Check = [](const std::string&, const std::string&) {
                const struct rlimit limit {16384, 16384};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ConfigurationCheck check;
                check.Loaded = true;
                return check;
            };
            try {
                document_.Save(source_, options);
            } catch (const Error& e) {
                _exit(std::string(e.what()).find("its backup could not be written") != std::string::npos ? 3 : 4);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (signalEnds) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
        }
        EXPECT_EQ(ReadBytes(source_), large);
        EXPECT_FALSE(std::filesystem::exists(source_ + ".~1~"));
        EXPECT_TRUE(ListBackups(source_).empty());
    }
}

// The last look before the rename asks which file is there as well as what it holds: new bytes, a copy
// of the same bytes put in its place or a link put there are each another version, which the rename
// must not replace, and nothing is written through the link.
TEST_F(DocumentSaveTest, AnotherFileInTheTargetsPlaceAtTheLastLookIsChangedOnDisk) {
    const struct {
        const char* name;
        void (*change)(const std::string& target, const std::string& victim);
        bool link;
    } cases[] = {
        {"new bytes in the same file",
         [](const std::string& target, const std::string&) { testfiles::WriteBytes(target, "[global]\n"); }, false},
        {"a copy with the same bytes",
         [](const std::string& target, const std::string&) {
             testfiles::WriteBytes(target + ".copy", ReadBytes(target));
             std::filesystem::rename(target + ".copy", target);
         },
         false},
        {"a link to another file",
         [](const std::string& target, const std::string& victim) {
             std::filesystem::create_symlink(victim, target + ".link");
             std::filesystem::rename(target + ".link", target);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string victim = files.Write("victim.conf", "victim\n");
        std::string atLastLook;
        SaveOptions options{Answer(true)};
        options.BeforeLastLook = [&] {
            c.change(source_, victim);
            atLastLook = c.link ? "" : ReadBytes(source_);
        };
        const SaveResult result = document_.Save(source_, options);
        EXPECT_EQ(result.Outcome, SaveOutcome::ChangedOnDisk);
        EXPECT_TRUE(document_.Modified());
        EXPECT_EQ(ReadBytes(victim), "victim\n");
        EXPECT_EQ(std::filesystem::is_symlink(source_), c.link);
        EXPECT_EQ(result.Disk, c.link ? std::nullopt : std::optional<std::string>(atLastLook));
        if (!c.link) {
            EXPECT_EQ(ReadBytes(source_), atLastLook);
        }
    }
}

// As root, a link that another user put where the file is to be written is not followed: that user
// could point it at any file of root's.
TEST_F(DocumentSaveTest, ALinkOfAnotherUserIsRefusedByNameAndNothingIsWrittenThroughIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the link to another user";
    const std::string victim = files.Write("victim.conf", "victim\n");
    const std::string link = files.PathOf("out.conf");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    std::string message = "no error";
    try {
        document_.SaveAs(link, {Answer(true)});
    } catch (const Error& e) {
        message = e.what();
    }
    EXPECT_NE(message.find(link + " is a symbolic link that belongs to "), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(victim), "victim\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(document_.SourceFile(), source_);

    // One of root's own is followed, as before.
    ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0);
    EXPECT_EQ(document_.SaveAs(link, {Answer(true)}).Outcome, SaveOutcome::Saved);
    EXPECT_NE(ReadBytes(victim).find("comment = edited"), std::string::npos);
}

TEST_F(DocumentSaveTest, SaveAsTakesTheNewFileAndComparesWithItFromThen) {
    const std::string other = files.PathOf("other.conf");
    ASSERT_EQ(document_.SaveAs(other, {Answer(true)}).Outcome, SaveOutcome::Saved);
    EXPECT_EQ(document_.SourceFile(), other);
    EXPECT_EQ(document_.DiskAsOpened(), ReadBytes(other));
    EXPECT_TRUE(ListBackups(other).empty());  // nothing was there to keep
    testfiles::WriteBytes(other, "[global]\n");
    EXPECT_EQ(document_.Save(other, {Answer(true)}).Outcome, SaveOutcome::ChangedOnDisk);
}

// Only a save to the document's own source makes it saved: a copy written elsewhere, or a Save As the
// check stops, leaves the source, Modified and the version compared with as they were.
TEST_F(DocumentSaveTest, OnlyASaveThatTakesTheSourceMarksTheDocumentSaved) {
    const struct {
        const char* what;
        bool saveAs;
        bool loads;
    } cases[] = {{"Save to another file", false, true}, {"Save As the check refuses", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string other = files.PathOf(std::string(c.saveAs ? "refused" : "copy") + ".conf");
        const SaveResult result = c.saveAs ? document_.SaveAs(other, {Answer(c.loads)})
                                           : document_.Save(other, {Answer(c.loads)});
        EXPECT_EQ(result.Outcome, c.loads ? SaveOutcome::Saved : SaveOutcome::CheckFailed);
        EXPECT_EQ(std::filesystem::exists(other), c.loads);
        EXPECT_EQ(document_.SourceFile(), source_);
        EXPECT_TRUE(document_.Modified());
        EXPECT_EQ(document_.DiskAsOpened(), kConf);
    }
}

TEST_F(DocumentSaveTest, ANonRegularTargetIsRefusedAndLeftAlone) {
    const std::string pipe = files.PathOf("pipe.conf");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THROW(document_.SaveAs(pipe, {Answer(true)}), Error);
    struct stat status {};
    ASSERT_EQ(::lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(document_.SourceFile(), source_);
}

// Another program's lock on the file: the save waits for it, and after its wait fails, naming the
// holder, with nothing written; once the lock is free the same save goes through.
TEST_F(DocumentSaveTest, ASaveWaitsForAnotherProgramsLockAndTimesOut) {
    test::LockHolderChild holder(source_);
    ASSERT_TRUE(holder.Held()) << holder.Said();
    SaveOptions options{Answer(true)};
    options.LockWait = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    try {
        document_.Save(source_, options);
        ADD_FAILURE() << "saved while another program held the lock";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("is being saved by another program (pid " +
                                                 std::to_string(holder.Pid()) + ", vellicor-lock-h"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, options.LockWait);
    EXPECT_EQ(ReadBytes(source_), kConf);
    EXPECT_TRUE(document_.Modified());
    holder.Release();
    EXPECT_EQ(document_.Save(source_, options).Outcome, SaveOutcome::Saved);
    EXPECT_NE(ReadBytes(source_).find("comment = edited"), std::string::npos);
}

// A lock the caller holds, taken through the file's name or a link to it, is the save's own: the save
// takes no second lock of the same file, which would wait for the first.
TEST_F(DocumentSaveTest, ALockTheCallerHoldsIsTheSavesOwn) {
    const std::string link = files.PathOf("link.conf");
    ASSERT_EQ(::symlink(source_.c_str(), link.c_str()), 0);
    for (const std::string& lockedAs : {source_, link}) {
        SCOPED_TRACE(lockedAs);
        document_.SetModified();
        const TargetLock held(lockedAs, std::chrono::milliseconds(0));
        EXPECT_TRUE(held.Covers(source_));
        SaveOptions options{Answer(true)};
        options.Held = &held;
        options.LockWait = std::chrono::milliseconds(200);
        EXPECT_EQ(document_.Save(source_, options).Outcome, SaveOutcome::Saved);
        // Still held: another program cannot take it.
        const test::LockHolderChild other(source_, std::chrono::milliseconds(0));
        EXPECT_FALSE(other.Held()) << other.Said();
    }
}

// Through the administrator helper the helper takes the lock, as root: the user's own process takes
// none (it may not be able to open the lock file), so another's lock does not stop it here.
TEST_F(DocumentSaveTest, ASaveThroughTheHelperTakesNoLockOfItsOwn) {
    test::LockHolderChild holder(source_);
    ASSERT_TRUE(holder.Held()) << holder.Said();
    SaveOptions options{Answer(true)};
    options.LockWait = std::chrono::milliseconds(100);
    bool ran = false;
    options.Replace = [&](const std::string&, const std::string&, const ExpectedOnDisk&) {
        ran = true;
        return BackupResult{};
    };
    EXPECT_EQ(document_.Save(source_, options).Outcome, SaveOutcome::Saved);
    EXPECT_TRUE(ran);
}

// The last step done elsewhere (the administrator helper): it runs only after the check and the re-check,
// gets exactly the checked bytes, and its backup comes back; when it writes nothing the document stays
// modified and the file as it was.
TEST_F(DocumentSaveTest, AReplacementStepRunsLastWithTheCheckedBytes) {
    struct Case {
        const char* name;
        bool loads;
        bool changedOnDisk;
        bool stepFails;
        SaveOutcome outcome;
        bool stepRuns;
    };
    const Case cases[] = {
        {"saved", true, false, false, SaveOutcome::Saved, true},
        {"check fails", false, false, false, SaveOutcome::CheckFailed, false},
        {"changed on disk", true, true, false, SaveOutcome::ChangedOnDisk, false},
        {"step writes nothing", true, false, true, SaveOutcome::Saved, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.changedOnDisk) files.Write("smb.conf", kConf + "# another program\n");
        const std::string before = ReadBytes(source_);
        std::string checked, stepGot;
        bool ran = false;
        SaveOptions options{Answer(c.loads, &checked)};
        options.Replace = [&](const std::string& bytes, const std::string& target, const ExpectedOnDisk&) {
            ran = true;
            stepGot = bytes;
            EXPECT_EQ(target, source_);
            if (c.stepFails) throw Error("the authentication was cancelled");
            BackupResult backup;
            backup.Failure = "the helper could not keep one";
            return backup;
        };
        if (c.stepFails) {
            EXPECT_THROW(document_.Save(source_, options), Error);
        } else {
            const SaveResult result = document_.Save(source_, options);
            EXPECT_EQ(result.Outcome, c.outcome);
            if (c.stepRuns) { EXPECT_EQ(result.Backup.Failure, "the helper could not keep one"); }
        }
        EXPECT_EQ(ran, c.stepRuns);
        if (c.stepRuns) { EXPECT_EQ(stepGot, checked); }
        // The step is what writes: the document's own copy out did not.
        EXPECT_EQ(ReadBytes(source_), before);
        EXPECT_EQ(document_.Modified(), !(c.outcome == SaveOutcome::Saved && !c.stepFails));
        if (c.outcome == SaveOutcome::Saved && !c.stepFails) { EXPECT_EQ(document_.DiskAsOpened(), checked); }
    }
}

} // namespace
} // namespace vellicor
