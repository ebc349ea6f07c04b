// The findings of a whole file, their fixes, and their merge with testparm's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ConfigurationFindings.h"
#include "Error.h"
#include "FindingFixPreview.h"
#include "HeapInUse.h"
#include "TestparmOutput.h"
#include "model_SambaCatalogue.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::TempFolder;

using test::Samba417;

// Gives one line per finding, such as "3 [s] message", and an empty string for none. Tests use it
// both to explain a failure and as the value compared, so a file that should be clean prints what
// was found instead of a bare count.
std::string Describe(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& found : findings)
        text += std::to_string(found.Line) + " [" + found.Section + "] " + found.Message + "\n";
    return text;
}

// One small file that must give exactly one finding, and what that finding has to say.
struct OneFinding {
    const char* what;
    const char* text;
    // Counted from 1, with blank lines and headers included.
    int line;
    // The section as the finding reports it. Lines before any header belong to "global".
    const char* section;
    FindingSeverity severity;
    const char* says;  // a part of the message
    FixKind fix;
    // The name to rename to, and empty for every other kind of fix.
    const char* newKey;  // RenameKey
};

constexpr auto W = FindingSeverity::Warning;
constexpr auto E = FindingSeverity::Error;

const OneFinding OneFindingCases[] = {
    {"unknown key near a known one", "[s]\n   path = /tmp\n   writeble = yes\n", 3, "s", W,
     "did you mean \"writable\"", FixKind::RenameKey, "writable"},
    {"unknown key near nothing", "[s]\n   path = /tmp\n   zqxwvu = 1\n", 3, "s", W, "unknown parameter \"zqxwvu\"",
     FixKind::None, ""},
    {"unknown key in the lines before any header", "wrokgroup = A\n", 1, "global", W, "did you mean \"workgroup\"",
     FixKind::RenameKey, "workgroup"},
    {"deprecated parameter", "[global]\n   syslog = 3\n", 2, "global", W, "deprecated", FixKind::None, ""},
    {"global parameter in a share, none in [global]", "[global]\n   comment = x\n[s]\n   path = /tmp\n   workgroup = X\n",
     5, "s", W, "belongs in [global]", FixKind::MoveToGlobal, ""},
    {"global parameter in a share that [global] sets", "[global]\n   workgroup = A\n[s]\n   path = /tmp\n   workgroup = X\n",
     5, "s", W, "[global] sets it on line 2", FixKind::RemoveLine, ""},
    {"key set twice", "[s]\n   path = /tmp\n   comment = a\n   comment = b\n", 3, "s", W,
     "set again on line 4: this line has no effect", FixKind::RemoveLine, ""},
    {"key set again under a synonym", "[s]\n   path = /tmp\n   writable = yes\n   read only = yes\n", 3, "s", W,
     "as \"read only\"", FixKind::RemoveLine, ""},
    {"global-only key set again after a share", "[global]\n   workgroup = A\n[s]\n   path = /tmp\n[global]\n   workgroup = B\n",
     2, "global", W, "set again on line 6", FixKind::RemoveLine, ""},
    {"continued key set again", "[s]\n   path = /tmp\n   comment = a \\\n      b\n   comment = c\n", 3, "s", W,
     "set again on line 5", FixKind::RemoveLine, ""},
    {"header given twice", "[s]\n   path = /tmp\n[s]\n   comment = x\n", 3, "s", W, "first on line 1", FixKind::None, ""},
    {"value a flag cannot take", "[s]\n   path = /tmp\n   read only = maybe\n", 3, "s", E, "\"maybe\" is not a value",
     FixKind::None, ""},
    {"size without a valid unit", "[global]\n   max log size = 12Q\n", 2, "global", E, "a size in bytes", FixKind::None, ""},
    {"word an enumeration does not have", "[global]\n   security = bogus\n", 2, "global", E, "one of AUTO", FixKind::None, ""},
    {"octal mask without octal digits", "[s]\n   path = /tmp\n   create mask = 99x\n", 3, "s", E, "octal digits",
     FixKind::None, ""},
    {"key before an include", "[s]\n   path = /tmp\n[t]\n   comment = a\n   include = " VELLICOR_TEST_DATA
     "/included-share.conf\n", 4, "t", W, "may be overridden by the include on line 5", FixKind::None, ""},
    {"include of a file that does not exist", "[global]\n   include = /nonexistent/vellicor.conf\n", 2, "global", W,
     "\"/nonexistent/vellicor.conf\" does not exist or cannot be read", FixKind::None, ""},
    {"include of a folder", "[global]\n   include = " VELLICOR_TEST_DATA "\n", 2, "global", W,
     "does not exist or cannot be read", FixKind::None, ""},
    {"include named by the client", "[global]\n   include = /etc/samba/%m.conf\n", 2, "global", W,
     "depends on the client", FixKind::None, ""},
    {"include of the registry", "[global]\n   Include = Registry\n   workgroup = A\n[s]\n   path = /tmp\n", 2, "global", W,
     "the settings of Samba's registry (net conf) are merged here", FixKind::None, ""},
    {"include of the registry in a share", "[s]\n   include = registry\n   path = /tmp\n", 2, "s", W,
     "has effect only in [global]", FixKind::None, ""},
    {"registry as the configuration's backend", "[global]\n   workgroup = A\n\n   config backend = registry\n[s]\n   path = /tmp\n",
     4, "global", W, "ignores every line after line 4", FixKind::None, ""},
};

class OneFindingTest : public ::testing::TestWithParam<OneFinding> {};

TEST_P(OneFindingTest, FindsItAtItsLineWithItsFix) {
    const OneFinding& c = GetParam();
    const std::vector<Finding> findings = FindingsOf(c.text, Samba417());
    // Exactly one, so a text that sets off a second rule by accident fails here. It also has to
    // stop the test, because the first element is used next.
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    const Finding& found = findings[0];
    EXPECT_EQ(found.Line, c.line);
    EXPECT_EQ(found.Section, c.section);
    EXPECT_EQ(found.Severity, c.severity);
    EXPECT_NE(found.Message.find(c.says), std::string::npos) << found.Message;
    EXPECT_EQ(found.Fix.Kind, c.fix);
    EXPECT_EQ(found.Fix.NewKey, c.newKey);
    // Holds both ways: a finding with a fix describes it, and one without a fix has no
    // description.
    EXPECT_EQ(found.Fix.Kind == FixKind::None, found.Fix.Description.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, OneFindingTest, ::testing::ValuesIn(OneFindingCases),
                         [](const auto& info) {
                             // Googletest allows only letters, digits and underscores in these
                             // names, so "key set twice" becomes key_set_twice. Two cases whose
                             // texts differ only in punctuation would get the same name, which
                             // googletest refuses.
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(FindingsTest, TheRegistrysSharesAreNamedWhereItIsRead) {
    // The list holds "global" as well, which is not a share: the message leaves it out, and a list
    // with nothing else reads as no shares.
    const std::vector<std::string> shares{"global", "scans", "Data Share"};
    const std::vector<std::string> none{"global"};
    struct Case {
        const char* text;
        // Null means that the registry's shares are not known, which differs from a list without
        // shares.
        const std::vector<std::string>* shares;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"[global]\n   include = registry\n", &shares, 2, "the registry's shares: [scans], [Data Share]"},
        {"[global]\n   include = registry\n", &none, 2, "the registry holds no shares"},
        {"[global]\n   include = registry\n", nullptr, 2, "in place of this line"},
        {"[global]\n   config backend = registry\n", &shares, 2, "the registry's shares: [scans], [Data Share]"},
    };
    for (const Case& c : cases) {
        const std::vector<Finding> findings = FindingsOf(c.text, Samba417(), c.shares);
        ASSERT_EQ(findings.size(), 1u) << c.text << Describe(findings);
        EXPECT_EQ(findings[0].Line, c.line) << c.text;
        EXPECT_NE(findings[0].Message.find(c.says), std::string::npos) << findings[0].Message;
        // With the shares unknown, the message must not claim anything about them, neither a list
        // nor that there are none.
        if (!c.shares) {
            EXPECT_EQ(findings[0].Message.find("shares:"), std::string::npos) << findings[0].Message;
        }
    }
    // A share's "config backend" is a global parameter Samba ignores there; a file backend is the file.
    for (const char* text : {"[s]\n   path = /tmp\n   config backend = registry\n", "[global]\n   config backend = file\n"})
        for (const Finding& found : FindingsOf(text, Samba417(), &shares))
            EXPECT_EQ(found.Message.find("registry (net conf)"), std::string::npos) << text << found.Message;
}

// Both functions give the line number, or 0 if no line brings in the registry that way.
TEST(FindingsTest, TheLinesThatBringInTheRegistry) {
    struct Case {
        const char* text;
        int backend, include;
    };
    const Case cases[] = {
        {"[global]\n   workgroup = A\n", 0, 0},
        {"[global]\n   workgroup = A\n   CONFIG BACKEND = Registry\n", 3, 0},
        {"workgroup = A\nconfigbackend = registry\n", 2, 0},
        {"[s]\n   config backend = registry\n", 0, 0},
        {"[global]\n   config backend = file\n   include = \\\n     registry\n", 0, 3},
        {"[global]\n   include = /etc/samba/registry\n[s]\n   include = registry\n", 0, 0},
        {"[s]\n   path = /tmp\n[global]\n   include = registry\n", 0, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegistryBackendLine(c.text), c.backend) << c.text;
        EXPECT_EQ(RegistryIncludeLine(c.text), c.include) << c.text;
    }
}

// What Samba reads as it is written: no finding, though some look like slips.
TEST(FindingsTest, FilesSambaReadsAsWrittenHaveNone) {
    // Each text comes close to a rule of the findings without breaking it, so a rule that is made
    // stricter shows up here as a false finding.
    const char* const texts[] = {
        // both spellings are Samba's
        "[s]\n   path = /tmp\n   browsable = no\n[t]\n   path = /t\n   browseable = no\n",
        // a global value before a share and another after it: each share takes the one above it
        "[global]\n   comment = a\n[s]\n   path = /tmp\n[global]\n   comment = b\n",
        // each include is read, and a key after it is not overridden by it
        "[s]\n   include = " VELLICOR_TEST_DATA "/included-share.conf\n   include = " VELLICOR_TEST_DATA
        "/integration-shares.conf\n   path = /tmp\n",
        // per-share parameters may stand in the global section; one character is all a char takes
        "[global]\n   read only = no\n   mangling char = ab\n[s]\n   path = /tmp\n",
        // the same name in two sections, and "[globals]" beside "[global]" is the one section once
        "[globals]\n   workgroup = A\n[s]\n   comment = x\n[t]\n   comment = x\n",
    };
    // Compared as text, so that a failure shows the unexpected findings themselves.
    for (const char* text : texts) EXPECT_EQ(Describe(FindingsOf(text, Samba417())), "") << text;
    const std::string debian = testfiles::ReadBytes(std::string(VELLICOR_TEST_DATA) + "/debian-smb.conf");
    EXPECT_EQ(Describe(FindingsOf(debian, Samba417())), "") << "Debian's own file";
}

TEST(FindingsTest, WithoutACatalogueOnlyTheLinesThemselvesCount) {
    // The misspelt key, the global parameter in a share and the value "maybe" can be judged only
    // with a catalogue, so an empty one leaves them unreported. A repeated key and a repeated
    // header need no catalogue, and "Comment" repeats "comment" because case does not matter.
    const std::string text = "[s]\n   writeble = 1\n   workgroup = X\n   comment = a\n   Comment = b\n[s]\n   read only = maybe\n";
    const std::vector<Finding> findings = FindingsOf(text, ParameterCatalogue());
    ASSERT_EQ(findings.size(), 2u) << Describe(findings);
    EXPECT_EQ(findings[0].Line, 4);  // comment set again
    EXPECT_EQ(findings[1].Line, 6);  // header given twice
}

TEST(FindingsTest, ASectionGivenTwiceIsOneForItsKeys) {
    const std::string text = "[s]\n   path = /tmp\n   guest ok = yes\n[t]\n   path = /t\n[S]\n   public = no\n";
    const std::vector<Finding> findings = FindingsOf(text, Samba417());
    ASSERT_EQ(findings.size(), 2u) << Describe(findings);
    EXPECT_EQ(findings[0].Line, 3);
    EXPECT_NE(findings[0].Message.find("set again on line 7 as \"public\""), std::string::npos) << findings[0].Message;
    EXPECT_EQ(findings[1].Line, 6);
    // The finding uses the spelling of its own header, not that of the first one.
    EXPECT_EQ(findings[1].Section, "S");
    EXPECT_NE(findings[1].Message.find("[S] is given again (first on line 1)"), std::string::npos);
}

// A share given a third time still knows the keys of its first two parts, and an include in its first
// part still counts for the keys before it only.
TEST(FindingsTest, AShareGivenThreeTimesKeepsTheKeysOfEachPart) {
    const std::string text = "[s]\n   path = /a\n   include = /nonexistent/x.conf\n   guest ok = yes\n[t]\n   path = /t\n"
                             "[s]\n   comment = c\n[u]\n   path = /u\n[s]\n   path = /b\n   comment = d\n";
    EXPECT_EQ(Describe(FindingsOf(text, Samba417())),
              "2 [s] \"path\" may be overridden by the include on line 3 (/nonexistent/x.conf)\n"
              "2 [s] \"path\" is set again on line 12: this line has no effect\n"
              "3 [s] the included file \"/nonexistent/x.conf\" does not exist or cannot be read: Samba reads nothing in its "
              "place\n"
              "7 [s] [s] is given again (first on line 1): Samba reads both parts as one section\n"
              "8 [s] \"comment\" is set again on line 13: this line has no effect\n"
              "11 [s] [s] is given again (first on line 1): Samba reads both parts as one section\n");
}

// The scan keeps the keys of the share it is in, not those of every share: on a file of many shares
// it holds less than the file, where it held several times the file.
TEST(FindingsMemory, TheScanHoldsLessThanTheFile) {
    std::string text = "[global]\n   workgroup = MEMORY\n   security = user\n";
    // Adds shares until the text reaches 1 MiB. The number in each name keeps the shares distinct,
    // so none of them counts as a repeated header.
    for (int i = 0; text.size() < (1u << 20); ++i) {
        const std::string n = std::to_string(i);
        text += "\n[share" + n + "]\n   comment = the share number " + n + " of the department's archive\n" +
                "   path = /srv/shares/" + n + "/department/projects/archive/current\n   read only = no\n" +
                "   browseable = yes\n   guest ok = no\n   create mask = 0644\n   case sensitive = auto\n" +
                "   preserve case = yes\n";
    }
    // Fetched before the measurement starts, so that memory taken to build the catalogue is not
    // charged to the scan.
    const ParameterCatalogue& catalogue = Samba417();
    ::testfiles::HeapPeak peak;
    const std::vector<Finding> findings = FindingsOf(text, catalogue);
    // Read before Describe and the checks, whose own strings would otherwise count.
    const std::size_t added = peak.Added();
    // The file must be free of findings, or their messages would add to the memory measured.
    EXPECT_EQ(Describe(findings), "");
    // The text is just over 1 MiB, so the scan may add a little over 512 KiB at its peak. Keeping
    // the keys of every share would go past that.
    EXPECT_LT(added, text.size() / 2) << "the scan held " << added << " bytes for a file of " << text.size();
}

TEST(FindingsTest, ADeprecatedNameOfACurrentParameterIsRenamedToIt) {
    SambaParameter current;
    current.Name = "server string";
    // Copied from the current parameter so that the two differ only in what marks the old name:
    // its own name, the synonym it stands for and the deprecation.
    SambaParameter old = current;
    old.Name = "old string";
    old.Synonym = true;
    old.SynonymOf = current.Name;
    old.Deprecated = true;
    const ParameterCatalogue catalogue("test", {current, old});
    const std::vector<Finding> findings = FindingsOf("[global]\n   old string = x\n", catalogue);
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    // A deprecated parameter with no current name to go to, like syslog in the table above, gets
    // no fix. Here the synonym supplies the name.
    EXPECT_EQ(findings[0].Fix.Kind, FixKind::RenameKey);
    EXPECT_EQ(findings[0].Fix.NewKey, "server string");
}

TEST(FindingsTest, NearestNameIsASlipAwayOrNone) {
    // The slips are a wrong, extra, missing or swapped letter, as in "guest okk" or "read onyl",
    // and case is ignored. A known name is its own nearest. An empty result means that nothing is
    // near enough to suggest, and short names like "qq" must not match just because few letters
    // differ.
    const struct {
        const char* typed;
        const char* nearest;
    } cases[] = {{"writeble", "writable"}, {"guest okk", "guest ok"}, {"read onyl", "read only"},
                 {"WorkGroop", "workgroup"}, {"path", "path"}, {"pth", "path"}, {"xyzzy", ""}, {"qq", ""},
                 {"totally unknown thing", ""}};
    for (const auto& c : cases) EXPECT_EQ(NearestKnownName(Samba417(), c.typed), c.nearest) << c.typed;
}

// ---- fixes ----

struct FixCase {
    // Also becomes the name of the test, so it has to stay unique once punctuation is replaced.
    const char* what;
    const char* before;
    // The line of the finding whose fix is applied. The text may have other findings, and they are
    // left alone.
    int line;
    // The whole file afterwards, byte for byte, so any change outside the fix fails the case.
    const char* after;
};

// The lines end in \r\n as in a working copy. A moved parameter goes after the last key of
// [global] and before the blank line; if there is no [global], one is made at the very top, above
// the "# top" remark. The last text has no final line end, and removing a line must not add one.
const FixCase FixCases[] = {
    {"rename keeps indentation, spacing and value", "[s]\r\n\tpath = /tmp\r\n\twriteble  =  yes # no\r\n[t]\r\n",
     3, "[s]\r\n\tpath = /tmp\r\n\twritable  =  yes # no\r\n[t]\r\n"},
    {"the dead line goes, its twin stays", "[s]\r\n   comment = a\r\n; note\r\n   comment = b\r\n", 2,
     "[s]\r\n; note\r\n   comment = b\r\n"},
    {"a continued dead line goes whole", "[s]\r\n   comment = a \\\r\n     b\r\n   comment = c\r\n", 2,
     "[s]\r\n   comment = c\r\n"},
    {"the global parameter moves after the global keys",
     "[global]\r\n   server string = x\r\n\r\n[s]\r\n   path = /tmp\r\n   workgroup = HOME\r\n", 6,
     "[global]\r\n   server string = x\r\n   workgroup = HOME\r\n\r\n[s]\r\n   path = /tmp\r\n"},
    {"the global parameter moves into a new global section before the shares",
     "# top\r\n[s]\r\n   path = /tmp\r\n   workgroup = HOME\r\n", 4,
     "[global]\r\n   workgroup = HOME\r\n\r\n# top\r\n[s]\r\n   path = /tmp\r\n"},
    {"a share's global parameter that [global] sets goes",
     "[global]\r\n   workgroup = A\r\n[s]\r\n   workgroup = X\r\n   path = /tmp", 4,
     "[global]\r\n   workgroup = A\r\n[s]\r\n   path = /tmp"},
};

class FixTest : public ::testing::TestWithParam<FixCase> {
protected:
    // Made anew for each case, so the cases can all use the name work.cnf.
    TempFolder folder;
};

TEST_P(FixTest, ChangesOnlyItsLines) {
    const FixCase& c = GetParam();
    const std::string file = folder.Write("work.cnf", c.before);
    std::vector<Finding> findings = FindingsOf(c.before, Samba417());
    // Takes the first finding on the line, so a case needs a line whose first finding is the one
    // to fix.
    const auto found = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.Line == c.line; });
    ASSERT_NE(found, findings.end()) << Describe(findings);
    // What the fix would make of the file, worked out first, is what it makes of it; the file stays.
    EXPECT_EQ(BytesAfterFix(c.before, *found), c.after);
    // Working out the result takes only the text, so the file must still be as it was until the
    // fix is applied.
    EXPECT_EQ(testfiles::ReadBytes(file), c.before);
    ApplyFindingFix(file, *found);
    const std::string after = testfiles::ReadBytes(file);
    EXPECT_EQ(after, c.after);
    // The fixed file no longer has that finding.
    for (const Finding& left : FindingsOf(after, Samba417())) EXPECT_NE(left.Message, found->Message);
}

INSTANTIATE_TEST_SUITE_P(Fixes, FixTest, ::testing::ValuesIn(FixCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(FindingFixTest, RefusesAFileThatNoLongerHoldsTheLineAndChangesNothing) {
    TempFolder folder;
    const std::string listed = "[s]\r\n   comment = a\r\n   comment = b\r\n";
    const Finding found = FindingsOf(listed, Samba417()).at(0);
    const std::string changed = "[s]\r\n   path = /x\r\n   comment = a\r\n   comment = b\r\n";
    const std::string file = folder.Write("work.cnf", changed);
    EXPECT_THROW(ApplyFindingFix(file, found), Error);
    EXPECT_EQ(testfiles::ReadBytes(file), changed);
    Finding none = found;
    // A finding without a fix is refused as well, and the refusal must not touch the file.
    none.Fix = {};
    EXPECT_THROW(ApplyFindingFix(file, none), Error);
    EXPECT_EQ(testfiles::ReadBytes(file), changed);
}

TEST(FindingFixTest, AFindingIsFoundAgainAfterOtherLinesMoved) {
    const std::string listed = "[s]\n   writeble = 1\n   comment = a\n   comment = b\n[t]\n   writeble = 1\n";
    const std::vector<Finding> then = FindingsOf(listed, Samba417());
    ASSERT_EQ(then.size(), 3u) << Describe(then);
    const std::vector<Finding> now =
        FindingsOf("[s]\n   path = /x\n   writeble = 1\n   comment = a\n   comment = b\n[t]\n   writeble = 1\n", Samba417());
    const int moved[] = {3, 4, 7};
    for (std::size_t i = 0; i < then.size(); ++i) {
        const Finding* again = FindAgain(now, then[i]);
        ASSERT_NE(again, nullptr) << then[i].Message;
        EXPECT_EQ(again->Line, moved[i]) << then[i].Message;
    }
    // Null says that the finding is gone, here because the key is no longer in the file.
    EXPECT_EQ(FindAgain(FindingsOf("[s]\n   path = /x\n", Samba417()), then[0]), nullptr);
}

// ---- testparm's messages beside ours ----

TEST(FindingsMergeTest, TestparmsMessagesJoinOursInLineOrderUnlessOursSayIt) {
    const std::string text = "[global]\n   workgroup = A\n[s]\n   path = /tmp\n   create mask = 99x\n   writeble = yes\n";
    ConfigurationCheck check;
    check.Loaded = false;
    check.Errors = {{"Invalid octal number create mask", 0}, {"Something else went wrong", 0}};
    check.Warnings = {{"Ignoring unknown parameter \"writeble\"", 6}, {"WARNING: Something about line 4", 4}};
    const std::vector<Finding> merged = MergedWithTestparm(FindingsOf(text, Samba417()), check, text);
    // Two findings of ours and four messages would make six. The octal and the unknown parameter
    // messages repeat ours and are dropped, which leaves four.
    ASSERT_EQ(merged.size(), 4u) << Describe(merged);
    EXPECT_EQ(merged[0].Line, 0);
    EXPECT_EQ(merged[0].Severity, FindingSeverity::Error);
    EXPECT_EQ(merged[0].Message, "testparm: Something else went wrong");
    // Without a line there is no section either, and the finding sorts ahead of all the others.
    EXPECT_EQ(merged[0].Section, "");
    EXPECT_EQ(merged[1].Line, 4);
    EXPECT_EQ(merged[1].Section, "s");
    EXPECT_EQ(merged[1].Severity, FindingSeverity::Warning);
    // The leading "WARNING: " is dropped, since the severity already says it, and "testparm: "
    // shows where the message comes from.
    EXPECT_EQ(merged[1].Message, "testparm: Something about line 4");
    EXPECT_EQ(merged[2].Line, 5);  // ours, for the octal mask
    EXPECT_EQ(merged[2].Severity, FindingSeverity::Error);
    EXPECT_NE(merged[3].Message.find("did you mean"), std::string::npos);  // ours, for the unknown key

    ConfigurationCheck skipped;
    // A skipped check adds nothing even if it carries errors, so only our own two findings remain.
    skipped.Skipped = true;
    skipped.Errors = check.Errors;
    EXPECT_EQ(MergedWithTestparm(FindingsOf(text, Samba417()), skipped, text).size(), 2u);
}

} // namespace
} // namespace vellicor
