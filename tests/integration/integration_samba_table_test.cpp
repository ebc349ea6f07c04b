// One "set" against Samba's reading of the file: testparm sees the value set, the file changes in
// exactly the intended lines, and "show" reads the file before and after as testparm does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "integration_Process.h"
#include "integration_Samba.h"

namespace vellicor::integration {
namespace {

// The lines a set replaces: from line at (1-based), remove lines go and insert come in their place.
struct Edit {
    size_t at = 0;
    size_t remove = 0;
    std::vector<std::string> insert;
};
const Edit NoChange{};

std::string Apply(const std::string& text, const Edit& edit) {
    if (edit.at == 0) return text;
    std::vector<std::string> lines = SplitLines(text);
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(edit.at - 1);
    lines.erase(first, first + static_cast<std::ptrdiff_t>(edit.remove));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(edit.at - 1), edit.insert.begin(), edit.insert.end());
    std::string result;
    for (const std::string& line : lines) result += line + "\n";
    return result;
}

struct Case {
    const char* name;
    std::string text;
    std::string section;  // as vellicor-conf and testparm are given it
    std::string key;      // the primary name, as show and testparm print it
    std::string value;
    std::string samba;    // testparm's value after the set
    Edit change;
    bool refused = false;  // exit status 1, the file as it was
};

const std::string Share = "[global]\n   workgroup = W\n[data]\n   path = /srv\n";

const Case Cases[] = {
    // Which section is the global one, and where a global key goes.
    {"[global]", "[global]\n   workgroup = A\n[data]\n   path = /srv\n", "global", "workgroup", "X", "X",
     {2, 1, {"   workgroup = X"}}},
    {"[globals]", "[globals]\n   workgroup = B\n[data]\n   path = /srv\n", "global", "workgroup", "X", "X",
     {2, 1, {"   workgroup = X"}}},
    {"[GLOBAL]", "[GLOBAL]\n   workgroup = C\n[data]\n   path = /srv\n", "global", "workgroup", "X", "X",
     {2, 1, {"   workgroup = X"}}},
    {"key before any header", "   workgroup = D\n[data]\n   path = /srv\n", "global", "workgroup", "X", "X",
     {1, 1, {"   workgroup = X"}}},
    {"key before any header and a later [global]",
     "workgroup = D\n[data]\n   path = /srv\n[global]\n   security = user\n", "global", "workgroup", "X", "X",
     {1, 1, {"workgroup = X"}}},
    {"no global section", "[data]\n   path = /srv\n", "global", "workgroup", "X", "X",
     {1, 0, {"[global]", "   workgroup = X", ""}}},
    // A comment right above the first header introduces that section: the new one goes before it.
    {"no global section, a comment first", "# shares\n[data]\n   path = /srv\n", "global", "workgroup", "X", "X",
     {1, 0, {"[global]", "   workgroup = X", ""}}},
    // Section names are not trimmed.
    {"[x] beside [ x ]",
     "[global]\n   workgroup = W\n[ x ]\n   comment = spaced\n   path = /s\n[x]\n   comment = plain\n   path = /p\n",
     "x", "comment", "new", "new", {7, 1, {"   comment = new"}}},
    {"[ x ] beside [x]",
     "[global]\n   workgroup = W\n[ x ]\n   comment = spaced\n   path = /s\n[x]\n   comment = plain\n   path = /p\n",
     " x ", "comment", "new", "new", {4, 1, {"   comment = new"}}},
    // A share gets only the global values that come before its header.
    {"share before the global section's read only", "[data]\n   path = /srv\n[global]\n   read only = no\n",
     "data", "read only", "no", "No", {3, 0, {"   read only = no"}}},
    // Samba applies the last line that sets a key.
    {"key twice", "[data]\n   path = /srv\n   comment = one\n   comment = two\n", "data", "comment", "new", "new",
     {4, 1, {"   comment = new"}}},
    {"read only and writable", "[data]\n   path = /srv\n   read only = no\n   writable = no\n", "data",
     "read only", "no", "No", {4, 1, {"   writable = yes"}}},
    {"header twice, key in the second",
     "[data]\n   path = /a\n   comment = one\n[other]\n   path = /o\n[data]\n   comment = two\n", "data", "comment",
     "new", "new", {7, 1, {"   comment = new"}}},
    {"header twice, key in the first only",
     "[data]\n   path = /a\n   comment = one\n[other]\n   path = /o\n[data]\n   comment = two\n", "data", "path",
     "/b", "/b", {2, 1, {"   path = /b"}}},
    {"section ending in an include",
     "[data]\n   path = /srv\n   include = /nonexistent/vellicor-extra.conf\n[next]\n   path = /n\n", "data",
     "comment", "new", "new", {3, 0, {"   comment = new"}}},
    // Absent keys have Samba's defaults, so setting the other value writes it.
    {"preserve case", Share, "data", "preserve case", "no", "No", {5, 0, {"   preserve case = no"}}},
    {"wide links", Share, "data", "wide links", "yes", "Yes", {5, 0, {"   wide links = yes"}}},
    {"create mask", Share, "data", "create mask", "0755", "0755", {5, 0, {"   create mask = 0755"}}},
    {"load printers", Share, "global", "load printers", "no", "No", {3, 0, {"   load printers = no"}}},
    // Flags in Samba's spellings.
    {"read only = on", "[data]\n   path = /srv\n   read only = on\n", "data", "read only", "no", "No",
     {3, 1, {"   read only = no"}}},
    {"browseable=off", "[data]\n   path = /srv\n", "data", "browseable", "off", "No", {3, 0, {"   browseable = no"}}},
    // Numbers as Samba reads them: leading digits, hexadecimal and octal prefixes.
    {"max connections", "[data]\n   path = /srv\n", "data", "max connections", "12", "12",
     {3, 0, {"   max connections = 12"}}},
    {"max connections = 12abc", "[data]\n   path = /srv\n   max connections = 12abc\n", "data", "max connections",
     "5", "5", {3, 1, {"   max connections = 5"}}},
    {"max connections = 0x40", "[data]\n   path = /srv\n   max connections = 0x40\n", "data", "max connections",
     "5", "5", {3, 1, {"   max connections = 5"}}},
    {"max connections = 017", "[data]\n   path = /srv\n   max connections = 017\n", "data", "max connections",
     "5", "5", {3, 1, {"   max connections = 5"}}},
    // A value ending in a backslash would continue onto the next line.
    {"value ending in a backslash", "[data]\n   path = /srv\n   comment = old\n", "data", "comment", "share \\",
     "old", NoChange, true},
    {"continued value", "[data]\n   path = /srv\n   comment = a \\\nb\n", "data", "comment", "new", "new",
     {3, 2, {"   comment = new"}}},
    // An empty value is a value: the share does not take the global section's.
    {"empty comment", "[global]\n   comment = G\n[data]\n   path = /srv\n   comment =\n", "data", "comment", "", "",
     NoChange},
};

class SambaTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        testparm = FindTestparm();
        if (testparm.empty())
            GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
        std::filesystem::create_directory(work.Path() / "tmp");
    }
    Result Conf(const std::vector<std::string>& args) {
        return integration::Conf(args, (work.Path() / "tmp").string());
    }
    // testparm's value of one parameter.
    std::string Samba(const std::string& file, const std::string& section, const std::string& key) {
        const Result r = integration::Run({testparm, "-s", "--section-name", section, "--parameter-name", key, file}, "");
        EXPECT_EQ(r.status, 0) << "testparm: " << r.err;
        return r.out.empty() || r.out.back() != '\n' ? r.out : r.out.substr(0, r.out.size() - 1);
    }
    // vellicor-conf's value of one parameter.
    std::string Shown(const std::string& file, const std::string& section, const std::string& key) {
        const Result r = section == "global" ? Conf({"show", file}) : Conf({"show", file, section});
        EXPECT_EQ(r.status, 0) << "show: " << r.err;
        return ShowValue(ParseShow(r.out), key);
    }

    std::string testparm;
    TempFolder files;
    TempFolder work;
};

TEST_F(SambaTableTest, SetChangesWhatSambaReadsAndOnlyTheIntendedLines) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::string(c.name) + ": set [" + c.section + "] " + c.key + "=" + c.value);
        const std::string intended = Apply(c.text, c.change);
        // The table holds Samba's reading: testparm gives it for the file as it should become.
        EXPECT_EQ(Samba(files.Write("intended.conf", intended), c.section, c.key), c.samba) << "table";

        const std::string file = files.Write("smb.conf", c.text);
        EXPECT_EQ(Normalized(c.key, Shown(file, c.section, c.key)), Normalized(c.key, Samba(file, c.section, c.key)))
            << "show before the set";

        const Result r = Conf({"set", file, c.section, c.key + "=" + c.value});
        const std::string now = ReadBytes(file);
        if (c.refused) {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(SplitLines(r.err).size(), 1u) << r.err;
            EXPECT_EQ(now, c.text) << LineDiff(c.text, now);
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(now, intended) << "change made:\n" << LineDiff(c.text, now) << "intended:\n" << LineDiff(c.text, intended);
        EXPECT_EQ(Samba(file, c.section, c.key), c.samba) << "testparm after the set";
        EXPECT_EQ(Normalized(c.key, Shown(file, c.section, c.key)), Normalized(c.key, Samba(file, c.section, c.key)))
            << "show after the set";
    }
}

} // namespace
} // namespace vellicor::integration
