// Samba's own reader, testparm, sees the same configuration before and after vellicor-conf saves
// a file, and after "set" a difference in exactly the parameters that were set.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "integration_Process.h"

namespace vellicor::integration {
namespace {

// testparm's view: section -> parameter -> value, as "testparm -s" prints it.
using View = std::map<std::string, std::map<std::string, std::string>>;

// Compares what testparm prints for a file before and after vellicor-conf has worked on it. This
// function turns such output into a map: a line in brackets opens a section, and a tab-indented
// line with " = " adds a parameter to the section opened last. The resave test compares the two
// outputs as text. The set test parses the output from before, applies the changes a row expects
// and wants the output from after to give the same map. testparm runs without -v, so a parameter
// at its default is missing from the map.
View ParseTestparm(const std::string& output) {
    View view;
    std::string section;
    for (const std::string& line : SplitLines(output)) {
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            // Creates the entry even if no parameter follows, so a section without settings still
            // counts in a comparison.
            view[section];
        } else if (const auto equals = line.find(" = "); equals != std::string::npos && line[0] == '\t') {
            // For a tab and "path = /srv/data" equals is 5: the name is the 4 characters from 1,
            // the value starts at 8. The first " = " splits the line, so a value may contain
            // another.
            view[section][line.substr(1, equals - 1)] = line.substr(equals + 3);
        }
    }
    return view;
}

// files holds the configurations under test; the tmp folder handed to vellicor-conf lies in work,
// apart from them.
class TestparmTest : public ::testing::Test {
protected:
    void SetUp() override {
        testparm = FindTestparm();
        if (testparm.empty())
            GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin); "
                            "scripts/install-deps.sh installs it";
        std::filesystem::create_directory(work.Path() / "tmp");
    }
    // testparm's output for the file; its messages on stderr are not part of the view.
    std::string Testparm(const std::string& file) {
        const Result r = integration::Run({testparm, "-s", "--suppress-prompt", file}, "");
        // EXPECT and not ASSERT, as the fatal form returns without a value and this function
        // returns a string.
        EXPECT_EQ(r.status, 0) << r.err;
        // Two empty outputs would compare equal, so each run has to show at least the global
        // section.
        EXPECT_NE(r.out.find("[global]"), std::string::npos) << r.out;
        return r.out;
    }
    Result Conf(const std::vector<std::string>& args) {
        return integration::Conf(args, (work.Path() / "tmp").string());
    }

    std::vector<std::string> Sources() {
        return {std::string(VELLICOR_TEST_DATA) + "/integration-shares.conf",
                std::string(VELLICOR_TEST_DATA) + "/integration-printers.conf",
                std::string(VELLICOR_TEST_DATA) + "/debian-smb.conf"};  // the file as Debian installs it
    }

    std::string testparm;
    TempFolder files;
    TempFolder work;
};

TEST_F(TestparmTest, ResaveKeepsWhatTheServerReads) {
    for (const std::string& source : Sources()) {
        SCOPED_TRACE(source);
        const std::string file = files.CopyIn(source, "smb.conf");
        const std::string out = (files.Path() / "out.conf").string();
        const Result r = Conf({"resave", file, out});
        ASSERT_EQ(r.status, 0) << r.err;
        // Compared as text, so the order of sections and parameters counts as well as their
        // values.
        EXPECT_EQ(Testparm(out), Testparm(file));
    }
}

struct Change {
    std::string section;  // as testparm prints it
    std::string parameter;
    std::optional<std::string> value;  // absent: testparm no longer prints it (the server's default)
};

struct SetCase {
    std::string source;
    // As given on the command line; its case may differ from the name testparm prints, as with
    // GLOBAL and global or public and Public.
    std::string section;
    std::vector<std::string> assignments;
    // Lists only what changes in the view: "read only=yes" in the scans row has no entry, so what
    // testparm shows for it has to stay the same.
    std::vector<Change> expected;
};

TEST_F(TestparmTest, SetChangesOnlyTheParametersSet) {
    const std::string shares = std::string(VELLICOR_TEST_DATA) + "/integration-shares.conf";
    const std::string printers = std::string(VELLICOR_TEST_DATA) + "/integration-printers.conf";
    const std::string debian = std::string(VELLICOR_TEST_DATA) + "/debian-smb.conf";
    // Two examples: writable=no means read only = Yes, which is the default, so testparm drops the
    // line; os level=0x21 is 2 * 16 + 1, printed as 33.
    const SetCase cases[] = {
        {shares, "data", {"comment=Changed data", "writable=no", "create mode=0640"},
         {{"data", "comment", "Changed data"}, {"data", "read only", std::nullopt},
          {"data", "create mask", "0640"}}},
        {shares, "GLOBAL", {"workgroup=OTHER", "max log size=2000", "os level=0x21"},
         {{"global", "workgroup", "OTHER"}, {"global", "max log size", "2000"},
          {"global", "os level", "33"}}},
        {shares, "homes", {"browseable=yes", "path=/home/%S"},
         {{"homes", "browseable", std::nullopt}, {"homes", "path", "/home/%S"}}},
        {shares, "public", {"public=no", "mangling char=~"},
         {{"Public", "guest ok", std::nullopt}, {"Public", "mangling char", std::nullopt}}},
        {printers, "global", {"load printers=yes", "wins support=no", "deadtime=0"},
         {{"global", "load printers", std::nullopt}, {"global", "wins support", std::nullopt},
          // 0 is the built-in default but not the server's (10080): written out, not removed.
          {"global", "deadtime", "0"}}},
        {printers, "laser", {"printer=lp1", "hosts deny=10.3."},
         {{"laser", "printer name", "lp1"}, {"laser", "hosts deny", "10.3."}}},
        {printers, "scans", {"read only=yes", "wide links=yes", "short preserve case=no"},
         {{"scans", "wide links", "Yes"}, {"scans", "short preserve case", "No"}}},
        {debian, "printers", {"create mask=0755", "guest ok=yes"},
         {{"printers", "create mask", "0755"}, {"printers", "guest ok", "Yes"}}},
        {debian, "global", {"workgroup=DEBIAN", "log file=/tmp/log.%m"},
         {{"global", "workgroup", "DEBIAN"}, {"global", "log file", "/tmp/log.%m"}}},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.source + " [" + c.section + "] " + c.assignments.front());
        const std::string file = files.CopyIn(c.source, "smb.conf");
        View expected = ParseTestparm(Testparm(file));
        for (const Change& change : c.expected) {
            // operator[] below would silently create a section that testparm did not print, so a
            // wrong name in a row has to stop here.
            ASSERT_TRUE(expected.count(change.section)) << change.section;
            // A value replaces the old one or is added. An absent value has to erase exactly one
            // entry, so the row fails if testparm did not print the parameter beforehand.
            if (change.value)
                expected[change.section][change.parameter] = *change.value;
            else
                EXPECT_EQ(expected[change.section].erase(change.parameter), 1u) << change.parameter;
        }
        std::vector<std::string> args = {"set", file, c.section};
        args.insert(args.end(), c.assignments.begin(), c.assignments.end());
        const Result r = Conf(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The whole maps are compared, so a change to any parameter or section the row does not
        // list fails it.
        EXPECT_EQ(ParseTestparm(Testparm(file)), expected);
    }
}

} // namespace
} // namespace vellicor::integration
