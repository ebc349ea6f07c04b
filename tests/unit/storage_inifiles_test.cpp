// The section store used by the service commands.
#include "storage_fixture.h"

#include "Error.h"
#include "IniFiles.h"

namespace vellicor {
namespace {

using testing::ReadBytes;
using testing::TempFolderTest;

class SectionStore : public TempFolderTest {};

// The file is read back right after CreateSection with no Flush call, so the call itself must
// reach the disk. The new header follows one blank line and takes the file's CRLF ends.
TEST_F(SectionStore, CreateSectionAppendsEmptyHeaderOnDisk) {
    const std::string path = FileWith("smb.conf", "[global]\r\n   workgroup = W\r\n");
    TIniFiles store(path);
    EXPECT_EQ(store.FlushFileName, path);
    EXPECT_FALSE(store.SectionExists("data"));
    store.CreateSection("data");
    EXPECT_TRUE(store.SectionExists("DATA"));
    EXPECT_EQ(ReadBytes(path), "[global]\r\n   workgroup = W\r\n\r\n[data]\r\n");
}

TEST_F(SectionStore, CreateSectionOnTakenNameThrowsAndWritesNothing) {
    const std::string bytes = "[Data]\r\npath = /d\r\n";
    const std::string path = FileWith("smb.conf", bytes);
    TIniFiles store(path);
    try {
        store.CreateSection("dATA");
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message carries the name as the caller spelled it, not the "Data" that stands in the
        // file.
        EXPECT_STREQ(e.what(), "Section dATA already exists");
    }
    EXPECT_THROW(store.AddSection("data", {"path=/x"}), Error);
    EXPECT_EQ(ReadBytes(path), bytes);
    // Taken as Samba matches names: Unicode case, and every spelling of the global section.
    const std::string other = "workgroup = W\r\n[DONN\xc3\x89" "ES]\r\n";
    TIniFiles unicode(FileWith("unicode.conf", other));
    // The literal is split because a hex escape takes every hex digit after it, so "\xa9es" would
    // read the "e" as part of the escape.
    EXPECT_THROW(unicode.CreateSection("donn\xc3\xa9" "es"), Error);
    // No [global] header is needed for the name to be taken: the workgroup line before the first
    // header already belongs to the global section.
    EXPECT_THROW(unicode.CreateSection("Global"), Error);
    EXPECT_EQ(ReadBytes(Path("unicode.conf")), other);
}

TEST_F(SectionStore, WriteSectionReplacesContentAndDropsOtherKeys) {
    const std::string path = FileWith("smb.conf", "[s]\r\n   path = /old\r\n   comment = c\r\n\r\n[t]\r\n");
    TIniFiles store(path);
    store.WriteSection("s", {"path=/new", "browseable=no"});
    // The new lines come out indented and with blanks around "=", though they were passed as
    // "path=/new". The blank line before [t] outlives the replaced keys.
    EXPECT_EQ(ReadBytes(path), "[s]\r\n   path = /new\r\n   browseable = no\r\n\r\n[t]\r\n");
    EXPECT_EQ(store.ReadString("s", "comment", "gone"), "gone");
}

TEST_F(SectionStore, MergeSectionReplacesWhereItStandsAndAddsTheRest) {
    const std::string path = FileWith("smb.conf", "[dst]\r\n   path = /old\r\n   comment = keep\r\n");
    TIniFiles store(path);
    // "DST" finds [dst] and leaves its header's spelling alone. path changes in place, comment
    // stays because no line names it, and writable goes after the last key.
    store.MergeSection("DST", {"path=/new", "writable=yes", "PATH=/second"});
    // A key named twice in the lines takes its first value.
    EXPECT_EQ(ReadBytes(path), "[dst]\r\n   path = /new\r\n   comment = keep\r\n   writable = yes\r\n");
}

TEST_F(SectionStore, MergeSectionIntoAbsentSectionAddsIt) {
    const std::string path = FileWith("smb.conf", "[src]\r\n   path = /p\r\n");
    TIniFiles store(path);
    std::vector<std::string> lines;
    store.ReadSectionValues("src", lines);
    store.MergeSection("Copy of src", lines);
    EXPECT_EQ(ReadBytes(path), "[src]\r\n   path = /p\r\n\r\n[Copy of src]\r\n   path = /p\r\n");
}

TEST_F(SectionStore, RenameByValuesWriteAndErase) {
    const std::string path = FileWith("smb.conf", "[old]\r\n   path = /p\r\n\r\n[next]\r\n   x = 1\r\n");
    TIniFiles store(path);
    std::vector<std::string> lines;
    // The values must be read before EraseSection, which takes them out of the store.
    store.ReadSectionValues("old", lines);
    store.WriteSection("new", lines);
    store.EraseSection("old");
    store.Flush();
    // The new section lands at the end, not where [old] stood. The blank line that followed the
    // old keys stays, so the file now begins with it.
    EXPECT_EQ(ReadBytes(path), "\r\n[next]\r\n   x = 1\r\n\r\n[new]\r\n   path = /p\r\n");
}

TEST_F(SectionStore, ManySectionsAreAllSeen) {
    // No 8192-byte cut of the section list: the last of many long names is still found.
    std::string bytes;
    // Each name has at least 35 characters, so 2000 of them come to over 70000, far past 8192.
    for (int i = 0; i < 2000; ++i) bytes += "[a-rather-long-section-name-number-" + std::to_string(i) + "]\n";
    TIniFiles store(FileWith("smb.conf", bytes));
    EXPECT_TRUE(store.SectionExists("a-rather-long-section-name-number-1999"));
}

} // namespace
} // namespace vellicor
