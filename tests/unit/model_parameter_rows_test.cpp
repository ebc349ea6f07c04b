// The rows of every parameter a section can hold: names, values and sources as Samba reads the file,
// the marks, the unknown keys, and the staged edits written through the model's rules.
#include <gtest/gtest.h>

#include <string>

#include "ParameterRows.h"
#include "ProfileFile.h"
#include "ServerDefaults.h"
#include "model_SambaCatalogue.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::ReadBytes;

// The order of the sections matters: [global] comes in two parts with [data] between them, so
// "wide links" is set only after the share's header. The tests find and replace these lines by
// their exact text, blanks included, so a change here has to be made in their expected lines too.
const std::string Shares =
    "[global]\n"
    "   workgroup = HOME\n"
    "   public = yes\n"
    "   create mask = 0700\n"
    "[data]\n"
    "   path = /srv/data\n"
    "   Writeable = yes\n"
    "   max connections = 12abc\n"
    "   case sensitive = sometimes\n"
    "   vfs objects = acl_xattr\n"
    "   frobnicate level = 3\n"
    "[global]\n"
    "   wide links = yes\n";

// Each test works on its own copy of Shares. The initializer of file uses folder, so folder has to
// stay declared above it.
class ParameterRowsTest : public ::testing::Test {
protected:
    test::InstalledSambaExcerpt samba;
    test::TempFolder folder;
    std::string file = folder.Write("smb.conf", Shares);

    // The lookup goes through RowOf, so any name of a parameter finds its row, even if the row
    // shows another. A name without a row is recorded as a failure and the first row stands in,
    // which needs a list that is not empty.
    static const ParameterRow& RowNamed(const ParameterRows& rows, const std::string& name) {
        const auto row = rows.RowOf(name);
        EXPECT_TRUE(row.has_value()) << name;
        return rows.Rows()[row.value_or(0)];
    }
    // The tests compare bytes on disk, so the staged edits are first applied to the rows' own
    // section and then written out with UpdateFile.
    void ApplyAndFlush(ParameterRows& rows) {
        rows.Apply(rows.Section());
        ProfileFile(file).UpdateFile();
    }
};

TEST_F(ParameterRowsTest, ShareRowsShowValueSourceAndMarksAsSambaReadsThem) {
    const ParameterRows rows(file, "data", InstalledParameters());
    // The name asked for and the name shown are separate because a row shows the spelling its own
    // section uses. "read only" finds the row shown as "Writeable", whose "yes" is in that name's
    // sense and not in that of "read only". An inherited value keeps the parameter's own name:
    // "guest ok" is shown although the global line says "public".
    struct Case {
        const char* asked;
        const char* name;
        const char* value;
        ValueSource source;
        unsigned marks;
    } cases[] = {
        {"path", "path", "/srv/data", ValueSource::Section, 0},
        {"read only", "Writeable", "yes", ValueSource::Section, MarkSynonym},
        {"max connections", "max connections", "12abc", ValueSource::Section, 0},
        {"case sensitive", "case sensitive", "sometimes", ValueSource::Section, MarkInvalid},
        {"guest ok", "guest ok", "yes", ValueSource::Global, 0},    // the global line says "public"
        {"create mode", "create mask", "0700", ValueSource::Global, 0},
        {"wide links", "wide links", "No", ValueSource::Default, 0}, // set only after the share's header
        {"comment", "comment", "", ValueSource::Default, 0},
        {"frobnicate level", "frobnicate level", "3", ValueSource::Section, MarkUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const ParameterRow& row = RowNamed(rows, c.asked);
        EXPECT_EQ(row.Name, c.name);
        EXPECT_EQ(row.Value, c.value);
        EXPECT_EQ(row.Source, c.source);
        EXPECT_EQ(row.Marks, c.marks);
    }
    EXPECT_FALSE(rows.RowOf("workgroup")) << "a share cannot hold a global parameter";
}

TEST_F(ParameterRowsTest, GlobalSectionHoldsGlobalAndShareParametersOnceEach) {
    const ParameterRows rows(file, "global", InstalledParameters());
    EXPECT_EQ(RowNamed(rows, "workgroup").Value, "HOME");
    // Here the "public" line belongs to the section itself, so the row takes its name, unlike the
    // inherited row of a share.
    EXPECT_EQ(RowNamed(rows, "guest ok").Name, "public");
    // The line stands under the second [global] header, so both parts count as one section.
    EXPECT_EQ(RowNamed(rows, "wide links").Source, ValueSource::Section);
    EXPECT_EQ(RowNamed(rows, "security").Source, ValueSource::Default);
    std::size_t named = 0;
    for (const ParameterRow& row : rows.Rows()) {
        ASSERT_NE(row.Parameter, nullptr) << row.Name;
        // RowOf has to lead back to the index of the row being visited. If two rows stood for one
        // parameter, the name would lead to one index and the check would fail at the other.
        EXPECT_EQ(rows.RowOf(row.Name), std::optional<std::size_t>(named++)) << "one row per parameter: " << row.Name;
    }
    // The opposite direction: no catalogue name, synonyms included, may be left without a row.
    for (const SambaParameter& parameter : InstalledParameters().All())
        EXPECT_TRUE(rows.RowOf(parameter.Name)) << parameter.Name;
}

TEST_F(ParameterRowsTest, TheLogLevelsDefaultIsTheServersNotTheOneTestparmReports) {
    // testparm reports its own level (1) as the default; the server's is 0, as the global records hold it.
    ASSERT_EQ(InstalledParameters().Find("log level")->Default, std::optional<std::string>("1"));
    const ParameterRows rows(file, "global", InstalledParameters());
    EXPECT_EQ(RowNamed(rows, "log level").Value, "0");
    EXPECT_EQ(RowNamed(rows, "log level").Source, ValueSource::Default);
    // Asking through a synonym gives the same corrected default as asking for "log level".
    EXPECT_EQ(ServerDefaultText(*InstalledParameters().Find("debuglevel")), std::optional<std::string>("0"));
    EXPECT_EQ(ServerGlobalDefaults().DebugLevel, 0);
    EXPECT_EQ(ServerDefaultText(*InstalledParameters().Find("workgroup")), std::optional<std::string>("WORKGROUP"));
}

TEST_F(ParameterRowsTest, SambasInternalMarkersAreListedOnlyWhereTheFileSetsThem) {
    SambaParameter marker;
    marker.Name = "-valid";
    marker.Type = SambaType::Bool;
    marker.Default = "Yes";
    const ParameterCatalogue catalogue("4.17-marker", {marker});
    EXPECT_FALSE(ParameterRows(file, "data", catalogue).RowOf("-valid"));
    // The marker is now set in a section of its own, added after the unchanged text, and the rows
    // are built again from the new file.
    folder.Write("smb.conf", Shares + "[old]\n   -valid = no\n");
    const ParameterRows rows(file, "old", catalogue);
    ASSERT_TRUE(rows.RowOf("-valid"));
    EXPECT_EQ(rows.Rows()[*rows.RowOf("-valid")].Value, "no");
}

// [data] holds an unknown key, an invalid value and a synonym, and [global] is split in two. None
// of this may be tidied up by an apply without edits.
TEST_F(ParameterRowsTest, AnUntouchedApplyLeavesTheFileByteForByte) {
    for (const char* section : {"data", "global"}) {
        ParameterRows rows(file, section, InstalledParameters());
        EXPECT_FALSE(rows.Changed());
        ApplyAndFlush(rows);
        EXPECT_EQ(ReadBytes(file), Shares) << section;
    }
}

// Equal before and after texts mean that the file must stay as it is: "read only = no" says the
// same as "Writeable = yes". An empty after text means that the line goes. A parameter without a
// line is added at the end of its section, which for [global] is the end of its second part.
TEST_F(ParameterRowsTest, EditsByTypeRewriteOnlyTheLineSambaApplies) {
    struct Case {
        const char* section;
        const char* name;
        const char* value;
        const char* before;  // the line as the file has it
        const char* after;   // the line that takes its place, or the line added
    } cases[] = {
        {"data", "read only", "no", "   Writeable = yes\n", "   Writeable = yes\n"},  // the same sense
        {"data", "read only", "yes", "   Writeable = yes\n", ""},  // the default: the line goes
        {"data", "writable", "no", "   Writeable = yes\n", ""},
        {"global", "security", "ADS", "   wide links = yes\n", "   wide links = yes\n   security = ADS\n"},
        {"data", "max connections", "20", "   max connections = 12abc\n", "   max connections = 20\n"},
        {"data", "vfs objects", "acl_xattr fruit", "   vfs objects = acl_xattr\n", "   vfs objects = acl_xattr fruit\n"},
        {"data", "frobnicate level", "4", "   frobnicate level = 3\n", "   frobnicate level = 4\n"},
        {"data", "comment", "Team", "   frobnicate level = 3\n", "   frobnicate level = 3\n   comment = Team\n"},
        {"global", "max log size", "2M", "   wide links = yes\n", "   wide links = yes\n   max log size = 2M\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.name + " = " + c.value);
        // The previous case has changed the file, so each case starts again from Shares.
        folder.Write("smb.conf", Shares);
        ParameterRows rows(file, c.section, InstalledParameters());
        const auto row = rows.RowOf(c.name);
        ASSERT_TRUE(row);
        // The name passed along says in which sense the value is meant: "writable" with "no" and
        // "read only" with "yes" reach the same row and ask for the same thing. An empty result
        // means that the value was accepted.
        EXPECT_EQ(rows.Set(*row, c.name, c.value), "");
        ApplyAndFlush(rows);
        std::string expected = Shares;
        // The before text must occur in Shares exactly: if find came back empty-handed, replace
        // would throw std::out_of_range.
        expected.replace(expected.find(c.before), std::string(c.before).size(), c.after);
        EXPECT_EQ(ReadBytes(file), expected);
    }
}

// Setting is stricter than reading. "sometimes" is already in the file and is shown, yet it cannot
// be set again. "0789" fails because 8 and 9 are not octal digits, and a line break would split
// the value over two lines of the file.
TEST_F(ParameterRowsTest, RefusedValuesStageNothing) {
    ParameterRows rows(file, "data", InstalledParameters());
    const struct {
        const char* name;
        const char* value;
    } refused[] = {{"read only", "perhaps"}, {"max connections", "many"}, {"create mask", "0789"},
                   {"case sensitive", "sometimes"}, {"comment", "two\nlines"}, {"mangling char", "ab"}};
    for (const auto& c : refused) {
        const std::size_t row = *rows.RowOf(c.name);
        const std::string before = rows.Rows()[row].Value;
        // A refusal comes back as a text that is not empty, and the row must go on showing its
        // earlier value.
        EXPECT_NE(rows.Set(row, c.value), "") << c.name;
        EXPECT_EQ(rows.Rows()[row].Value, before) << c.name;
    }
    EXPECT_FALSE(rows.Changed());
}

TEST_F(ParameterRowsTest, ResetShowsTheInheritedValueAndRemovesEveryLineOfTheGroup) {
    ParameterRows rows(file, "data", InstalledParameters());
    const std::size_t readOnly = *rows.RowOf("read only");
    rows.Reset(readOnly);
    // The row keeps the name "Writeable" after the reset, so the default is shown in the reversed
    // sense.
    EXPECT_EQ(rows.Rows()[readOnly].Value, "no") << "Writeable's sense of the default read only = Yes";
    EXPECT_EQ(rows.Rows()[readOnly].Source, ValueSource::Default);
    // The catalogue has no default for an unknown key, but a reset still removes its line.
    const std::size_t unknown = *rows.RowOf("frobnicate level");
    rows.Reset(unknown);
    ApplyAndFlush(rows);
    std::string expected = Shares;
    for (const std::string line : {"   Writeable = yes\n", "   frobnicate level = 3\n"})
        expected.erase(expected.find(line), line.size());
    EXPECT_EQ(ReadBytes(file), expected);
}

TEST_F(ParameterRowsTest, ASetAfterAResetWinsAndAnotherEditorsSettingIsPassedOver) {
    ParameterRows rows(file, "data", InstalledParameters());
    // The reset alone would remove the path line. The set that follows replaces it, so the line is
    // rewritten where it stands.
    rows.Reset(*rows.RowOf("path"));
    EXPECT_EQ(rows.Set(*rows.RowOf("path"), "/srv/other"), "");
    EXPECT_EQ(rows.Set(*rows.RowOf("comment"), "Team"), "");
    // The predicate names the rows to pass over. "comment" was staged and accepted, yet no line
    // for it may reach the file.
    rows.Apply("data", [](const ParameterRow& row) { return row.Name == "comment"; });
    ProfileFile(file).UpdateFile();
    std::string expected = Shares;
    expected.replace(expected.find("/srv/data"), 9, "/srv/other");
    EXPECT_EQ(ReadBytes(file), expected);
}

TEST_F(ParameterRowsTest, AValueEqualToTheInheritedOneRemovesTheLine) {
    ParameterRows rows(file, "data", InstalledParameters());
    // This stages an override of the inherited value, and the next call takes it back. [data]
    // never had a line for the parameter, so the file must come out unchanged, with no redundant
    // "guest ok = yes" added.
    EXPECT_EQ(rows.Set(*rows.RowOf("guest ok"), "no"), "");
    EXPECT_EQ(rows.Set(*rows.RowOf("guest ok"), "yes"), "") << "the global section's public = yes";
    ApplyAndFlush(rows);
    EXPECT_EQ(ReadBytes(file), Shares);
}

// This is a plain TEST, without the fixture and its Samba excerpt, and the default-constructed
// catalogue has no parameters.
TEST(ParameterRowsWithoutSambaTest, TheSectionsKeysAreListedUnmarked) {
    test::TempFolder folder;
    const std::string file = folder.Write("smb.conf", Shares);
    const ParameterCatalogue none;
    const ParameterRows rows(file, "data", none);
    std::vector<std::string> names;
    for (const ParameterRow& row : rows.Rows()) {
        names.push_back(row.Name);
        // Not even "case sensitive = sometimes" is marked invalid, nor "Writeable" as a synonym:
        // both marks need the catalogue.
        EXPECT_EQ(row.Marks, 0u) << "without a catalogue nothing is known to be unknown: " << row.Name;
        EXPECT_EQ(row.Source, ValueSource::Section);
    }
    // The keys come in file order and in the file's spelling. Nothing from [global] is listed,
    // although a catalogue would show "public" there as an inherited value.
    EXPECT_EQ(names, (std::vector<std::string>{"path", "Writeable", "max connections", "case sensitive", "vfs objects",
                                               "frobnicate level"}));
}

} // namespace
} // namespace vellicor
