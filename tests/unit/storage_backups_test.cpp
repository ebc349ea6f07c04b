// Numbered backups beside a replaced file: their names, the limit, what they keep of the original,
// the listing, and failures that are reported instead of thrown.
#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "Backups.h"
#include "storage_fixture.h"

namespace vellicor::testing {
namespace {

class BackupsTest : public TempFolderTest {
protected:
    std::string Keep(const std::string& file, const std::string& bytes) {
        WriteBytes(file, bytes);
        const BackupResult result = KeepBackup(file);
        EXPECT_TRUE(result.Failure.empty()) << result.Failure;
        return result.Path;
    }
    std::vector<std::int64_t> Numbers(const std::string& file) {
        std::vector<std::int64_t> numbers;
        for (const BackupFile& backup : ListBackups(file)) numbers.push_back(backup.Number);
        return numbers;
    }
};

TEST_F(BackupsTest, EachBackupTakesOneMoreThanTheHighestNumber) {
    const std::string file = Path("smb.conf");
    EXPECT_EQ(Keep(file, "one\n"), file + ".~1~");
    EXPECT_EQ(Keep(file, "two\n"), file + ".~2~");
    EXPECT_EQ(ReadBytes(file + ".~1~"), "one\n");
    EXPECT_EQ(ReadBytes(file + ".~2~"), "two\n");
    // A gap or a stranger's names change nothing: the highest number counts, as for cp.
    WriteBytes(file + ".~7~", "seven\n");
    WriteBytes(file + ".~07~", "not ours\n");
    WriteBytes(file + ".~x~", "not ours\n");
    WriteBytes(Path("smb.conf2.~9~"), "another file's\n");
    EXPECT_EQ(Keep(file, "three\n"), file + ".~8~");
    EXPECT_EQ(ReadBytes(Path("smb.conf.~07~")), "not ours\n");
}

// The newest five stay, and the oldest: the file as it was before the first save changed it.
TEST_F(BackupsTest, TheNewestFiveStayAndTheOldest) {
    const std::string file = Path("smb.conf");
    for (int i = 1; i <= 8; ++i) Keep(file, "version " + std::to_string(i) + "\n");
    EXPECT_EQ(Numbers(file), (std::vector<std::int64_t>{8, 7, 6, 5, 4, 1}));
    EXPECT_EQ(ReadBytes(file + ".~1~"), "version 1\n");
    EXPECT_EQ(ReadBytes(file + ".~4~"), "version 4\n");
    EXPECT_FALSE(std::filesystem::exists(file + ".~3~"));
    EXPECT_FALSE(std::filesystem::exists(file + ".~2~"));
}

// Content that the newest backup holds already is not kept again: saves without an edit would push the
// real history out. Content seen before, but not just before, is history and is kept.
TEST_F(BackupsTest, NoBackupRepeatsTheNewest) {
    const std::string file = Path("smb.conf");
    EXPECT_EQ(Keep(file, "original\n"), file + ".~1~");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Keep(file, "original\n"), "");
    EXPECT_EQ(Numbers(file), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(Keep(file, "edited\n"), file + ".~2~");
    EXPECT_EQ(Keep(file, "edited\n"), "");
    EXPECT_EQ(Keep(file, "original\n"), file + ".~3~");
    EXPECT_EQ(Numbers(file), (std::vector<std::int64_t>{3, 2, 1}));
}

// The newest backup counts as the same only when it holds the very bytes: not when it has the same
// length, nor when one starts as the other does, also where the files run over many blocks.
TEST_F(BackupsTest, TheNewestIsTheSameOnlyByteForByte) {
    const std::string file = Path("smb.conf");
    std::string large(300000, 'x');
    std::string largeChanged = large;
    largeChanged[200000] = 'y';
    const struct {
        std::string bytes;
        bool kept;
    } steps[] = {
        {"original\n", true}, {"origina!\n", true}, {"origina!\n", false}, {"origina!\nmore\n", true},
        {"origina!\n", true},  {large, true},        {large, false},       {largeChanged, true},
        {large + "x", true},   {large + "x", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.bytes.substr(0, 20) + " of " + std::to_string(step.bytes.size()) + " bytes");
        EXPECT_EQ(!Keep(file, step.bytes).empty(), step.kept);
    }
}

// Numbers of any length count: a planted ~999999999~ gives the next backup a tenth digit, and the
// newest five (and the oldest) are kept by number whatever their digits.
TEST_F(BackupsTest, NumbersOfAnyLengthCountForTheNextAndForWhichStay) {
    const std::string file = Path("smb.conf");
    for (const char* planted : {"999999996", "999999997", "999999998", "999999999"})
        WriteBytes(file + ".~" + planted + "~", std::string("planted ") + planted + "\n");
    EXPECT_EQ(Keep(file, "one\n"), file + ".~1000000000~");
    EXPECT_EQ(Keep(file, "two\n"), file + ".~1000000001~");
    EXPECT_EQ(Keep(file, "three\n"), file + ".~1000000002~");
    // By number, not by text: "999999997" sorts after "1000000002" as text. The oldest stays as well.
    EXPECT_EQ(Numbers(file),
              (std::vector<std::int64_t>{1000000002, 1000000001, 1000000000, 999999999, 999999998, 999999996}));
    EXPECT_EQ(ReadBytes(file + ".~1000000000~"), "one\n");
}

// Past the highest number there can be the backup is refused with a message that names the highest one,
// and nothing changes; a name with more digits than any number is still the highest.
TEST_F(BackupsTest, PastTheHighestNumberTheBackupIsRefusedAndEverythingStays) {
    const std::string file = Path("smb.conf");
    for (const std::string& digits : {std::string("999999999999999999"), std::string(30, '7')}) {
        SCOPED_TRACE(digits);
        const std::string highest = file + ".~" + digits + "~";
        WriteBytes(highest, "planted\n");
        WriteBytes(file, "current\n");
        const BackupResult result = KeepBackup(file);
        EXPECT_EQ(result.Path, "");
        EXPECT_EQ(result.Failure, "the numbered backups beside it have reached the highest number, " + highest +
                                      "; move the highest ones away to keep backups again");
        EXPECT_EQ(ReadBytes(file), "current\n");
        EXPECT_EQ(ReadBytes(highest), "planted\n");
        ASSERT_EQ(ListBackups(file).size(), 1u);
        EXPECT_EQ(ListBackups(file)[0].Number, digits.size() > 18 ? LastBackupNumber + 1 : LastBackupNumber);
        std::filesystem::remove(highest);
    }
}

// Whatever stands at a number (a folder, a link, a pipe) takes it: the next backup goes past it, never
// into or over it, and only regular files are listed.
TEST_F(BackupsTest, AnythingAtANumberTakesItAndOnlyFilesAreListed) {
    const std::string file = Path("smb.conf");
    std::filesystem::create_directory(file + ".~1~");
    ASSERT_EQ(::symlink(Path("elsewhere").c_str(), (file + ".~2~").c_str()), 0);
    EXPECT_EQ(Keep(file, "one\n"), file + ".~3~");
    EXPECT_EQ(Numbers(file), (std::vector<std::int64_t>{3}));
    EXPECT_TRUE(std::filesystem::is_directory(file + ".~1~"));
    EXPECT_FALSE(std::filesystem::exists(Path("elsewhere")));
}

TEST_F(BackupsTest, ABackupHasTheModeTimeAndOwnerOfTheOriginal) {
    const std::string file = Path("smb.conf");
    WriteBytes(file, "x\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 12345, 23456), 0);
    }
    const BackupResult result = KeepBackup(file);
    ASSERT_FALSE(result.Path.empty()) << result.Failure;
    struct stat backup {};
    ASSERT_EQ(::stat(result.Path.c_str(), &backup), 0);
    EXPECT_EQ(backup.st_mode & 07777, 0640u);
    EXPECT_EQ(backup.st_mtim.tv_sec, 1000000000);
    if (root) {
        EXPECT_EQ(backup.st_uid, 12345u);
        EXPECT_EQ(backup.st_gid, 23456u);
    }
    ASSERT_EQ(ListBackups(file).size(), 1u);
    EXPECT_EQ(ListBackups(file)[0].ModifiedSeconds, 1000000000);
}

TEST_F(BackupsTest, ALinkIsBackedUpBesideItsTarget) {
    const std::string target = Path("real.conf");
    WriteBytes(target, "x\n");
    ASSERT_EQ(::symlink("real.conf", Path("link.conf").c_str()), 0);
    EXPECT_EQ(KeepBackup(Path("link.conf")).Path, target + ".~1~");
    EXPECT_EQ(ListBackups(Path("link.conf")).size(), 1u);
}

TEST_F(BackupsTest, NoFileNeedsNoBackup) {
    const BackupResult result = KeepBackup(Path("absent.conf"));
    EXPECT_TRUE(result.Path.empty());
    EXPECT_TRUE(result.Failure.empty());
    EXPECT_TRUE(ListBackups(Path("absent.conf")).empty());
}

TEST_F(BackupsTest, AReadOnlyFolderIsAFailureThatLeavesEverythingAsItWas) {
    const std::string file = Path("smb.conf");
    WriteBytes(file, "x\n");
    const std::string failure = Unprivileged([&] {
        if (::chmod(folder_.c_str(), 0500) != 0) return std::string("chmod failed");
        const BackupResult result = KeepBackup(file);
        ::chmod(folder_.c_str(), 0700);
        if (!result.Path.empty()) return "a backup was written: " + result.Path;
        if (result.Failure != "File access denied") return "failure: " + result.Failure;
        if (!ListBackups(file).empty()) return std::string("a backup is listed");
        return std::string();
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ReadBytes(file), "x\n");
}

} // namespace
} // namespace vellicor::testing
