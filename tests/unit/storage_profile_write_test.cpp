// Writing through the profile engine: only the lines that must change do, in the file's own style.
#include "storage_fixture.h"

#include <functional>

namespace vellicor {
namespace {

using testing::ReadBytes;
using testing::TempFolderTest;
using namespace std::string_literals;

// Most tests here compare whole files byte for byte, so a change to any line that should have been
// left alone fails them.
class ProfileWrite : public TempFolderTest {
protected:
    // Applies change to a file of these bytes, flushes, and gives the bytes on disk.
    template <typename Change>
    std::string After(const std::string& bytes, Change change) {
        const std::string path = FileWith("smb.conf", bytes);
        ProfileFile profile(path);
        change(profile);
        // Writes stay in memory until this call. Without it the bytes read back would be the ones
        // the test started with.
        profile.UpdateFile();
        return ReadBytes(path);
    }
};

// Only the value is exchanged. The tab, the spelling "Work Group" and the uneven blanks around "="
// stay, although the caller asks for "workgroup".
TEST_F(ProfileWrite, ReplacedValueKeepsIndentSpellingAndSpacing) {
    EXPECT_EQ(After("# top\r\n[global]\r\n\tWork Group   =  OLD\r\n  log level=1\r\n",
                    [](ProfileFile& p) { p.WriteString("GLOBAL", "workgroup", "NEW"); }),
              "# top\r\n[global]\r\n\tWork Group   =  NEW\r\n  log level=1\r\n");
}

// A rewrite of the whole text sees the writes not yet flushed, and its text is read again as a file is.
TEST_F(ProfileWrite, RewriteTextStartsFromPendingWritesAndIsReadAgain) {
    std::string seen;
    const std::string path = FileWith("smb.conf", "[a]\r\n   path = /a\r\n");
    ProfileFile profile(path);
    // This write is not flushed, so it can reach the callback only if RewriteText builds its text
    // from memory and not from the disk.
    profile.WriteString("a", "comment", "pending");
    profile.RewriteText([&](const std::string& text) {
        seen = text;
        // The returned text replaces the whole content, so the callback has to give back what it
        // wants to keep and not just its addition.
        return text + "[b]\r\n   path = /b\r\n";
    });
    EXPECT_EQ(seen, "[a]\r\n   path = /a\r\n   comment = pending\r\n");
    EXPECT_EQ(profile.ReadString("b", "path", ""), "/b");  // before the flush: the cache holds it
    profile.UpdateFile();
    // The pending comment and the added section reach the disk together in one flush.
    EXPECT_EQ(ReadBytes(path), seen + "[b]\r\n   path = /b\r\n");
}

TEST_F(ProfileWrite, ARewriteThatThrowsChangesNothing) {
    const std::string path = FileWith("smb.conf", "[a]\r\n   path = /a\r\n");
    ProfileFile profile(path);
    // The callback throws before it has given a text, so there is nothing to take over. The error
    // passes through to the caller, and both the cached values and a later flush stay as they
    // were.
    EXPECT_THROW(profile.RewriteText([](const std::string&) -> std::string { throw Error("refused"); }), Error);
    EXPECT_EQ(profile.ReadString("a", "path", ""), "/a");
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[a]\r\n   path = /a\r\n");
}

// The new line copies the tab indent and the tab before "=" from the path line. It goes right
// below that line and not below the closing comment, which keeps its place at the end of the
// section.
TEST_F(ProfileWrite, NewKeyFollowsLastKeyLineInItsStyle) {
    EXPECT_EQ(After("[a]\r\n\tpath\t= /a\r\n# closing comment\r\n\r\n[b]\r\n",
                    [](ProfileFile& p) { p.WriteString("a", "comment", "Share A"); }),
              "[a]\r\n\tpath\t= /a\r\n\tcomment\t= Share A\r\n# closing comment\r\n\r\n[b]\r\n");
}

// The second write must find the line the first one left in memory, or the section would get two
// lines for one key. The spelling of the first write stays, without its outer blanks.
TEST_F(ProfileWrite, NewKeyIsWrittenTrimmedAndFoundWithoutRegardToCase) {
    EXPECT_EQ(After("[Homes]\r\n", [](ProfileFile& p) {
                  p.WriteString("HOMES", "  browseable ", "no");
                  p.WriteString("homes", "Browse Able", "yes");
              }),
              "[Homes]\r\n   browseable = yes\r\n");
}

// With no key line to copy the style from, the key gets three blanks of indent and one on each
// side of "=". It goes above the blank line, so the gap before [b] remains.
TEST_F(ProfileWrite, NewKeyInSectionWithoutKeysGoesBelowHeaderInDefaultStyle) {
    EXPECT_EQ(After("[a]\r\n\r\n[b]\r\n", [](ProfileFile& p) { p.WriteString("a", "path", "/a"); }),
              "[a]\r\n   path = /a\r\n\r\n[b]\r\n");
}

// The blank line is added only when the file does not already end in one, so both inputs give the
// same bytes.
TEST_F(ProfileWrite, NewSectionGoesAtEndAfterOneBlankLine) {
    EXPECT_EQ(After("[a]\r\nx = 1\r\n", [](ProfileFile& p) { p.WriteString("New", "path", "/n"); }),
              "[a]\r\nx = 1\r\n\r\n[New]\r\n   path = /n\r\n");
    EXPECT_EQ(After("[a]\r\nx = 1\r\n\r\n", [](ProfileFile& p) { p.WriteString("New", "path", "/n"); }),
              "[a]\r\nx = 1\r\n\r\n[New]\r\n   path = /n\r\n");
}

// A file that does not exist has no line end to copy, so CR LF is used. The first section of an
// empty file gets no blank line above it.
TEST_F(ProfileWrite, NewFileUsesDosLineEnds) {
    const std::string path = Path("new.conf");
    ProfileFile profile(path);
    profile.WriteString("global", "workgroup", "W");
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[global]\r\n   workgroup = W\r\n");
}

TEST_F(ProfileWrite, WrittenLinesUseTheFilesLineEnd) {
    // The new line also follows the key above it in having no indent.
    EXPECT_EQ(After("[a]\nx = 1\n", [](ProfileFile& p) { p.WriteString("a", "y", "2"); }), "[a]\nx = 1\ny = 2\n");
    // A working copy of a DOS file: CR CR LF throughout, the new line too.
    EXPECT_EQ(After("[a]\r\r\nx = 1\r\r\n", [](ProfileFile& p) {
                  p.WriteString("a", "x", "3");
                  p.WriteString("a", "y", "2");
              }),
              "[a]\r\r\nx = 3\r\r\ny = 2\r\r\n");
}

// Reading takes the last line of a repeated key, so changing that line is enough and the earlier
// one can stay. Deleting must remove both "read only" and "readonly", or the earlier value would
// come back into force.
TEST_F(ProfileWrite, KeyGivenTwiceChangesOnlyItsLastLine) {
    EXPECT_EQ(After("[s]\r\npath = /1\r\nx = y\r\nPATH = /2\r\n",
                    [](ProfileFile& p) { p.WriteString("s", "path", "/3"); }),
              "[s]\r\npath = /1\r\nx = y\r\nPATH = /3\r\n");
    EXPECT_EQ(After("[s]\r\npath = /1\r\nx = y\r\nread only = no\r\nreadonly = yes\r\n",
                    [](ProfileFile& p) { p.DeleteKey("s", "read only"); }),
              "[s]\r\npath = /1\r\nx = y\r\n");
}

// A continued value takes several lines of the file but is one value. If only its first line were
// replaced or removed, the "b" would be left behind as a stray line.
TEST_F(ProfileWrite, ContinuedKeyIsReplacedWhole) {
    EXPECT_EQ(After("[s]\r\n  valid users = a, \\\r\n    b\r\nx = 1\r\n",
                    [](ProfileFile& p) { p.WriteString("s", "valid users", "c"); }),
              "[s]\r\n  valid users = c\r\nx = 1\r\n");
    EXPECT_EQ(After("[s]\r\n  valid users = a, \\\r\n    b\r\nx = 1\r\n",
                    [](ProfileFile& p) { p.DeleteKey("s", "validusers"); }),
              "[s]\r\nx = 1\r\n");
}

// Both parts count as one section: the write goes to the last line of the key, here in [S], and
// the erase removes both parts while [t] between them stays.
TEST_F(ProfileWrite, HeaderGivenTwiceIsWrittenAsOneSection) {
    EXPECT_EQ(After("[s]\na = 1\n[t]\n[S]\na = 2\n", [](ProfileFile& p) { p.WriteString("s", "a", "3"); }),
              "[s]\na = 1\n[t]\n[S]\na = 3\n");
    EXPECT_EQ(After("[s]\na = 1\n[t]\nt = 1\n[S]\nb = 2\n", [](ProfileFile& p) { p.EraseSection("s"); }),
              "[t]\nt = 1\n");
}

// Comments below a header go with that section, while those right above the next header belong to
// the next one. Two blank lines are left, the one that closed [a] and the one that stood before "#
// printers follow".
TEST_F(ProfileWrite, EraseSectionKeepsTheCommentsIntroducingTheNext) {
    EXPECT_EQ(After("[a]\r\nx = 1\r\n\r\n[b]\r\n# inside b\r\ny = 2\r\n\r\n# printers follow\r\n[c]\r\n",
                    [](ProfileFile& p) { p.EraseSection("B"); }),
              "[a]\r\nx = 1\r\n\r\n\r\n# printers follow\r\n[c]\r\n");
}

TEST_F(ProfileWrite, DeleteOfAbsentKeyOrSectionChangesNothing) {
    // The missing line feed at the end matters: a delete that finds nothing must not even close
    // the last line.
    const std::string bytes = "[a]\nx = 1";
    EXPECT_EQ(After(bytes,
                    [](ProfileFile& p) {
                        p.DeleteKey("a", "y");
                        p.DeleteKey("b", "x");
                        p.EraseSection("b");
                    }),
              bytes);
}

// A replaced last line stays without a line end, as it was. When a line is added below it, it has
// to be closed first, or "x = 1" and "y = 2" would run together.
TEST_F(ProfileWrite, LastLineWithoutNewlineIsKeptOrClosedWhenLinesFollow) {
    EXPECT_EQ(After("[a]\r\nx = 1", [](ProfileFile& p) { p.WriteString("a", "x", "2"); }), "[a]\r\nx = 2");
    EXPECT_EQ(After("[a]\r\nx = 1", [](ProfileFile& p) { p.WriteString("a", "y", "2"); }),
              "[a]\r\nx = 1\r\ny = 2\r\n");
}

// Each "key=value" entry is trimmed and written in the style the section had, so "z=3" becomes "
// z = 3". The old keys and the comment among them go, but the blank line before [b] stays. An
// empty list for an absent section still creates its header.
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
                        // WriteSectionLines writes the lines as they are, so the comment, the
                        // continuation and the closing blank line all reach the copy. The lines
                        // are read before the rename, while the section still answers to "old".
                        p.WriteSectionLines("copy", p.ReadSectionLines("old"));
                        // A rename touches just the header line, and the name is found in any
                        // case. For an absent section it returns false and does not create one.
                        EXPECT_TRUE(p.RenameSection("OLD", "New Name"));
                        EXPECT_FALSE(p.RenameSection("absent", "y"));
                    }),
              "[New Name]\r\n  # why\r\n  path = /p \\\r\n    /q\r\n\r\n[x]\r\n\r\n[copy]\r\n  # why\r\n"
              "  path = /p \\\r\n    /q\r\n\r\n");
}

// The blanks inside the brackets are part of the name, so both arguments carry them. The indent
// and the text after "]" stay. The new name matches the old one but for case, and this must not be
// refused as a name already in use.
TEST_F(ProfileWrite, RenameKeepsHeaderSpacing) {
    EXPECT_EQ(After("  [ homes ]  ; trailing\nx=1\n", [](ProfileFile& p) { p.RenameSection(" homes ", " HOMES "); }),
              "  [ HOMES ]  ; trailing\nx=1\n");
}

// The blank after "=" goes when the value is empty, but the one before it stays. The new comment
// key then copies its style from the emptied path line.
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
    // Entries that are no keys are written as given. "[t] = 4" therefore acts as a header and
    // "z=3" after it belongs to section t, not to s.
    profile.WritePrivateProfileSection("s", {"y=2", "# y = 3", "[t] = 4", "z=3"});
    std::vector<std::string> sections;
    profile.ReadSections(sections);
    // The new section must show before the flush, so what is in memory agrees with what a fresh
    // reading of the written file would give.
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
        // These are strings and not character pointers because one value holds a NUL, which would
        // cut a C string short. The "s" suffix on that row keeps the NUL when the string is built.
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
        // The same write is tried on a section that does not exist yet. The key and value must be
        // checked before the section is created, or a refused write would leave an empty header
        // for the next flush.
        EXPECT_EQ(ErrorOf([&] { profile.WriteString("new section", c.key, c.value); }), c.message) << c.key;
    }
    EXPECT_EQ(profile.ReadString("s", "path", ""), "/a");
    // This flush shows that no refused write left anything pending.
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), bytes);
    // A backslash inside a value is no continuation.
    profile.WriteString("s", "path", "\\\\server\\share");
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[s]\r\n   path = \\\\server\\share\r\n   comment = c\r\n");
}

// The closing backslash would join the next line to this one, and [t] would no longer be a header.
// An added empty line is joined in its place.
TEST_F(ProfileWrite, RawLastLineEndingInBackslashKeepsTheNextHeaderAHeader) {
    EXPECT_EQ(After("[s]\n[t]\nx = 1\n", [](ProfileFile& p) { p.WriteSectionLines("s", {"path = /a \\"}); }),
              "[s]\npath = /a \\\n\n[t]\nx = 1\n");
    // "words \" has no "=", so it is written as given, and this method needs the same empty line
    // after it.
    EXPECT_EQ(After("[s]\n[t]\nx = 1\n", [](ProfileFile& p) { p.WritePrivateProfileSection("s", {"words \\"}); }),
              "[s]\nwords \\\n\n[t]\nx = 1\n");
    // Every closing backslash takes one line: two of them need two empty lines.
    EXPECT_EQ(After("[s]\n[t]\nx = 1\n", [](ProfileFile& p) { p.WriteSectionLines("s", {"w \\\\"}); }),
              "[s]\nw \\\\\n\n\n[t]\nx = 1\n");
}

// Where a write lands, one file, one change and the bytes after it per row.
struct Placement {
    // Printed when the row fails, so it should state the rule that the row checks.
    const char* what;
    std::string before;
    // Every lambda has a type of its own, so std::function is needed to keep them in one array.
    std::function<void(ProfileFile&)> change;
    std::string after;
};

// A write to an existing key changes the line its value is read from. A new key goes below the
// last key of the last part of its section that has keys: with keys above and under [Global] and
// an empty [glo bal] later, it lands under [Global]. If an include closes that part, the key goes
// above the include. A new global section is put before the first header and the comments right
// above it, while other new sections go to the end.
TEST_F(ProfileWrite, WritesLandWhereSambaReadsThem) {
    // Copies and rewrites treat comments right above a header as part of that section. Copying [a]
    // repeats "# about a" but leaves "# about b" with [b], and rewriting [u] keeps "# about v". A
    // copy follows the first part of its source and gathers the bodies of all parts: [a] with x =
    // 1 and a later [A] with y = 2 give one [c] holding both.
    const Placement cases[] = {
        {"global key before the first header changes where it stands", "workgroup = A\n[s]\npath = /s\n",
         [](ProfileFile& p) { p.WriteString("GLOBAL", "workgroup", "B"); }, "workgroup = B\n[s]\npath = /s\n"},
        {"new global key follows the preamble's keys", "# top\nworkgroup = A\n\n[s]\npath = /s\n",
         [](ProfileFile& p) { p.WriteString("global", "log level", "1"); },
         "# top\nworkgroup = A\nlog level = 1\n\n[s]\npath = /s\n"},
        {"new global key goes to the last global part with keys",
         "workgroup = A\n[Global]\nsecurity = user\n[s]\npath = /s\n[glo bal]\n[t]\n",
         [](ProfileFile& p) { p.WriteString("globals", "log level", "1"); },
         "workgroup = A\n[Global]\nsecurity = user\nlog level = 1\n[s]\npath = /s\n[glo bal]\n[t]\n"},
        {"new global section goes before the first header, after the opening comments",
         "# opening\n\n# about s\n[s]\npath = /s\n", [](ProfileFile& p) { p.WriteString("GLOBAL", "workgroup", "W"); },
         "# opening\n\n[GLOBAL]\n   workgroup = W\n\n# about s\n[s]\npath = /s\n"},
        {"new global section in a file of sections only", "[s]\npath = /s\n",
         [](ProfileFile& p) { p.WriteString("global", "workgroup", "W"); },
         "[global]\n   workgroup = W\n\n[s]\npath = /s\n"},
        {"new key goes before an include that ends the section", "[s]\n  path = /s\n  include = /etc/more.conf\n[t]\n",
         [](ProfileFile& p) { p.WriteString("s", "comment", "c"); },
         "[s]\n  path = /s\n  comment = c\n  include = /etc/more.conf\n[t]\n"},
        {"an include before other keys does not end the section", "[s]\ninclude = /x\npath = /s\n",
         [](ProfileFile& p) { p.WriteString("s", "comment", "c"); }, "[s]\ninclude = /x\npath = /s\ncomment = c\n"},
        {"a key continued from a line of its own stays a key", "[s]\n\\\n [k] = 1\npath = /s\n",
         [](ProfileFile& p) { p.WriteString("s", "[k]", "2"); }, "[s]\n\\\n [k] = 2\npath = /s\n"},
        {"a key split over lines keeps the lines up to its \"=\"", "[s]\npa\\\nth = /a \\\n  /b\nx = 1\n",
         [](ProfileFile& p) { p.WriteString("s", "path", "/c"); }, "[s]\npa\\\nth = /c\nx = 1\n"},
        {"a header continued onto a key line keeps that line lost", "[x]\\\npath = /lost\n",
         [](ProfileFile& p) { p.WriteString("x", "path", "/new"); }, "[x]\\\npath = /lost\n   path = /new\n"},
        {"section names match by their Unicode upper case", "[DONN\xc3\x89" "ES]\npath = /d\n",
         [](ProfileFile& p) { p.WriteString("donn\xc3\xa9" "es", "path", "/e"); }, "[DONN\xc3\x89" "ES]\npath = /e\n"},
        {"an untrimmed name is another section", "[ x ]\npath = /a\n", [](ProfileFile& p) { p.WriteString("x", "path", "/b"); },
         "[ x ]\npath = /a\n\n[x]\n   path = /b\n"},
        {"erasing the global section keeps the opening comments",
         "# opening\nworkgroup = A\n# about s\n[s]\npath = /s\n[global]\nsecurity = user\n",
         [](ProfileFile& p) { p.EraseSection("GLOBAL"); }, "# opening\n# about s\n[s]\npath = /s\n"},
        {"section lines of a header given twice keep the comments closing its later parts",
         "[u]\na = 1\n[t]\n# about u\n[u]\nb = 2\n# about v\n[v]\n",
         [](ProfileFile& p) { p.WriteSectionLines("u", {"c = 3"}); }, "[u]\nc = 3\n[t]\n# about u\n# about v\n[v]\n"},
        {"section lines of a header given again right below it keep the comments closing the later part",
         "[u]\na = 1\n[u]\nb = 2\n# about v\n[v]\n",
         [](ProfileFile& p) { p.WriteSectionLines("u", {"c = 3"}); }, "[u]\nc = 3\n# about v\n[v]\n"},
        {"section keys of a header given again right below it keep the comments closing the later part",
         "[u]\na = 1\n[u]\nb = 2\n# about v\n[v]\n",
         [](ProfileFile& p) { p.WritePrivateProfileSection("u", {"c=3"}); }, "[u]\nc = 3\n# about v\n[v]\n"},
        {"an empty value filled takes one blank after \"=\" where the key has one before it",
         "[s]\n   comment =\n   path = /s\n", [](ProfileFile& p) { p.WriteString("s", "comment", "c"); },
         "[s]\n   comment = c\n   path = /s\n"},
        {"an empty value filled where the key stands right at \"=\"", "[s]\ncomment=\n",
         [](ProfileFile& p) { p.WriteString("s", "comment", "c"); }, "[s]\ncomment=c\n"},
        {"a value emptied keeps no blank after \"=\"", "[s]\n   comment = c\n",
         [](ProfileFile& p) { p.WriteString("s", "comment", ""); }, "[s]\n   comment =\n"},
        // A section's lines are its header, its body and the comment lines right above its header.
        {"a copy takes its source's introduction and leaves the next section's where it stands",
         "# about a\n[a]\npath = /a\n\n# about b\n[b]\npath = /b\n",
         [](ProfileFile& p) { EXPECT_TRUE(p.CopySection("A", "c")); },
         "# about a\n[a]\npath = /a\n\n# about a\n[c]\npath = /a\n\n# about b\n[b]\npath = /b\n"},
        {"a copy of the last section follows it after one blank line", "[a]\nx = 1\n# end of a\n",
         [](ProfileFile& p) { EXPECT_TRUE(p.CopySection("a", "c")); }, "[a]\nx = 1\n# end of a\n\n[c]\nx = 1\n# end of a\n"},
        {"a copy stays ahead of a later global part", "[global]\nworkgroup = W\n[a]\npath = /a\n[global]\nread only = no\n",
         [](ProfileFile& p) { EXPECT_TRUE(p.CopySection("a", "c")); },
         "[global]\nworkgroup = W\n[a]\npath = /a\n[c]\npath = /a\n[global]\nread only = no\n"},
        {"a copy of a header given twice is one section after the first", "[a]\nx = 1\n[b]\n[A]\ny = 2\n",
         [](ProfileFile& p) { EXPECT_TRUE(p.CopySection("a", "c")); }, "[a]\nx = 1\n[c]\nx = 1\ny = 2\n[b]\n[A]\ny = 2\n"},
        {"a copy keeps the header's spacing and closes a last line without a line feed", "  [ a ] ; share\nx = 1",
         [](ProfileFile& p) { EXPECT_TRUE(p.CopySection(" a ", "c")); }, "  [ a ] ; share\nx = 1\n\n  [c] ; share\nx = 1"},
        {"nothing to copy without a header", "workgroup = W\n[s]\n",
         [](ProfileFile& p) {
             // Keys before the first header make up a global section that can be read and written,
             // but it has no header line to copy. The answer is false, the same as for an absent
             // section.
             EXPECT_FALSE(p.CopySection("global", "c"));
             EXPECT_FALSE(p.CopySection("absent", "c"));
         },
         "workgroup = W\n[s]\n"},
        {"a replaced section goes with its comments; the source keeps its own and its place",
         "# about a\n[a]\nx = 1\n\n# about b\n[b]\ny = 2\n\n# about c\n[c]\n",
         [](ProfileFile& p) { EXPECT_TRUE(p.ReplaceSection("b", "a")); }, "# about a\n[b]\nx = 1\n\n\n# about c\n[c]\n"},
        {"onto the global section the source's body goes where the global section stands",
         "[global]\nworkgroup = W\n\n# about a\n[a]\npath = /a\n[g]\nworkgroup = G\n",
         [](ProfileFile& p) { EXPECT_TRUE(p.ReplaceSection("Global", "g")); },
         "[global]\nworkgroup = G\n\n# about a\n[a]\npath = /a\n"},
        {"renaming onto a global name", "[g]\nworkgroup = G\n[s]\n", [](ProfileFile& p) { EXPECT_TRUE(p.RenameSection("g", "Global")); },
         "[Global]\nworkgroup = G\n[s]\n"},
    };
    // Each row starts from its own bytes and a newly opened profile, so the order of the rows does
    // not matter. All of them are compared on this one line, so the message needs the row's name.
    for (const Placement& c : cases) EXPECT_EQ(After(c.before, c.change), c.after) << c.what;
}

TEST_F(ProfileWrite, CopyAndReplaceRefuseWhatTheyCannotWriteAndChangeNothing) {
    const std::string bytes = "[a]\nx = 1\n[b]\ny = 2\n";
    const std::string path = FileWith("smb.conf", bytes);
    ProfileFile profile(path);
    // "B" counts as taken because [b] matches it without regard to case. A copy under that name
    // would merge into the existing section instead of standing beside it.
    EXPECT_EQ(ErrorOf([&] { profile.CopySection("a", "B"); }), "Section B already exists");
    // A reader would end the name at its own "]", so the section would come back as "c".
    EXPECT_EQ(ErrorOf([&] { profile.CopySection("a", "c]"); }),
              "the section name \"c]\" holds \"]\" or a line feed, which Samba would not read as its name");
    // The first argument is the section to be replaced and the second its source, which takes over
    // that name. Both must exist. A missing one gives false and not an error, and the other
    // section stays as it is.
    EXPECT_FALSE(profile.ReplaceSection("absent", "a"));
    EXPECT_FALSE(profile.ReplaceSection("b", "absent"));
    profile.UpdateFile();
    EXPECT_EQ(ReadBytes(path), bytes);
}

// Deleting from [s] also clears the line under [S], which is the same section, but not the path
// before the first header, which belongs to the global section. The second call checks the
// reverse.
TEST_F(ProfileWrite, DeleteKeyRemovesEveryLineOfTheKeyWhileWriteChangesTheLast) {
    const std::string bytes = "path = /0\n[s]\npath = /1\n[t]\n[S]\nPath = /2\n";
    EXPECT_EQ(After(bytes, [](ProfileFile& p) { p.DeleteKey("s", "path"); }), "path = /0\n[s]\n[t]\n[S]\n");
    EXPECT_EQ(After(bytes, [](ProfileFile& p) { p.DeleteKey("global", "path"); }), "[s]\npath = /1\n[t]\n[S]\nPath = /2\n");
}

TEST_F(ProfileWrite, LastKeyOfTellsWhichSpellingSambaApplies) {
    ProfileFile profile(FileWith("smb.conf", "[s]\nwritable = yes\nread only = yes\n[t]\n[S]\nwriteable = no\n"));
    // The result is an index into the names asked for, not a position in the file. The "writeable"
    // line in the second part of [s] stands last, and that name has index 1.
    EXPECT_EQ(profile.LastKeyOf("s", {"read only", "writeable", "writable"}), 1);
    // "writeable" is not asked for now, so its later line does not count. Of the two others "read
    // only" stands lower, which gives index 0.
    EXPECT_EQ(profile.LastKeyOf("s", {"read only", "writable"}), 0);
    EXPECT_EQ(profile.LastKeyOf("s", {"ReadOnly", "writable"}), 0);
    // -1 means that no line has any of these names, and an absent section gives the same answer.
    EXPECT_EQ(profile.LastKeyOf("s", {"path"}), -1);
    EXPECT_EQ(profile.LastKeyOf("absent", {"path"}), -1);
}

TEST_F(ProfileWrite, GlobalSectionOfPreambleKeysExistsAndIsListedOnce) {
    ProfileFile profile(FileWith("smb.conf", "# top\nworkgroup = W\n[s]\npath = /s\n"));
    std::vector<std::string> sections;
    profile.ReadSections(sections);
    // The global section has no header here. It is listed under the name "global" and comes first,
    // where its keys stand.
    EXPECT_EQ(sections, (std::vector<std::string>{"global", "s"}));
    EXPECT_TRUE(profile.HasSection("GLOBAL"));
    // "# top" is not among the lines: opening comments belong to the file and not to the global
    // section, so erasing or rewriting that section leaves them alone.
    EXPECT_EQ(profile.ReadSectionLines("Globals"), std::vector<std::string>{"workgroup = W"});
    EXPECT_FALSE(profile.RenameSection("global", "other")); // no header to rename
    ProfileFile comments(FileWith("comments.conf", "# only comments\n[s]\n"));
    // It takes a key before the first header to make a global section. Comments alone do not.
    EXPECT_FALSE(comments.HasSection("global"));
    // ReadValue takes no default and returns an empty optional for a key that is not there, even
    // though its section exists.
    EXPECT_EQ(comments.ReadValue("s", "path"), std::nullopt);
}

} // namespace
} // namespace vellicor
