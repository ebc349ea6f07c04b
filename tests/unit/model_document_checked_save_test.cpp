// The save that writes its new file once, beside the target, and has Samba's check read it there
// while the backup is made: nothing the user sees changes before the check's verdict, and a document
// that keeps only the fingerprint of the file as opened still finds a file changed on disk. The
// checker is a stand-in (the integration tests run testparm).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Document.h"
#include "HeapInUse.h"
#include "Model.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::ReadBytes;
using ::testfiles::HeapInUse;
using test::TempFolder;

const std::string kConf = "[global]\n   workgroup = OFFICE\n\n[data]\n   path = /srv/data\n";

// The hidden files a save makes beside its target (the new file, a backup being written).
std::vector<std::string> HiddenEntries(const std::string& folder) {
    std::vector<std::string> hidden;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".smb.conf.", 0) == 0) hidden.push_back(entry.path().filename());
    return hidden;
}

class CheckedSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = files.Write("smb.conf", kConf);
        document_.KeepDiskAsOpened(false);
        document_.Open(source_);
        document_.LoadService("data");
        document_.Settings().CurrentService.Comment = "edited";
        document_.SaveService("data");
    }

    // A save whose check of the new file answers with check, having called look on the file's path.
    SaveOptions Checked(ConfigurationCheck check, std::function<void(const std::string&)> look = {}) {
        SaveOptions options;
        options.CheckInPlace = [check, look](const std::string& path, const std::string&) {
            if (look) look(path);
            return check;
        };
        options.Check = [](const std::string&, const std::string&) { return ConfigurationCheck{}; };
        return options;
    }

    TempFolder files;
    const std::string folder_ = files.PathOf("");
    const test::WorkFolderScope workFolder_{folder_};
    std::string source_;
    Document document_;
};

TEST_F(CheckedSaveTest, TheCheckReadsTheNewFileBesideTheTargetBeforeAnythingChanges) {
    std::string checked;
    const SaveResult result = document_.Save(source_, Checked({}, [&](const std::string& path) {
        EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(source_).parent_path());
        checked = ReadBytes(path);
        EXPECT_EQ(ReadBytes(source_), kConf);
        EXPECT_TRUE(ListBackups(source_).empty());
    }));
    ASSERT_EQ(result.Outcome, SaveOutcome::Saved);
    EXPECT_NE(checked.find("comment = edited"), std::string::npos);
    EXPECT_EQ(checked.find('\r'), std::string::npos);
    EXPECT_EQ(ReadBytes(source_), checked);
    const std::vector<BackupFile> backups = ListBackups(source_);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(ReadBytes(backups[0].Path), kConf);
    EXPECT_EQ(result.Backup.Path, backups[0].Path);
    EXPECT_TRUE(HiddenEntries(folder_).empty());
    EXPECT_FALSE(document_.Modified());
    EXPECT_EQ(document_.DiskAsOpened(), std::nullopt);  // only its fingerprint is kept
    // What was written is the version the next save compares with.
    EXPECT_EQ(document_.Save(source_, Checked({})).Outcome, SaveOutcome::Saved);
}

TEST_F(CheckedSaveTest, ARefusedCheckLeavesTheFolderAsItWasUnlessSavedAnyway) {
    ConfigurationCheck refused;
    refused.Loaded = false;
    refused.Errors.push_back({"Samba cannot load it", 5});
    SaveResult result = document_.Save(source_, Checked(refused));
    EXPECT_EQ(result.Outcome, SaveOutcome::CheckFailed);
    EXPECT_EQ(ReadBytes(source_), kConf);
    EXPECT_TRUE(ListBackups(source_).empty());
    EXPECT_TRUE(HiddenEntries(folder_).empty());
    EXPECT_TRUE(document_.Modified());

    SaveOptions anyway = Checked(refused);
    anyway.SaveAnyway = true;
    result = document_.Save(source_, anyway);
    EXPECT_EQ(result.Outcome, SaveOutcome::Saved);
    EXPECT_NE(ReadBytes(source_).find("comment = edited"), std::string::npos);
    EXPECT_EQ(ListBackups(source_).size(), 1u);
}

TEST_F(CheckedSaveTest, AFileChangedOnDiskIsFoundByItsFingerprint) {
    const struct {
        const char* what;
        std::string theirs;
    } cases[] = {
        {"another text", "[global]\n   workgroup = THEIRS\n"},
        {"the same size", "[global]\n   workgroup = OFFICF\n\n[data]\n   path = /srv/data\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::WriteBytes(source_, c.theirs);
        SaveResult result = document_.Save(source_, Checked({}));
        EXPECT_EQ(result.Outcome, SaveOutcome::ChangedOnDisk);
        EXPECT_EQ(result.Disk, c.theirs);
        EXPECT_EQ(ReadBytes(source_), c.theirs);
        EXPECT_TRUE(HiddenEntries(folder_).empty());

        SaveOptions overwrite = Checked({});
        overwrite.Overwrite = true;
        ASSERT_EQ(document_.Save(source_, overwrite).Outcome, SaveOutcome::Saved);
        EXPECT_NE(ReadBytes(source_).find("comment = edited"), std::string::npos);
    }
}

TEST_F(CheckedSaveTest, AChangeAtTheLastLookStopsTheRename) {
    SaveOptions options = Checked({});
    const std::string theirs = "[global]\n   workgroup = LATE\n";
    options.BeforeLastLook = [&] { testfiles::WriteBytes(source_, theirs); };
    const SaveResult result = document_.Save(source_, options);
    EXPECT_EQ(result.Outcome, SaveOutcome::ChangedOnDisk);
    EXPECT_EQ(result.Disk, theirs);
    EXPECT_EQ(ReadBytes(source_), theirs);
    EXPECT_TRUE(HiddenEntries(folder_).empty());
}

// vellicor-conf's document writes its edits to the working copy's file at no point: the new file is
// written from memory, with the edit, and what the check reads is what the rename puts in place.
TEST_F(CheckedSaveTest, EditsKeptInMemoryAreSavedWithoutTheWorkingCopysFile) {
    Document document;
    document.KeepDiskAsOpened(false);
    document.KeepWritesInMemory(true);
    document.Open(source_);
    const std::string opened = ReadBytes(document.WorkFile());
    document.LoadService("data");
    document.Settings().CurrentService.Comment = "kept in memory";
    document.SaveService("data");
    document.Settings().Globals.Workgroup = "MEMORY";
    document.SaveGlobals();
    std::string checked;
    const SaveResult result = document.Save(source_, Checked({}, [&](const std::string& path) { checked = ReadBytes(path); }));
    ASSERT_EQ(result.Outcome, SaveOutcome::Saved);
    EXPECT_EQ(ReadBytes(document.WorkFile()), opened);
    for (const char* line : {"comment = kept in memory", "workgroup = MEMORY"})
        EXPECT_NE(checked.find(line), std::string::npos) << line;
    EXPECT_EQ(ReadBytes(source_), checked);
    EXPECT_EQ(ReadBytes(ListBackups(source_).at(0).Path), kConf);
}

// The file as opened is not kept, but a warning about a line it held is still told from one the edit
// made: its bytes are read from the file, which the fingerprint says is unchanged.
TEST_F(CheckedSaveTest, WarningsAreComparedWithTheFileAsOpenedReadFromDisk) {
    ConfigurationCheck warned;
    warned.Warnings.push_back({"path of its line", 5, true, true});  // "path = /srv/data", there before
    warned.Warnings.push_back({"comment of its line", 6, true, true});  // the edit's new line
    const SaveResult result = document_.Save(source_, Checked(warned));
    ASSERT_EQ(result.Outcome, SaveOutcome::Saved);
    ASSERT_EQ(result.Check.Warnings.size(), 2u);
    EXPECT_TRUE(result.Check.Warnings[0].New && result.Check.Warnings[1].New)
        << "a warning of the edit's line makes every warning the edit's to answer for";

    warned.Warnings.pop_back();
    document_.LoadService("data");
    document_.Settings().CurrentService.Comment = "edited again";
    document_.SaveService("data");
    const SaveResult second = document_.Save(source_, Checked(warned));
    ASSERT_EQ(second.Outcome, SaveOutcome::Saved);
    ASSERT_EQ(second.Check.Warnings.size(), 1u);
    EXPECT_FALSE(second.Check.Warnings[0].New);
}

// While the check reads the new file and at the last look before the rename, the save holds no copy
// of the file's bytes: the new file is written from the document's own lines, and the file on disk
// is compared by its fingerprint.
TEST(CheckedSaveMemory, TheSaveHoldsNoCopyOfTheFile) {
    TempFolder files;
    const test::WorkFolderScope working(files.PathOf(""));
    std::string text = "[global]\n   workgroup = OFFICE\n";
    for (int i = 0; text.size() < (4u << 20); ++i)
        text += "[share" + std::to_string(i) + "]\n   path = /srv/share/" + std::to_string(i) + "\n   comment = a share\n";
    const std::string source = files.Write("smb.conf", text);
    Document document;
    document.KeepDiskAsOpened(false);
    document.Open(source);
    document.LoadService("share1");
    document.Settings().CurrentService.Comment = "edited";
    document.SaveService("share1");
    const size_t opened = HeapInUse();
    size_t most = 0;
    SaveOptions options;
    options.CheckInPlace = [&](const std::string&, const std::string&) {
        most = std::max(most, HeapInUse());
        return ConfigurationCheck{};
    };
    options.BeforeLastLook = [&] { most = std::max(most, HeapInUse()); };
    ASSERT_EQ(document.Save(source, options).Outcome, SaveOutcome::Saved);
    ASSERT_GT(most, 0u);
    EXPECT_LT(most, opened + text.size() / 4) << "the save held " << (most - std::min(most, opened)) << " bytes more";
}

} // namespace
} // namespace vellicor
