// The services list read straight from a file's bytes: which sections it names, in which order and
// spelling, and which "path" (or "directory") and "comment" value it gives each, as the server reads
// them. The generated-file tests check the same reading against the editable parse.
#include <gtest/gtest.h>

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

} // namespace
} // namespace vellicor
