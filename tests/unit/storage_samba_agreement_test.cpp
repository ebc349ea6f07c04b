// The profile engine reads a file as Samba does: for each construct of the syntax, the value the
// engine gives is the one Samba's own reader reports (`testparm --section-name S --parameter-name K`),
// and the one stored with the case, so the table means something where no Samba is installed.
// One known difference is left out: Samba folds every run of blanks into its first blank, the engine
// does so only where a continued line joins the next, keeping the bytes of a value typed on one line.
#include "SambaPrograms.h"
#include "storage_fixture.h"

#include <cstdio>
#include <map>
#include <optional>
#include <sys/wait.h>

namespace vellicor {
namespace {

using testing::TempFolderTest;
using namespace std::string_literals;

bool HaveTestparm() { return !samba::FindTestparm().empty(); }

struct SambaAnswer {
    bool loaded = false; // false: Samba refuses the whole file
    std::string value;
};

// testparm's value of one parameter of one section (its default when the section does not set it).
SambaAnswer AskTestparm(const std::string& path, const std::string& section, const std::string& key) {
    const std::string command = "'" + samba::FindTestparm() + "' -s --suppress-prompt --section-name '" + section + "' --parameter-name '" +
                                key + "' '" + path + "' 2>/dev/null";
    SambaAnswer answer;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return answer;
    for (int c; (c = std::fgetc(pipe)) != EOF;) answer.value += static_cast<char>(c);
    const int status = ::pclose(pipe);
    answer.loaded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!answer.value.empty() && answer.value.back() == '\n') answer.value.pop_back();
    return answer;
}

struct Case {
    const char* what;
    std::string file;
    std::string section, key;
    std::optional<std::string> value; // the engine's reading; absent: the key is not set there
    bool sambaLoads = true;           // false: Samba refuses the file, and the engine reads the rest
};

// "comment" is a share parameter whose default is empty: an absent key and an empty value both read "".
const Case Cases[] = {
    {"plain value", "[s]\n   comment = plain\n", "s", "comment", "plain"},
    {"blanks and tabs around key and value", "[s]\n\t  comment\t=\tbetween tabs\t \n", "s", "comment", "between tabs"},
    {"empty value is present", "[s]\ncomment =\n", "s", "comment", ""},
    {"hash and semicolon inside a value", "[s]\ncomment = a # b ; c\n", "s", "comment", "a # b ; c"},
    {"key with blanks and case", "[s]\nCom Ment = spelt\n", "s", "comment", "spelt"},
    {"DOS line ends", "[s]\r\ncomment = dos\r\n", "s", "comment", "dos"},
    {"commented-out keys", "[s]\n;comment = no\n  # comment = nor\ncomment = yes\n", "s", "comment", "yes"},
    {"key given twice reads the last", "[s]\ncomment = one\ncomment = two\n", "s", "comment", "two"},
    {"header given twice is one section", "[s]\ncomment = one\n[t]\n[S]\npath = /tmp\n", "s", "comment", "one"},
    {"continued value, blanks at the join folded",
     "[s]\ncomment = first, \\\n        second,\\\nthird \\   \n  fourth\n", "s", "comment", "first, second,third fourth"},
    {"continued key name", "[s]\ncom\\\nment = joined\n", "s", "comment", "joined"},
    {"comment ending in a backslash stands alone", "[s]\n# note \\\ncomment = own line\n", "s", "comment", "own line"},
    {"blank-looking line of a backslash joins the next", "[s]\n\\\ncomment = after\n", "s", "comment", "after"},
    {"header ending in a backslash swallows the next line", "[x]\\\ncomment = lost\n", "x", "comment", std::nullopt},
    {"swallowed line does not count", "[x]\\\ncomment = lost\ncomment = kept\n", "x", "comment", "kept"},
    {"last line ending in a backslash and a line end", "[s]\ncomment = open \\\n", "s", "comment", "open"},
    {"last line ending in a backslash without a line end", "[s]\ncomment = open \\", "s", "comment", "open \\"},
    {"two closing backslashes swallow two lines", "[s]\ncomment = a\\\\\n\ncomment = b\n", "s", "comment", "acomment = b"},
    {"NUL byte ends a value", "[s]\ncomment = a\0b\n"s, "s", "comment", "a"},
    {"NUL byte in a key: no key", "[s]\ncomment = a\ncom\0ment = b\n"s, "s", "comment", "a"},
    {"line starting with NUL is skipped", "[s]\ncomment = a\n\0comment = b\n"s, "s", "comment", "a"},
    {"NUL after the header's bracket", "[s]\0x\ncomment = a\n"s, "s", "comment", "a"},
    {"untrimmed section name", "[ x ]\ncomment = spaced\n[x]\ncomment = plain\n", " x ", "comment", "spaced"},
    {"untrimmed section name, other spelling", "[ x ]\ncomment = spaced\n[x]\ncomment = plain\n", "x", "comment", "plain"},
    {"trailing blank in a name", "[x ]\ncomment = trailing\n[x]\ncomment = plain\n", "x ", "comment", "trailing"},
    {"section case", "[Data]\ncomment = a\n", "DATA", "comment", "a"},
    {"section Unicode case", "[DONN\xc3\x89" "ES]\ncomment = a\n[donn\xc3\xa9" "es]\npath = /tmp\n",
     "donn\xc3\xa9" "es", "comment", "a"},
    {"blanks inside a section name fold", "[a  b]\ncomment = folded\n", "a b", "comment", "folded"},
    {"a blank and a tab inside a name fold to the blank", "[a \tb]\ncomment = folded\n", "a b", "comment", "folded"},
    {"a tab alone inside a name stays", "[a\tb]\ncomment = tab\n[a b]\ncomment = blank\n", "a\tb", "comment", "tab"},
    {"section Unicode case, upper asked", "[\xc3\xbc" "bung]\ncomment = lower\n", "\xc3\x9c" "BUNG", "comment", "lower"},
    {"long s is not S", "[\xc5\xbf]\ncomment = long\n[S]\ncomment = plain\n", "\xc5\xbf", "comment", "long"},
    {"dotless i is not I", "[\xc4\xb1]\ncomment = dotless\n[I]\ncomment = plain\n", "\xc4\xb1", "comment",
     "dotless"},
    {"Greek with a tonos folds", "[\xce\xac]\ncomment = small\n[\xce\x86]\npath = /tmp\n", "\xce\x86", "comment",
     "small"},
    {"letters beyond 16 bits keep their case", "[\xf0\x90\x90\xa8]\ncomment = small\n[\xf0\x90\x90\x80]\ncomment = capital\n",
     "\xf0\x90\x90\xa8", "comment", "small"},
    {"keys before the first header are global", "workgroup = EARLY\n[s]\npath = /tmp\n", "global", "workgroup", "EARLY"},
    {"global spelt with blanks and case", "[ Glo bal ]\nworkgroup = SPELT\n", "global", "workgroup", "SPELT"},
    {"globals is global", "[GLOBALS]\nworkgroup = PLURAL\n", "global", "workgroup", "PLURAL"},
    {"global in parts: the last line wins", "workgroup = ONE\n[global]\nworkgroup = TWO\n[s]\npath = /tmp\n[global]\nworkgroup = THREE\n",
     "global", "workgroup", "THREE"},
    {"bracket line without a close: Samba refuses", "[s]\ncomment = a\n[broken\ncomment = b\n", "s", "comment", "b", false},
    {"key without a name: Samba refuses", "[s]\ncomment = a\n= b\n", "s", "comment", "a", false},
};

class SambaAgreement : public TempFolderTest {};

TEST_F(SambaAgreement, EveryConstructReadsAsTestparmReadsIt) {
    const bool samba = HaveTestparm();
    for (const Case& c : Cases) {
        const std::string path = FileWith("smb.conf", c.file);
        EXPECT_EQ(ProfileFile(path).ReadValue(c.section, c.key), c.value) << c.what;
        if (!samba) continue;
        const SambaAnswer answer = AskTestparm(path, c.section, c.key);
        EXPECT_EQ(answer.loaded, c.sambaLoads) << c.what;
        if (c.sambaLoads) {
            EXPECT_EQ(answer.value, c.value.value_or("")) << c.what;
        }
    }
    if (!samba) GTEST_SKIP() << "testparm is not installed: only the stored readings were checked";
}

// A share sees the global values read before its first header: Samba copies them in there.
struct SeenCase {
    const char* what;
    std::string file;
    std::string share, key;
    std::optional<std::string> seen;
};

const SeenCase SeenCases[] = {
    {"global after the share is not seen", "[s]\npath = /tmp\n[global]\ncomment = late\n", "s", "comment", std::nullopt},
    {"global before the share is seen", "[global]\ncomment = early\n[s]\npath = /tmp\n", "s", "comment", "early"},
    {"preamble key is seen", "comment = pre\n[s]\npath = /tmp\n[global]\ncomment = late\n[t]\npath = /tmp\n", "s",
     "comment", "pre"},
    {"a later share sees the later global", "comment = pre\n[s]\npath = /tmp\n[global]\ncomment = late\n[t]\npath = /tmp\n",
     "t", "comment", "late"},
    {"second header of the share does not count", "[s]\npath = /tmp\n[global]\ncomment = late\n[s]\nbrowseable = no\n", "s",
     "comment", std::nullopt},
};

TEST_F(SambaAgreement, ShareSeesTheGlobalValuesBeforeItsFirstHeader) {
    const bool samba = HaveTestparm();
    for (const SeenCase& c : SeenCases) {
        const std::string path = FileWith("smb.conf", c.file);
        ProfileFile profile(path);
        EXPECT_EQ(profile.ReadGlobalValueSeenBy(c.share, c.key), c.seen) << c.what;
        if (!samba) continue;
        // The share does not set the key itself, so testparm gives what it took from the global section.
        ASSERT_FALSE(profile.ReadValue(c.share, c.key)) << c.what;
        const SambaAnswer answer = AskTestparm(path, c.share, c.key);
        EXPECT_TRUE(answer.loaded) << c.what;
        EXPECT_EQ(answer.value, c.seen.value_or("")) << c.what;
    }
    if (!samba) GTEST_SKIP() << "testparm is not installed: only the stored readings were checked";
}

// Samba's view of the sections: the names testparm lists, against ReadSections (global aside: testparm
// always lists it).
std::vector<std::string> SambaSections(const std::string& path) {
    std::vector<std::string> names;
    FILE* pipe = ::popen(("'" + samba::FindTestparm() + "' -s --suppress-prompt '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return names;
    std::string line;
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (line.size() > 2 && line.front() == '[' && line.back() == ']' && line != "[global]")
            names.push_back(line.substr(1, line.size() - 2));
        line.clear();
    }
    ::pclose(pipe);
    return names;
}

TEST_F(SambaAgreement, SectionsAreTheOnesTestparmLists) {
    if (!HaveTestparm()) GTEST_SKIP() << "testparm is not installed";
    const std::string path = FileWith("smb.conf",
                                      "workgroup = W\n"
                                      "[ x ]\npath = /tmp\n[x ]\npath = /tmp\n[x]\npath = /tmp\n"
                                      "[DONN\xc3\x89" "ES]\npath = /tmp\n[donn\xc3\xa9" "es]\ncomment = c\n"
                                      "[glo bal]\n[Globals]\n[u]\\\n[v]\npath = /tmp\n[S]\npath = /tmp\n[s]\n");
    std::vector<std::string> ours;
    ProfileFile(path).ReadSections(ours);
    // The global section once, where its first header stands, as spelt there (testparm lists it first).
    EXPECT_EQ(ours, (std::vector<std::string>{" x ", "x ", "x", "DONN\xc3\x89" "ES", "glo bal", "u", "S"}));
    ours.erase(std::find(ours.begin(), ours.end(), "glo bal"));
    EXPECT_EQ(ours, SambaSections(path));
}

} // namespace
} // namespace vellicor
