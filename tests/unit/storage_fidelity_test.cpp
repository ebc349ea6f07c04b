// Nothing the caller did not change is lost: every byte of a file survives parsing, and a real
// configuration (Debian's sample smb.conf) survives the whole road through the working copy.
#include "storage_fixture.h"

#include "ProfileDocument.h"
#include "WorkingCopy.h"

namespace vellicor {
namespace {

using testing::ReadBytes;
using testing::TempFolderTest;
using namespace std::string_literals;

// Shared by the round trip and the fixture below. The tests only read this file; the edits go to a
// working copy in the temporary folder.
const std::string DebianSample = std::string(VELLICOR_TEST_DATA) + "/debian-smb.conf";

// Only the first match is replaced, so from must be long enough to name the right place. A missing
// from fails the test but gives the text back unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // replace at npos would throw std::out_of_range and hide the failure reported above.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(ProfileFidelity, ParseAndSerializeGiveBackEveryByte) {
    // The sample with NUL bytes needs its s suffix: as a plain literal it would end at the first
    // NUL and test just "[a".
    const std::string samples[] = {
        "",
        "\n",
        "no newline at all",
        "[a]\nx = 1",
        "[a]\r\nx = 1\r\n",
        "[a]\nx = 1\r\ny = 2\r\r\nz = 3\r",
        "[a]\r\rx\r= 1\n",
        "[a\0b]\nk\0ey = va\0lue\n\0\n"s,
        "[caf\xc3\xa9]\nname = \xff\xfe\x80 invalid utf-8\n",
        "  [ spaced ]  # trailing text\n\t key\t=\tvalue\t \n",
        "[unclosed\nx = 1 \\\n",
        "x = before any header\n# c\n[s]\n",
        "[s]\nk = a \\\n\\\n  b\\",
        "\xef\xbb\xbf[global]\nworkgroup = W\n",
        ReadBytes(DebianSample),
    };
    for (const std::string& bytes : samples) EXPECT_EQ(ProfileDocument::Parse(bytes).Serialize(), bytes);
}

class DebianSampleRoad : public TempFolderTest {
protected:
    void SetUp() override {
        // The base class goes first, as it fills folder_, which is still empty before that.
        TempFolderTest::SetUp();
        original_ = ReadBytes(DebianSample);
        // An empty or cut-short sample would let the byte comparisons pass with next to nothing
        // compared.
        ASSERT_GT(original_.size(), 1000u);
        SetWorkFolders(folder_, folder_);
        work_ = FreeWorkFileName(DebianSample);
        CopyUnixToDos(DebianSample, work_);
    }
    void TearDown() override {
        // The working copy goes before the base class removes the folder.
        DeleteWorkFile(work_);
        TempFolderTest::TearDown();
    }
    std::string SavedCopy() {
        // The tests edit through a ProfileFile of their own on the same path. UpdateFile comes
        // before the copy, so that what is read back includes those edits.
        ProfileFile(work_).UpdateFile();
        CopyDosToUnix(work_, Path("saved.conf"));
        return ReadBytes(Path("saved.conf"));
    }
    std::string original_;
    std::string work_;  // the working copy of the sample
};

TEST_F(DebianSampleRoad, ReadsTheServersView) {
    ProfileFile profile(work_);
    std::vector<std::string> sections;
    profile.ReadSections(sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"global", "homes", "printers", "print$"}));
    EXPECT_EQ(profile.ReadString("global", "workgroup", ""), "WORKGROUP");
    // Asked in another spelling than the file's: the section in capitals, the key without its
    // blank.
    EXPECT_EQ(profile.ReadString("GLOBAL", "logfile", ""), "/var/log/samba/log.%m");
    EXPECT_EQ(profile.ReadString("homes", "valid users", ""), "%S");
    EXPECT_EQ(profile.ReadString("printers", "path", ""), "/var/tmp");
    // Commented-out settings are no keys.
    EXPECT_EQ(profile.ReadString("global", "interfaces", "unset"), "unset");
    EXPECT_EQ(profile.ReadString("homes", "create mask", ""), "0700");
}

TEST_F(DebianSampleRoad, RewritingEveryValueUnchangedLeavesTheFileByteForByte) {
    ProfileFile profile(work_);
    std::vector<std::string> sections;
    profile.ReadSections(sections);
    for (const auto& section : sections) {
        std::vector<std::string> keys;
        profile.ReadSection(section, keys);
        // With no keys the loop below would write nothing and the test would pass without testing
        // anything.
        ASSERT_FALSE(keys.empty()) << section;
        for (const auto& key : keys) profile.WriteString(section, key, profile.ReadString(section, key, ""));
    }
    EXPECT_EQ(SavedCopy(), original_);
}

TEST_F(DebianSampleRoad, AnEditChangesOnlyItsLines) {
    ProfileFile profile(work_);
    profile.WriteString("global", "workgroup", "OFFICE");
    // A new key lands right after the last key of its section, with the indent of its neighbours,
    // and not after the commented-out sections that follow.
    profile.WriteString("homes", "writable", "yes");
    profile.DeleteKey("printers", "guest ok");
    profile.WriteString("Data", "path", "/srv/data");
    std::string expected = Replaced(original_, "   workgroup = WORKGROUP\n", "   workgroup = OFFICE\n");
    expected = Replaced(expected, "   valid users = %S\n", "   valid users = %S\n   writable = yes\n");
    // The two lines after "guest ok" are part of the match to pin it to the printers section,
    // since Replaced takes the first match.
    expected = Replaced(expected, "   guest ok = no\n   read only = yes\n   create mask = 0700\n",
                        "   read only = yes\n   create mask = 0700\n");
    expected += "[Data]\n   path = /srv/data\n"; // the sample already ends in a blank line
    EXPECT_EQ(SavedCopy(), expected);
}

TEST_F(DebianSampleRoad, RenamingAndErasingSectionsKeepTheirNeighbours) {
    ProfileFile profile(work_);
    ASSERT_TRUE(profile.RenameSection("print$", "drivers"));
    profile.EraseSection("homes");
    // The homes section goes up to its last key; the commented-out sections after it stay.
    const size_t from = original_.find("[homes]");
    const std::string lastKey = "   valid users = %S\n";
    // The search starts at the homes header, so an earlier equal line cannot match. The key line
    // is 20 bytes with its newline: found at p, the kept text resumes at p + 20.
    const size_t to = original_.find(lastKey, from) + lastKey.size();
    std::string expected = original_.substr(0, from) + original_.substr(to);
    // A rename touches the header alone; the section's keys stay as they were.
    expected = Replaced(expected, "[print$]", "[drivers]");
    EXPECT_EQ(SavedCopy(), expected);
}

} // namespace
} // namespace vellicor
