// The services list read straight from a file's bytes: which sections it names, in which order and
// spelling, and which "path" (or "directory") and "comment" value it gives each, as the server reads
// them. The generated-file tests check the same reading against the editable parse.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "SectionListing.h"

namespace vellicor {

void PrintTo(const ListedSection& s, std::ostream* out) {
    *out << "{" << ::testing::PrintToString(s.name) << ", " << ::testing::PrintToString(s.path) << ", "
         << ::testing::PrintToString(s.comment) << "}";
}

namespace {

using namespace std::string_literals;

struct ListingCase {
    const char* what;
    std::string bytes;
    std::vector<ListedSection> expected;
};

const ListingCase Cases[] = {
    {"keys before any header are the global section", "path = /a\ncomment = c\n", {{"global", "/a", "c"}}},
    {"the global section of such keys comes first", "workgroup = W\n[data]\npath = /d\n",
     {{"global", "", ""}, {"data", "/d", ""}}},
    {"a global header lists it there, holding the keys before the first header",
     "path = /pre\n[a]\n[Global]\ncomment = g\n", {{"a", "", ""}, {"Global", "/pre", "g"}}},
    {"any spelling of the global section is one section", "[globals]\ncomment = one\n[G L O B A L]\ncomment = two\n",
     {{"globals", "", "two"}}},
    {"comments and blank lines before the first header make no global section", "# about\n\n[a]\n",
     {{"a", "", ""}}},
    {"a section given twice is listed once, where first given, with its last values",
     "[data]\npath = /one\ncomment = first\n[other]\n[DATA]\ndirectory = /two\n",
     {{"data", "/two", "first"}, {"other", "", ""}}},
    {"of path and directory the last line applies", "[d]\ndirectory = /dir\npath = /p\n[e]\npath = /p\ndirectory = /dir\n",
     {{"d", "/p", ""}, {"e", "/dir", ""}}},
    {"keys match without regard to case and blanks; values are trimmed and folded",
     "[d]\n  P a T h =  /x   y  \n\tCOMMENT\t=\tsome \t text\n", {{"d", "/x y", "some text"}}},
    {"a continued value reads as one line", "[d]\ncomment = one \\\n     two\\\n three\n", {{"d", "", "one two three"}}},
    {"comment lines set nothing", "[d]\n; path = /no\n  # comment = no\n", {{"d", "", ""}}},
    {"section names are not trimmed", "[ x ]\npath = /spaced\n[x]\npath = /plain\n",
     {{" x ", "/spaced", ""}, {"x", "/plain", ""}}},
    {"a header without its closing bracket is no header", "[unclosed\npath = /y\n", {{"global", "/y", ""}}},
    {"a NUL byte ends the value", "[d]\ncomment = a\0b\n"s, {{"d", "", "a"}}},
    {"carriage returns before the line feed are its line end", "[d]\r\npath = /p\r\r\ncomment = c \r\n",
     {{"d", "/p", "c"}}},
    {"text after the header's bracket and a last line without a line end", "[d] # note\npath=/p",
     {{"d", "/p", ""}}},
    {"a key line that is not one of the listed keys", "[d]\npathname = /no\nread only = no\n", {{"d", "", ""}}},
    {"an empty file lists nothing", "", {}},
};

TEST(SectionListing, ListsSectionsAndTheirValuesAsTheServerReadsThem) {
    for (const ListingCase& c : Cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ListSectionsOf(c.bytes), c.expected);
    }
}

// One section's reading keeps what Samba reads for it, in file order, and gives up where other files
// or sections count.
TEST(SectionListing, OneSectionKeepsTheGlobalLinesAndTheSectionsParts) {
    const std::string file = "# opening\nworkgroup = W\n[a]\npath = /a\n[global]\nsecurity = user\n[B]\npath = /b\n"
                             "[a]\ncomment = again\n[globals]\nlog level = 1\n[ a ]\npath = /spaced\n";
    struct Case {
        const char* section;
        std::optional<std::string> expected;
    } cases[] = {
        {"a", "# opening\nworkgroup = W\n[a]\npath = /a\n[global]\nsecurity = user\n[a]\ncomment = again\n"
              "[globals]\nlog level = 1\n"},
        {"A", "# opening\nworkgroup = W\n[a]\npath = /a\n[global]\nsecurity = user\n[a]\ncomment = again\n"
              "[globals]\nlog level = 1\n"},
        {" a ", "# opening\nworkgroup = W\n[global]\nsecurity = user\n[globals]\nlog level = 1\n[ a ]\npath = /spaced\n"},
        {"b", "# opening\nworkgroup = W\n[global]\nsecurity = user\n[B]\npath = /b\n[globals]\nlog level = 1\n"},
        // The first share's header stays, without its lines: Samba settles some global values there.
        {"GLOBAL", "# opening\nworkgroup = W\n[a]\n[global]\nsecurity = user\n[globals]\nlog level = 1\n"},
        {"missing", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(OneSectionOf(file, c.section), c.expected);
    }
    // Without a line end at the end, the last line stays so.
    EXPECT_EQ(OneSectionOf("[a]\npath = /a\n[b]\npath = /b", "b"), "[b]\npath = /b");
    EXPECT_EQ(OneSectionOf("[a]\r\n path = /a \\\r\n  /more\r\n[b]\r\n", "a"), "[a]\r\n path = /a \\\r\n  /more\r\n");
}

TEST(SectionListing, OneSectionGivesUpWhereTheFilePullsInMore) {
    for (const char* text : {"[a]\npath = /a\n[b]\ninclude = /etc/other.conf\n",
                             "include = /etc/other.conf\n[a]\npath = /a\n",
                             "[b]\npath = /b\n[a]\n  COPY = b\n",
                             "[a]\npath = /a\n[c]\n in clude = x\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(OneSectionOf(text, "a"), std::nullopt);
    }
    // A comment or a continued line that only mentions them pulls in nothing.
    EXPECT_TRUE(OneSectionOf("# include = x\n[a]\ncomment = copy = b\n", "a"));
}

} // namespace
} // namespace vellicor
