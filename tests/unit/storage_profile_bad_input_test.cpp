// Files no editor would write: no crash, nothing cut, nothing lost.
#include "storage_fixture.h"

#include <chrono>

namespace vellicor {
namespace {

using testing::ReadBytes;
using testing::TempFolderTest;
using namespace std::string_literals;

// Most cases put exact bytes on disk, change them through ProfileFile and compare the whole file
// afterwards, so a byte lost or rewritten anywhere in it shows up.
class ProfileBadInput : public TempFolderTest {};

TEST_F(ProfileBadInput, EmptyFileGetsTheFirstSectionWithoutBlankLine) {
    const std::string path = FileWith("smb.conf", "");
    ProfileFile profile(path);
    // The stale entry proves that ReadSections clears the list it is given: on an empty file an
    // append would leave it standing.
    std::vector<std::string> sections{"stale"};
    profile.ReadSections(sections);
    EXPECT_TRUE(sections.empty());
    profile.WriteString("global", "workgroup", "W");
    profile.UpdateFile();
    // An empty file has no first line to take a line end from, so CRLF and a three-space indent
    // are what a new section gets.
    EXPECT_EQ(ReadBytes(path), "[global]\r\n   workgroup = W\r\n");
}

TEST_F(ProfileBadInput, MixedLineEndsStayPerLine) {
    const std::string path = FileWith("smb.conf", "[s]\na = 1\r\nb = 2\nc = 3\r\n");
    ProfileFile profile(path);
    EXPECT_EQ(profile.ReadString("s", "a", ""), "1");
    profile.WriteString("s", "a", "one");
    profile.WriteString("s", "d", "4"); // the file's line end is the one of its first line
    profile.UpdateFile();
    // Changing a replaces its value alone and keeps that line's own CRLF, while d, added after c,
    // takes the bare LF that ends "[s]".
    EXPECT_EQ(ReadBytes(path), "[s]\na = one\r\nb = 2\nc = 3\r\nd = 4\n");
}

TEST_F(ProfileBadInput, NulBytesAndInvalidUtf8PassThrough) {
    // The s suffix keeps the full length of the literal; as a plain C string it would end at the
    // NUL inside the section name.
    const std::string path = FileWith("smb.conf", "[sh\0re]\ncomment = a\0b\xff\n"s);
    ProfileFile profile(path);
    // Samba ends a value at a NUL byte; the bytes after it stay in the file.
    EXPECT_EQ(profile.ReadString("sh\0re"s, "comment", ""), "a");
    profile.WriteString("sh\0re"s, "path", "/\xc3\x28x\xff"s);
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[sh\0re]\ncomment = a\0b\xff\npath = /\xc3\x28x\xff\n"s);
    EXPECT_EQ(profile.ReadString("sh\0re"s, "path", ""), "/\xc3\x28x\xff"s);
}

TEST_F(ProfileBadInput, TenMegabyteLineIsNeitherCutNorLost) {
    const std::string big(10 * 1024 * 1024, 'x');
    const std::string path = FileWith("smb.conf", "[s]\r\nbig = " + big + "\r\nafter = 1\r\n");
    ProfileFile profile(path);
    EXPECT_EQ(profile.ReadString("s", "big", "").size(), big.size());
    profile.WriteString("s", "bigger", big + "y");
    profile.UpdateFile();
    // Forgetting the file makes the reads below parse it from disk; answered from memory, they
    // would not show a line cut while it was written.
    ProfileFile::ForgetFile(path);
    EXPECT_EQ(profile.ReadString("s", "bigger", ""), big + "y");
    EXPECT_EQ(profile.ReadString("s", "big", ""), big);
    EXPECT_EQ(profile.ReadString("s", "after", ""), "1");
}

TEST_F(ProfileBadInput, HundredThousandSectionsLoadInLinearTime) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += "[share" + std::to_string(i) + "]\n   path = /srv/" + std::to_string(i) + "\n";
    const std::string path = FileWith("smb.conf", bytes);
    ProfileFile profile(path);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> sections;
    profile.ReadSections(sections);
    ASSERT_EQ(sections.size(), 100000u);
    // One lookup per section: a search from the top each time would take about 100,000 x 100,000 /
    // 2, or five billion, steps.
    for (const auto& section : sections) ASSERT_FALSE(profile.ReadString(section, "path", "").empty());
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 30.0) << "a quadratic load would take hours";
    EXPECT_EQ(profile.ReadString("SHARE99999", "path", ""), "/srv/99999");
    profile.WriteString("share99999", "comment", "last");
    profile.UpdateFile();
    // The new key goes in the last section and copies the three-space indent of the path line
    // above it.
    EXPECT_EQ(ReadBytes(path), bytes + "   comment = last\n");
}

TEST_F(ProfileBadInput, ContinuationAtTheEndOfTheFile) {
    const std::string path = FileWith("smb.conf", "[s]\nk = a \\");
    ProfileFile profile(path);
    // With no next line to join, the backslash stays part of the value.
    EXPECT_EQ(profile.ReadString("s", "k", ""), "a \\");
    profile.WriteString("s", "j", "b");
    profile.UpdateFile();
    // The new line must not become part of the continued one: it gets an empty line to continue onto.
    EXPECT_EQ(ReadBytes(path), "[s]\nk = a \\\n\nj = b\n");
    // Had j been written straight after k, the backslash would have joined "j = b" to the value of
    // k, and j would not be found.
    EXPECT_EQ(profile.ReadString("s", "j", ""), "b");
}

} // namespace
} // namespace vellicor
