// Writing through the profile engine: only the lines that must change do, in the file's own style.
#include "storage_fixture.h"

namespace vellicor {
namespace {

using testing::ReadBytes;
using testing::TempFolderTest;
using namespace std::string_literals;

class ProfileWrite : public TempFolderTest {
protected:
    // Applies change to a file of these bytes, flushes, and gives the bytes on disk.
    template <typename Change>
    std::string After(const std::string& bytes, Change change) {
        const std::string path = FileWith("smb.conf", bytes);
        ProfileFile profile(path);
        change(profile);
        profile.UpdateFile();
        return ReadBytes(path);
    }
};

TEST_F(ProfileWrite, ReplacedValueKeepsIndentSpellingAndSpacing) {
    EXPECT_EQ(After("# top\r\n[global]\r\n\tWork Group   =  OLD\r\n  log level=1\r\n",
                    [](ProfileFile& p) { p.WriteString("GLOBAL", "workgroup", "NEW"); }),
              "# top\r\n[global]\r\n\tWork Group   =  NEW\r\n  log level=1\r\n");
}

TEST_F(ProfileWrite, NewKeyFollowsLastKeyLineInItsStyle) {
    EXPECT_EQ(After("[a]\r\n\tpath\t= /a\r\n# closing comment\r\n\r\n[b]\r\n",
                    [](ProfileFile& p) { p.WriteString("a", "comment", "Share A"); }),
              "[a]\r\n\tpath\t= /a\r\n\tcomment\t= Share A\r\n# closing comment\r\n\r\n[b]\r\n");
}

TEST_F(ProfileWrite, NewKeyIsWrittenTrimmedAndFoundWithoutRegardToCase) {
    EXPECT_EQ(After("[Homes]\r\n", [](ProfileFile& p) {
                  p.WriteString("HOMES", "  browseable ", "no");
                  p.WriteString("homes", "Browse Able", "yes");
              }),
              "[Homes]\r\n   browseable = yes\r\n");
}

TEST_F(ProfileWrite, NewKeyInSectionWithoutKeysGoesBelowHeaderInDefaultStyle) {
    EXPECT_EQ(After("[a]\r\n\r\n[b]\r\n", [](ProfileFile& p) { p.WriteString("a", "path", "/a"); }),
              "[a]\r\n   path = /a\r\n\r\n[b]\r\n");
}

TEST_F(ProfileWrite, NewSectionGoesAtEndAfterOneBlankLine) {
    EXPECT_EQ(After("[a]\r\nx = 1\r\n", [](ProfileFile& p) { p.WriteString("New", "path", "/n"); }),
              "[a]\r\nx = 1\r\n\r\n[New]\r\n   path = /n\r\n");
    EXPECT_EQ(After("[a]\r\nx = 1\r\n\r\n", [](ProfileFile& p) { p.WriteString("New", "path", "/n"); }),
              "[a]\r\nx = 1\r\n\r\n[New]\r\n   path = /n\r\n");
}

TEST_F(ProfileWrite, NewFileUsesDosLineEnds) {
    const std::string path = Path("new.conf");
    ProfileFile profile(path);
    profile.WriteString("global", "workgroup", "W");
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[global]\r\n   workgroup = W\r\n");
}

TEST_F(ProfileWrite, WrittenLinesUseTheFilesLineEnd) {
    EXPECT_EQ(After("[a]\nx = 1\n", [](ProfileFile& p) { p.WriteString("a", "y", "2"); }), "[a]\nx = 1\ny = 2\n");
    // A working copy of a DOS file: CR CR LF throughout, the new line too.
    EXPECT_EQ(After("[a]\r\r\nx = 1\r\r\n", [](ProfileFile& p) {
                  p.WriteString("a", "x", "3");
                  p.WriteString("a", "y", "2");
              }),
              "[a]\r\r\nx = 3\r\r\ny = 2\r\r\n");
}

TEST_F(ProfileWrite, KeyGivenTwiceChangesOnlyItsLastLine) {
    EXPECT_EQ(After("[s]\r\npath = /1\r\nx = y\r\nPATH = /2\r\n",
                    [](ProfileFile& p) { p.WriteString("s", "path", "/3"); }),
              "[s]\r\npath = /1\r\nx = y\r\nPATH = /3\r\n");
    EXPECT_EQ(After("[s]\r\npath = /1\r\nx = y\r\nread only = no\r\nreadonly = yes\r\n",
                    [](ProfileFile& p) { p.DeleteKey("s", "read only"); }),
              "[s]\r\npath = /1\r\nx = y\r\n");
}

TEST_F(ProfileWrite, ContinuedKeyIsReplacedWhole) {
    EXPECT_EQ(After("[s]\r\n  valid users = a, \\\r\n    b\r\nx = 1\r\n",
                    [](ProfileFile& p) { p.WriteString("s", "valid users", "c"); }),
              "[s]\r\n  valid users = c\r\nx = 1\r\n");
    EXPECT_EQ(After("[s]\r\n  valid users = a, \\\r\n    b\r\nx = 1\r\n",
                    [](ProfileFile& p) { p.DeleteKey("s", "validusers"); }),
              "[s]\r\nx = 1\r\n");
}

TEST_F(ProfileWrite, HeaderGivenTwiceIsWrittenAsOneSection) {
    EXPECT_EQ(After("[s]\na = 1\n[t]\n[S]\na = 2\n", [](ProfileFile& p) { p.WriteString("s", "a", "3"); }),
              "[s]\na = 1\n[t]\n[S]\na = 3\n");
    EXPECT_EQ(After("[s]\na = 1\n[t]\nt = 1\n[S]\nb = 2\n", [](ProfileFile& p) { p.EraseSection("s"); }),
              "[t]\nt = 1\n");
}

TEST_F(ProfileWrite, EraseSectionKeepsTheCommentsIntroducingTheNext) {
    EXPECT_EQ(After("[a]\r\nx = 1\r\n\r\n[b]\r\n# inside b\r\ny = 2\r\n\r\n# printers follow\r\n[c]\r\n",
                    [](ProfileFile& p) { p.EraseSection("B"); }),
              "[a]\r\nx = 1\r\n\r\n\r\n# printers follow\r\n[c]\r\n");
}

TEST_F(ProfileWrite, DeleteOfAbsentKeyOrSectionChangesNothing) {
    const std::string bytes = "[a]\nx = 1";
    EXPECT_EQ(After(bytes,
                    [](ProfileFile& p) {
                        p.DeleteKey("a", "y");
                        p.DeleteKey("b", "x");
                        p.EraseSection("b");
                    }),
              bytes);
}

TEST_F(ProfileWrite, LastLineWithoutNewlineIsKeptOrClosedWhenLinesFollow) {
    EXPECT_EQ(After("[a]\r\nx = 1", [](ProfileFile& p) { p.WriteString("a", "x", "2"); }), "[a]\r\nx = 2");
    EXPECT_EQ(After("[a]\r\nx = 1", [](ProfileFile& p) { p.WriteString("a", "y", "2"); }),
              "[a]\r\nx = 1\r\ny = 2\r\n");
}

TEST_F(ProfileWrite, WritePrivateProfileSectionReplacesContent) {
    EXPECT_EQ(After("[a]\r\n  x = 1\r\n  # gone\r\n  y = 2\r\n\r\n[b]\r\n",
                    [](ProfileFile& p) { p.WritePrivateProfileSection("a", {"z=3", "w = 4 "}); }),
              "[a]\r\n  z = 3\r\n  w = 4\r\n\r\n[b]\r\n");
    EXPECT_EQ(After("[a]\r\nx=1\r\n", [](ProfileFile& p) { p.WritePrivateProfileSection("n", {}); }),
              "[a]\r\nx=1\r\n\r\n[n]\r\n");
}

TEST_F(ProfileWrite, SectionLinesAndRenameKeepRawLines) {
    const std::string body = "[old]\r\n  # why\r\n  path = /p \\\r\n    /q\r\n\r\n";
    EXPECT_EQ(After(body + "[x]\r\n",
                    [](ProfileFile& p) {
                        p.WriteSectionLines("copy", p.ReadSectionLines("old"));
                        EXPECT_TRUE(p.RenameSection("OLD", "New Name"));
                        EXPECT_FALSE(p.RenameSection("absent", "y"));
                    }),
              "[New Name]\r\n  # why\r\n  path = /p \\\r\n    /q\r\n\r\n[x]\r\n\r\n[copy]\r\n  # why\r\n"
              "  path = /p \\\r\n    /q\r\n\r\n");
}

TEST_F(ProfileWrite, RenameKeepsHeaderSpacing) {
    EXPECT_EQ(After("  [ homes ]  ; trailing\nx=1\n", [](ProfileFile& p) { p.RenameSection(" homes ", " HOMES "); }),
              "  [ HOMES ]  ; trailing\nx=1\n");
}

TEST_F(ProfileWrite, EmptyValueLeavesNoTrailingBlank) {
    EXPECT_EQ(After("[s]\r\n   path = /a\r\n", [](ProfileFile& p) {
                  p.WriteString("s", "path", "");
                  p.WriteString("s", "comment", "");
              }),
              "[s]\r\n   path =\r\n   comment =\r\n");
}

TEST_F(ProfileWrite, RawLinesGivenAsSectionContentAreReadAsTheServerWould) {
    const std::string path = FileWith("smb.conf", "[s]\r\nx = 1\r\n");
    ProfileFile profile(path);
    profile.WritePrivateProfileSection("s", {"y=2", "# y = 3", "[t] = 4", "z=3"});
    std::vector<std::string> sections;
    profile.ReadSections(sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"s", "t"}));
    EXPECT_EQ(profile.ReadString("t", "z", ""), "3");
    EXPECT_EQ(profile.ReadString("s", "y", ""), "2");
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[s]\r\ny = 2\r\n# y = 3\r\n[t] = 4\r\nz = 3\r\n");
}

TEST_F(ProfileWrite, ValueSambaCouldNotReadBackIsRefusedAndChangesNothing) {
    const std::string bytes = "[s]\r\n   path = /a\r\n   comment = c\r\n";
    const std::string path = FileWith("smb.conf", bytes);
    ProfileFile profile(path);
    const struct {
        std::string key, value, message;
    } cases[] = {
        {"path", "\\\\server\\share\\", "the value of \"path\" ends in \"\\\", which Samba would join with the next line"},
        {"new", "x\\  ", "the value of \"new\" ends in \"\\\", which Samba would join with the next line"},
        {"comment", "one\ntwo", "the value of \"comment\" holds a line break, which would end the line there"},
        {"comment", "one\rtwo", "the value of \"comment\" holds a line break, which would end the line there"},
        {"comment", "a\0b"s, "the value of \"comment\" holds a NUL byte, at which Samba would end the value"},
        {"comment", "a\x1a" "b", "the value of \"comment\" holds a Ctrl-Z, at which the copy of the file would end"},
        {"[t] x", "1", "the key \"[t] x\" starts with \"[\", which Samba would read as a section header or a comment"},
        {"# x", "1", "the key \"# x\" starts with \"#\", which Samba would read as a section header or a comment"},
        {"a=b", "1", "the key \"a=b\" holds a line break, NUL byte, Ctrl-Z or \"=\", which Samba would not read as the key"},
        {"  ", "1", "a key without a name cannot be written: Samba would refuse the file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { profile.WriteString("s", c.key, c.value); }), c.message) << c.key;
        EXPECT_EQ(ErrorOf([&] { profile.WriteString("new section", c.key, c.value); }), c.message) << c.key;
    }
    EXPECT_EQ(profile.ReadString("s", "path", ""), "/a");
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), bytes);
    // A backslash inside a value is no continuation.
    profile.WriteString("s", "path", "\\\\server\\share");
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[s]\r\n   path = \\\\server\\share\r\n   comment = c\r\n");
}

TEST_F(ProfileWrite, RawLastLineEndingInBackslashKeepsTheNextHeaderAHeader) {
    EXPECT_EQ(After("[s]\n[t]\nx = 1\n", [](ProfileFile& p) { p.WriteSectionLines("s", {"path = /a \\"}); }),
              "[s]\npath = /a \\\n\n[t]\nx = 1\n");
    EXPECT_EQ(After("[s]\n[t]\nx = 1\n", [](ProfileFile& p) { p.WritePrivateProfileSection("s", {"words \\"}); }),
              "[s]\nwords \\\n\n[t]\nx = 1\n");
    // Every closing backslash takes one line: two of them need two empty lines.
    EXPECT_EQ(After("[s]\n[t]\nx = 1\n", [](ProfileFile& p) { p.WriteSectionLines("s", {"w \\\\"}); }),
              "[s]\nw \\\\\n\n\n[t]\nx = 1\n");
}

} // namespace
} // namespace vellicor
