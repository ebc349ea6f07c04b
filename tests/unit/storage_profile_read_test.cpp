// Reading through the profile engine: Samba's syntax, names without regard to case and blanks.
#include "storage_fixture.h"

#include <algorithm>

namespace vellicor {
namespace {

using testing::TempFolderTest;

// Adds nothing to TempFolderTest but a name for this group of tests. Each test puts the exact
// bytes it needs in a file of its temporary folder, opens them with ProfileFile and compares what
// the read methods give, so no test relies on a file left by another.
class ProfileRead : public TempFolderTest {};

// Values lose the blanks at both ends, while blanks in key names do not count at all: "Read Only",
// "readonly" and "read  only" are one key.
TEST_F(ProfileRead, ReadsValuesTrimmedWithNamesInAnyCase) {
    // The ";" in the path value is kept, because it begins a comment only as the first character
    // of a line that is not blank.
    ProfileFile profile(FileWith("smb.conf",
                                 "# comment\r\n"
                                 "[Global]\r\n"
                                 "   workgroup =  WORKGROUP  \r\n"
                                 "\tRead Only=yes\r\n"
                                 "[ data ]\r\n"
                                 "path = /srv/data ; not a comment\r\n"));
    // The third argument comes back when the key is not found. It is empty here, so a failed
    // lookup cannot pass for the expected value.
    EXPECT_EQ(profile.ReadString("GLOBAL", "WorkGroup", ""), "WORKGROUP");
    EXPECT_EQ(profile.ReadString("global", "readonly", ""), "yes");
    EXPECT_EQ(profile.ReadString("global", "read  only", ""), "yes");
    // Section names are not trimmed: "[ data ]" is the section " data ", as for Samba.
    EXPECT_EQ(profile.ReadString(" DATA ", "path", ""), "/srv/data ; not a comment");
    // The defaults differ from anything in the file, so a value taken from " data " by mistake
    // would show.
    EXPECT_EQ(profile.ReadString("data", "path", "other section"), "other section");
    EXPECT_EQ(profile.ReadString("data", "missing", "fallback"), "fallback");
    EXPECT_EQ(profile.ReadString("nosuch", "path", "fallback"), "fallback");
}

// A section found by its name's index is spelt as the list of sections spells it, in any spelling
// Samba matches.
TEST_F(ProfileRead, ASectionIsSpeltAsTheListOfSectionsSpellsIt) {
    const struct {
        const char* what;
        const char* text;
        const char* asked;
        // Holds nothing where the lookup must fail. Otherwise it is the exact spelling of the
        // header, or "global" where keys stand before any header and no global header follows.
        std::optional<std::string> spelt;
    } cases[] = {
        {"another case", "[Data]\n   path = /d\n", "DATA", "Data"},
        {"blanks inside", "[my  share]\n   path = /d\n", "My Share", "my  share"},
        {"the first of two headers", "[Data]\n   path = /d\n[DATA]\n   comment = c\n", "data", "Data"},
        {"globals for global", "[globals]\n   workgroup = W\n", "global", "globals"},
        {"global keys before any header", "   workgroup = W\n[data]\n   path = /d\n", "GLOBAL", "global"},
        {"a global header after keys before it", "   workgroup = W\n[Global]\n   realm = R\n", "global", "Global"},
        {"no global at all", "[data]\n   path = /d\n", "global", std::nullopt},
        {"no such section", "[data]\n   path = /d\n", "other", std::nullopt},
        {"not trimmed", "[ data ]\n   path = /d\n", "data", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProfileFile profile(FileWith("smb.conf", c.text));
        // The result keeps the header's own case and blanks: asking for "My Share" with one blank
        // gives "my  share" with two. If two headers match, the first one gives the spelling.
        EXPECT_EQ(profile.SpeltSectionName(c.asked), c.spelt);
        std::vector<std::string> listed;
        profile.ReadSections(listed);
        // A name that was found must also occur byte for byte in the list from ReadSections, so
        // that a caller can look for it there with a plain comparison. The optional may be
        // dereferenced only when it holds a name.
        if (c.spelt) {
            EXPECT_NE(std::find(listed.begin(), listed.end(), *c.spelt), listed.end());
        }
    }
}

TEST_F(ProfileRead, MissingFileReadsAsEmpty) {
    // Opening a file that does not exist is no error. The profile just has no sections.
    ProfileFile profile(Path("absent.conf"));
    // The old entry shows that ReadSections empties the list it is given before filling it.
    std::vector<std::string> list{"stale"};
    profile.ReadSections(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(profile.ReadString("global", "workgroup", "d"), "d");
}

// Below the header only the last line is a key. A "#" or ";" makes a comment even after an indent,
// a line without "=" is no key, and neither is one with nothing before its "=".
TEST_F(ProfileRead, CommentsAndNonKeysAreNoKeys) {
    ProfileFile profile(FileWith("smb.conf",
                                 "[s]\n"
                                 "# path = /commented\n"
                                 "; path = /also\n"
                                 "   ;comment = indented\n"
                                 "just some words\n"
                                 "= no key\n"
                                 "comment = real\n"));
    std::vector<std::string> keys{"stale"};
    profile.ReadSection("s", keys);
    EXPECT_EQ(keys, std::vector<std::string>{"comment"});
    EXPECT_EQ(profile.ReadString("s", "path", "none"), "none");
    EXPECT_EQ(profile.ReadString("s", "comment", ""), "real");
}

// The backslash and the next line's indent are dropped when lines are joined, but the blank before
// the backslash stays, which gives "alice, bob, carol". Blanks after a backslash do not stop the
// joining. A comment is not continued, or the path line would be lost.
TEST_F(ProfileRead, ContinuationLinesFormOneValue) {
    ProfileFile profile(FileWith("smb.conf",
                                 "[s]\r\n"
                                 "   valid users = alice, \\\r\n"
                                 "        bob, \\  \r\n"
                                 "carol\r\n"
                                 "# a comment ending in a backslash \\\r\n"
                                 "path = /x\r\n"));
    EXPECT_EQ(profile.ReadString("s", "valid users", ""), "alice, bob, carol");
    EXPECT_EQ(profile.ReadString("s", "path", ""), "/x");
    // A "\" on the last line continues onto nothing: the server drops it when a line end follows.
    EXPECT_EQ(ProfileFile(FileWith("end.conf", "[s]\r\npath = /x \\ \r\n")).ReadString("s", "path", ""), "/x");
    // With no line end after it, the backslash belongs to the value and just the blank behind it
    // is trimmed.
    EXPECT_EQ(ProfileFile(FileWith("open.conf", "[s]\r\npath = /x \\ ")).ReadString("s", "path", ""), "/x \\");
}

TEST_F(ProfileRead, KeyGivenTwiceReadsAsLastAndHeaderTwiceIsOneSection) {
    ProfileFile profile(FileWith("smb.conf",
                                 "[share]\n"
                                 "path = /first\n"
                                 "comment = one\n"
                                 "[other]\n"
                                 "path = /other\n"
                                 "[SHARE]\n"
                                 "Path = /second\n"
                                 "browseable = no\n"));
    // The second [SHARE] adds to the first, so its path wins while the comment from the first part
    // still counts.
    EXPECT_EQ(profile.ReadString("share", "path", ""), "/second");
    EXPECT_EQ(profile.ReadString("share", "comment", ""), "one");
    std::vector<std::string> sections;
    profile.ReadSections(sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"share", "other"}));
    std::vector<std::string> keys;
    profile.ReadSection("Share", keys);
    // A repeated key is listed once, at the place and in the spelling of its first line, though
    // its value comes from the last.
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "comment", "browseable"}));
    // ReadSectionValues adds to the list it is given, unlike ReadSections and ReadSection, which
    // replace the content. Its entries have no blanks around "=".
    std::vector<std::string> values{"kept"};
    profile.ReadSectionValues("share", values);
    EXPECT_EQ(values, (std::vector<std::string>{"kept", "path=/second", "comment=one", "browseable=no"}));
}

// A value of blanks alone is trimmed to nothing and counts as empty. ReadSection still lists such
// keys, so the two lists can differ in length and must not be matched by index.
TEST_F(ProfileRead, SectionValuesLeaveOutEmptyValues) {
    ProfileFile profile(FileWith("smb.conf", "[s]\ncomment =\npath = /x\nempty=   \n"));
    std::vector<std::string> values;
    profile.ReadSectionValues("s", values);
    EXPECT_EQ(values, std::vector<std::string>{"path=/x"});
    std::vector<std::string> keys;
    profile.ReadSection("s", keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"comment", "path", "empty"}));
}

TEST_F(ProfileRead, DosFileInWorkingCopyReadsWithoutCarriageReturns) {
    // A file that arrived with CRLF has CR CR LF in the working copy.
    ProfileFile profile(FileWith("smb.conf", "[s]\r\r\npath = /x\r\r\nlast = y\r"));
    EXPECT_EQ(profile.ReadString("s", "path", ""), "/x");
    EXPECT_EQ(profile.ReadString("s", "last", ""), "y");
}

TEST_F(ProfileRead, SectionLinesComeBackRaw) {
    ProfileFile profile(FileWith("smb.conf",
                                 "[a]\r\n"
                                 "  # note\r\n"
                                 "   path = /a \\\r\n"
                                 "     more\r\n"
                                 "\r\n"
                                 "[b]\r\n"
                                 "x=1\r\n"));
    // The lines come without the header and without their line ends, but with indents, comments,
    // backslashes and the blank line before [b]. Continued lines are not joined, so the list can
    // be written back unchanged.
    EXPECT_EQ(profile.ReadSectionLines("A"),
              (std::vector<std::string>{"  # note", "   path = /a \\", "     more", ""}));
    EXPECT_TRUE(profile.ReadSectionLines("none").empty());
}

} // namespace
} // namespace vellicor
