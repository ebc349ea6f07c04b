// The profile engine's cache and flush: a file is parsed once, re-read when it changes on disk, and
// written out whole or not at all.
#include "storage_fixture.h"

#include <fcntl.h>

#include "Error.h"
#include "FileSignature.h"
#include "HeapInUse.h"
#include "ProfileCache.h"
#include "IniFiles.h"

namespace vellicor {
namespace {

using testing::Expect;
using testing::ReadBytes;
using testing::TempFolderTest;
using testing::WriteBytes;

// The cases tell memory from disk by changing the file behind the engine's back and looking at
// which text the next read returns.
class ProfileCache : public TempFolderTest {
protected:
    // Sets the access and modification times to a whole second, so a case does not depend on how
    // fine the file system's clock is. The status-change time cannot be set this way; the system
    // moves it to the present.
    static void SetModifiedTime(const std::string& path, time_t seconds) {
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
};

TEST_F(ProfileCache, ChangeOnDiskIsSeenByTheNextCall) {
    const std::string path = FileWith("smb.conf", "[s]\nk = one\n");
    ProfileFile profile(path);
    EXPECT_EQ(profile.ReadString("s", "k", ""), "one");

    WriteBytes(path, "[s]\nk = three\n"); // other size
    EXPECT_EQ(profile.ReadString("s", "k", ""), "three");

    SetModifiedTime(path, 1000);
    // This read is for its effect alone: the cache now knows the file with time 1000, and the
    // change to 2000 below is measured against that.
    profile.ReadString("s", "k", "");
    WriteBytes(path, "[s]\nk = fours\n"); // same size, other time
    SetModifiedTime(path, 2000);
    EXPECT_EQ(profile.ReadString("s", "k", ""), "fours");

    // Same size and modification time to the nanosecond, but another file renamed into place.
    struct stat old {};
    ASSERT_EQ(::stat(path.c_str(), &old), 0);
    // "fives" has as many letters as "fours", so the size stays at 14 bytes and cannot give the
    // change away.
    WriteBytes(Path("other"), "[s]\nk = fives\n");
    const struct timespec times[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("other").c_str(), times, 0), 0);
    ASSERT_EQ(::rename(Path("other").c_str(), path.c_str()), 0);
    // These checks guard the setup: if size or modification time differed, the last read could
    // succeed without the inode or status-change time being looked at. Both files exist until the
    // rename, so their inodes must differ.
    struct stat replaced {};
    ASSERT_EQ(::stat(path.c_str(), &replaced), 0);
    ASSERT_EQ(replaced.st_size, old.st_size);
    ASSERT_EQ(replaced.st_mtim.tv_sec, old.st_mtim.tv_sec);
    ASSERT_EQ(replaced.st_mtim.tv_nsec, old.st_mtim.tv_nsec);
    ASSERT_NE(replaced.st_ino, old.st_ino);
    EXPECT_EQ(profile.ReadString("s", "k", ""), "fives");
}

// The status-change time of a file renamed into place is the system's to set, so only the signature
// itself shows that each of its parts alone tells a change, the inode above all.
// One operation looks at the file once: its later calls read what its first call read, and the next
// operation (or a call outside any) sees the change.
TEST_F(ProfileCache, AnOperationLooksAtTheFileOnceAndTheNextOneSeesAChange) {
    // Each text written from outside differs in length from the one before it ("one", "three",
    // "four", "fives"), so the size alone shows the change and no case here depends on timestamps.
    const std::string path = FileWith("smb.conf", "[s]\nk = one\n");
    ProfileFile profile(path);
    {
        const ProfileOperationScope operation;
        EXPECT_EQ(profile.ReadString("s", "k", ""), "one");
        WriteBytes(path, "[s]\nk = three\n");
        {
            const ProfileOperationScope nested; // part of the same operation
            EXPECT_EQ(profile.ReadString("s", "k", ""), "one");
        }
        // The end of the nested scope must not end the outer operation: a fresh look here would
        // return "three".
        EXPECT_EQ(profile.ReadString("s", "k", ""), "one");
        profile.WriteString("s", "other", "x"); // a write in it changes what it reads
        EXPECT_EQ(profile.ReadString("s", "other", ""), "x");
        // Drops the unflushed write of other together with the old text. Left pending, it would
        // keep the file in memory, and the next block would read "one" instead of "three".
        ProfileFile::ForgetFile(path);
    }
    {
        const ProfileOperationScope operation;
        EXPECT_EQ(profile.ReadString("s", "k", ""), "three");
        WriteBytes(path, "[s]\nk = four\n");
    }
    EXPECT_EQ(profile.ReadString("s", "k", ""), "four");
    {
        const ProfileOperationScope operation; // a file first read before it is looked at again
        EXPECT_EQ(profile.ReadString("s", "k", ""), "four");
        WriteBytes(path, "[s]\nk = fives\n");
    }
    // This scope lasts to the end of the test; its first read must look at the disk again,
    // although the previous operation had already read the file.
    const ProfileOperationScope operation;
    EXPECT_EQ(profile.ReadString("s", "k", ""), "fives");
}

TEST_F(ProfileCache, EachPartOfTheSignatureAloneTellsAChange) {
    struct stat info {};
    ASSERT_EQ(::stat(FileWith("smb.conf", "[s]\n").c_str(), &info), 0);
    const FileSignature read = SignatureOf(info);
    EXPECT_EQ(SignatureOf(info), read);
    // Each entry changes one field of a stat result. The nanoseconds wrap, so 999999999 becomes 0:
    // still a different value, and still within the valid range.
    const std::pair<const char*, void (*)(struct stat&)> changes[] = {
        {"device", [](struct stat& s) { ++s.st_dev; }},
        {"inode", [](struct stat& s) { ++s.st_ino; }},
        {"size", [](struct stat& s) { ++s.st_size; }},
        {"modified seconds", [](struct stat& s) { ++s.st_mtim.tv_sec; }},
        {"modified nanoseconds", [](struct stat& s) { s.st_mtim.tv_nsec = (s.st_mtim.tv_nsec + 1) % 1000000000; }},
        {"changed seconds", [](struct stat& s) { ++s.st_ctim.tv_sec; }},
        {"changed nanoseconds", [](struct stat& s) { s.st_ctim.tv_nsec = (s.st_ctim.tv_nsec + 1) % 1000000000; }},
    };
    for (const auto& [part, change] : changes) {
        // A fresh copy each time keeps the changes from adding up, so a part left out of the
        // comparison is named by its own failure.
        struct stat other = info;
        change(other);
        EXPECT_FALSE(SignatureOf(other) == read) << part;
    }
    // A missing file has a signature too: unlike that of an existing file, so appearing or
    // vanishing counts as a change, and equal for any two missing paths, so staying away does not.
    EXPECT_FALSE(SignatureOf(Path("missing")) == read);
    EXPECT_EQ(SignatureOf(Path("missing")), SignatureOf(Path("also missing")));
}

TEST_F(ProfileCache, UnflushedWritesOutliveAChangeOnDisk) {
    const std::string path = FileWith("smb.conf", "[s]\nk = disk\n");
    ProfileFile profile(path);
    profile.WriteString("s", "k", "mine");
    WriteBytes(path, "[s]\nk = someone else\n");
    // A second object for the same path sees the write, so pending changes belong to the file and
    // not to the object that made them.
    EXPECT_EQ(ProfileFile(path).ReadString("s", "k", ""), "mine");
    profile.UpdateFile();
    // The flush writes out the text in memory, so the other writer's version is replaced and not
    // merged.
    EXPECT_EQ(ReadBytes(path), "[s]\nk = mine\n");
}

// A run that ends with its work leaves a forgotten file's memory to the process's end: the file is
// forgotten all the same (the next read is of the disk), and the memory comes back when asked for.
TEST_F(ProfileCache, AFileForgottenWhileLeftToTheEndKeepsItsMemoryUntilGivenBack) {
    std::string text = "[global]\n   workgroup = W\n";
    // Over 1 MiB of text makes the memory of the parsed file stand out from the small allocations
    // around it.
    for (int i = 0; text.size() < (1u << 20); ++i) text += "[s" + std::to_string(i) + "]\n   path = /srv/" + std::to_string(i) + "\n";
    const std::string path = FileWith("smb.conf", text + "[s]\nk = first\n");
    // Taken after the text and the file are made, so what is added from here on comes from loading
    // and not from the test's own strings.
    const std::size_t before = ::testfiles::HeapInUse();
    EXPECT_EQ(ProfileFile(path).ReadString("s", "k", ""), "first");
    const std::size_t loaded = ::testfiles::HeapInUse();
    ASSERT_GT(loaded, before + text.size());

    // The switch has to be on before the file is forgotten, since it decides what forgetting does
    // with the memory.
    LeaveForgottenFilesToProcessEnd(true);
    ProfileFile::ForgetFile(path);
    EXPECT_GT(::testfiles::HeapInUse(), before + text.size()) << "the forgotten file's memory is kept";
    WriteBytes(path, "[s]\nk = second\n");
    EXPECT_EQ(ProfileFile(path).ReadString("s", "k", ""), "second");
    ProfileFile::ForgetFile(path);
    // Turning the switch off also releases what was kept so far. The limit below is half the
    // text's size, so for 1 MiB of text less than 512 KiB may remain above the starting level.
    LeaveForgottenFilesToProcessEnd(false);
    EXPECT_LT(::testfiles::HeapInUse(), before + text.size() / 2) << "and given back";

    EXPECT_EQ(ProfileFile(path).ReadString("s", "k", ""), "second");
    const std::size_t reloaded = ::testfiles::HeapInUse();
    ProfileFile::ForgetFile(path);
    EXPECT_LT(::testfiles::HeapInUse(), reloaded) << "without the leave, a forgotten file goes at once";
}

TEST_F(ProfileCache, WritesReachTheDiskOnlyWithTheFlush) {
    const std::string path = FileWith("smb.conf", "[s]\nk = old\n");
    ProfileFile profile(path);
    profile.WriteString("s", "k", "new");
    EXPECT_EQ(ReadBytes(path), "[s]\nk = old\n");
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[s]\nk = new\n");
}

TEST_F(ProfileCache, FlushWithoutChangesLeavesTheFileAlone) {
    const std::string path = FileWith("smb.conf", "[s]\nk = v\n");
    struct stat before {}, after {};
    ::stat(path.c_str(), &before);
    ProfileFile profile(path);
    profile.ReadString("s", "k", "");
    // Deleting a key that is not there changes nothing, so it must not mark the file as needing a
    // flush.
    profile.DeleteKey("s", "absent");
    profile.UpdateFile();
    ProfileFile(Path("never-touched")).UpdateFile();
    ::stat(path.c_str(), &after);
    // A flush that replaces the file would change its inode, and one that writes in place would
    // change its modification time; both are compared.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_FALSE(std::filesystem::exists(Path("never-touched")));
}

TEST_F(ProfileCache, FailedFlushThrowsAndKeepsTheWrites) {
    std::filesystem::create_directory(Path("sub"));
    const std::string path = Path("sub/smb.conf");
    ProfileFile profile(path);
    profile.WriteString("s", "k", "kept");
    // The write was taken while the folder existed; with the folder gone, the flush has nowhere to
    // put the file.
    std::filesystem::remove(Path("sub"));
    EXPECT_EQ(ErrorOf([&] { profile.UpdateFile(); }), "Unable to write to " + path);
    EXPECT_EQ(profile.ReadString("s", "k", ""), "kept");
    std::filesystem::create_directory(Path("sub"));
    // No value is written again here: the second flush has just what the failed one kept. The file
    // is new, so it gets CRLF and the three-space indent.
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[s]\r\n   k = kept\r\n");
}

TEST_F(ProfileCache, FlushKeepsPermissionBitsAndMakesNewFilesPrivate) {
    const std::string existing = FileWith("shared.conf", "[s]\n");
    ::chmod(existing.c_str(), 0644);
    ProfileFile(existing).WriteString("s", "k", "v");
    ProfileFile(existing).UpdateFile();
    // The replacement has to take over the old file's bits; one left with the 0600 of a new file
    // would shut out other readers.
    EXPECT_EQ(ModeOf(existing), 0644u);

    const std::string fresh = Path("fresh.conf");
    ProfileFile(fresh).WriteString("s", "k", "v");
    ProfileFile(fresh).UpdateFile();
    EXPECT_EQ(ModeOf(fresh), 0600u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 2);
}

TEST_F(ProfileCache, ForgetFileDropsUnflushedWrites) {
    const std::string path = FileWith("smb.conf", "[s]\nk = disk\n");
    ProfileFile profile(path);
    profile.WriteString("s", "k", "unsaved");
    ProfileFile::ForgetFile(path);
    EXPECT_EQ(profile.ReadString("s", "k", ""), "disk");
    // With the write forgotten there is nothing to flush, so the disk keeps its text even though
    // this object made the write.
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[s]\nk = disk\n");
}

TEST_F(ProfileCache, FolderInPlaceOfTheFileReadsEmptyAndRefusesWrites) {
    const std::string path = Path("smb.conf");
    std::filesystem::create_directory(path);
    // Drops anything held for this path, so the store starts from the folder that is there now.
    ProfileFile::ForgetFile(path);
    TIniFiles store(path);
    std::vector<std::string> sections{"stale"};
    store.ReadSections(sections);
    EXPECT_TRUE(sections.empty());
    const std::string unable = "Unable to write to " + path;
    // Each way of writing has to refuse at the call itself; taken into memory, the change would
    // have no file to go to at the flush.
    EXPECT_EQ(ErrorOf([&] { store.WriteString("s", "k", "v"); }), unable);
    EXPECT_EQ(ErrorOf([&] { store.EraseSection("s"); }), unable);
    EXPECT_EQ(ErrorOf([&] { store.CreateSection("s"); }), unable);
    EXPECT_EQ(ErrorOf([&] { store.WritePrivateProfileSection("s", {"k=v"}); }), unable);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(ProfileCache, UnreadableFileReadsEmptyAndIsNeverClobbered) {
    const std::string bytes = "[secret]\nk = v\n";
    // Root reads a file whatever its permission bits say, so the case needs an ordinary user.
    // Failures come back as text, and an empty string means that none was found.
    const std::string result = Unprivileged([&] {
        const std::string path = Path("smb.conf");
        WriteBytes(path, bytes);
        ::chmod(path.c_str(), 0200); // writable, not readable
        ProfileFile profile(path);
        std::string problems = Expect("read", profile.ReadString("secret", "k", "empty"), "empty");
        problems += Expect("write", ErrorOf([&] { profile.WriteString("secret", "k", "x"); }),
                           "Unable to write to " + path);
        // The unreadable file counts as empty in memory, so a flush that wrote this out would wipe
        // the secret section.
        profile.UpdateFile();
        ::chmod(path.c_str(), 0600);
        return problems + Expect("file", ReadBytes(path), bytes);
    });
    EXPECT_EQ(result, "");
}

} // namespace
} // namespace vellicor
