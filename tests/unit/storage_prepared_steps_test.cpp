// The two-step forms of a save's writes, for a check that reads the new file before anything
// changes: a replacement and a backup made ready beside the file and then put in place, or dropped
// without a trace; the fingerprint a save compares in place of a second copy; and the copy out's rule
// for line ends on bytes that come in pieces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Backups.h"
#include "ContentFingerprint.h"
#include "FolderFile.h"
#include "WorkingCopy.h"
#include "storage_fixture.h"

namespace vellicor::testing {
namespace {

const auto kNew = [](ByteWriter& writer) {
    writer.Write("new\n");
    return 0;
};

class PreparedStepsTest : public TempFolderTest {
protected:
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PreparedStepsTest, AReplacementIsReadableBesideTheFileAndTakesItsPlaceOnlyWhenCommitted) {
    const std::string file = FileWith("smb.conf", "old\n");
    const FolderFile target = FolderFile::Open(file);
    {
        PreparedReplacement dropped(target, false, kNew);
        ASSERT_EQ(dropped.ErrorNumber(), 0);
        EXPECT_EQ(std::filesystem::path(dropped.Path()).parent_path(), std::filesystem::path(file).parent_path());
        EXPECT_EQ(ReadBytes(dropped.Path()), "new\n");
        EXPECT_EQ(ReadBytes(file), "old\n");
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"smb.conf"});
    EXPECT_EQ(ReadBytes(file), "old\n");

    PreparedReplacement kept(target, false, kNew);
    EXPECT_EQ(kept.Commit([] { return EBUSY; }), EBUSY);  // a refusal at the last look changes nothing
    EXPECT_EQ(ReadBytes(file), "old\n");
    PreparedReplacement committed(target, false, kNew);
    ASSERT_EQ(committed.Commit(), 0);
    EXPECT_EQ(ReadBytes(file), "new\n");
}

TEST_F(PreparedStepsTest, AReplacementWhoseWriterThrowsLeavesNoFile) {
    const std::string file = FileWith("smb.conf", "old\n");
    const FolderFile target = FolderFile::Open(file);
    EXPECT_THROW(PreparedReplacement(target, false, [](ByteWriter&) -> int { throw Error("no bytes"); }), Error);
    EXPECT_EQ(Entries(), std::vector<std::string>{"smb.conf"});
}

TEST_F(PreparedStepsTest, ABackupMadeReadyIsNumberedOnlyWhenKept) {
    const std::string file = FileWith("smb.conf", "first\n");
    const FolderFile target = FolderFile::Open(file);
    { PreparedBackup dropped(target); }
    EXPECT_EQ(Entries(), std::vector<std::string>{"smb.conf"});

    PreparedBackup backup(target);
    WriteBytes(file + ".~1~", "planted meanwhile\n");  // the number is chosen when it is kept
    const BackupResult kept = backup.Keep();
    EXPECT_EQ(kept.Failure, "");
    EXPECT_EQ(kept.Path, file + ".~2~");
    EXPECT_EQ(ReadBytes(file + ".~2~"), "first\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"smb.conf", "smb.conf.~1~", "smb.conf.~2~"}));

    // The newest backup holds these bytes already: none is made.
    PreparedBackup again(target);
    EXPECT_EQ(again.Keep().Path, "");
    EXPECT_EQ(Entries().size(), 3u);
}

TEST(ContentFingerprint, DependsOnTheBytesAloneNotOnHowTheyArePieced) {
    // Longer than a few of the 32-byte stripes the hash takes at a time, and not a whole number of them.
    const std::string text = "[global]\n   workgroup = OFFICE\n[data]\n   path = /srv/data\n   comment = the data\n";
    const ContentFingerprint whole = FingerprintOf(text);
    for (const std::size_t piece : {1u, 3u, 7u, 8u, 9u, 31u, 32u, 33u, 64u, 100u}) {
        FingerprintBuilder builder;
        for (std::size_t at = 0; at < text.size(); at += piece) builder.Add(std::string_view(text).substr(at, piece));
        EXPECT_EQ(builder.Result(), whole) << "pieces of " << piece;
    }
    const struct {
        const char* what;
        std::string other;
    } others[] = {
        {"one letter", "[global]\n   workgroup = OFFICF\n[data]\n   path = /srv/data\n   comment = the data\n"},
        {"a letter of the last stripe", "[global]\n   workgroup = OFFICE\n[data]\n   path = /srv/data\n   comment = the dat!\n"},
        {"two lines swapped", "[data]\n   path = /srv/data\n[global]\n   workgroup = OFFICE\n   comment = the data\n"},
        {"two stripes swapped", text.substr(32, 32) + text.substr(0, 32) + text.substr(64)},
        {"two words of a stripe swapped", text.substr(8, 8) + text.substr(0, 8) + text.substr(16)},
        {"a zero byte more", text + std::string(1, '\0')},
        {"one byte less", text.substr(0, text.size() - 1)},
        {"empty", ""},
    };
    for (const auto& o : others) EXPECT_NE(FingerprintOf(o.other), whole) << o.what;
    EXPECT_NE(FingerprintOf("a"), FingerprintOf(std::string("a\0", 2)));
}

// Only a carriage return right before a line feed goes, wherever the pieces are cut.
TEST(UnixLineEnds, TakeTheCarriageReturnsTheCopyInAddedWhereverThePiecesAreCut) {
    const struct {
        std::vector<std::string> pieces;
        std::string out;
    } cases[] = {
        {{"a\r\nb\r\n"}, "a\nb\n"},
        {{"a\r", "\nb"}, "a\nb"},
        {{"a\r", "b\r\n"}, "a\rb\n"},
        {{"a\r\r\n"}, "a\r\n"},
        {{"a\r"}, "a\r"},
        {{"a\r", "", "\n"}, "a\n"},
        {{"\r", "\r", "\n"}, "\r\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        UnixLineEnds ends([&](std::string_view piece) { out += piece; });
        for (const std::string& piece : c.pieces) ends.Write(piece);
        ends.Finish();
        EXPECT_EQ(out, c.out) << ::testing::PrintToString(c.pieces);
    }
}

} // namespace
} // namespace vellicor::testing
