// show and get of one section read only that section's lines (and the global ones) when the file pulls
// in nothing else. What they print must be what the reading of the whole file prints: the same file
// with an include of an empty file in an unrelated share, which Samba reads as the file itself, takes
// the whole way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "integration_Process.h"

namespace vellicor::integration {
namespace {

TEST(OneSectionRead, ShowAndGetPrintWhatTheWholeFileGives) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> sections;
    } cases[] = {
        {"global lines before the first header, a share given twice, global lines between shares",
         "   workgroup = EARLY\n   read only = no\n[data]\n   path = /srv/data\n   comment = first\n[global]\n"
         "   guest ok = yes\n   browseable = no\n[other]\n   path = /srv/other\n[DATA]\n   comment = second\n"
         "   valid users = alice\n",
         {"data", "other", "global"}},
        {"a share before the global header sees none of its values; blanks in names",
         "[Share One]\n   path = /one\n[global]\n   read only = no\n   workgroup = LATE\n[Share  Two]\n   path = /two\n"
         "   printable = yes\n",
         {"share one", "Share  Two", "globals"}},
        {"continued lines and a global parameter set in a share",
         "[global]\n   server string = a \\\n      b\n[s]\n   path = /s\n   workgroup = IGNORED\n   comment = x \\\n y\n",
         {"s", "global"}},
        {"a section that is not there", "[global]\n   workgroup = W\n[s]\n   path = /s\n", {"absent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder files;
        const std::string tmp = (files.Path() / "tmp").string();
        std::filesystem::create_directory(tmp);
        const std::string empty = files.Write("empty.conf", "");
        const std::string whole = c.text + "\n[zz unrelated]\n   include = " + empty + "\n";
        for (const std::string& section : c.sections) {
            SCOPED_TRACE(section);
            const std::vector<std::vector<std::string>> commands = {
                {"show", "FILE", section}, {"show", "--json", "FILE", section}, {"get", "FILE", section, "path"},
                {"get", "FILE", section, "read only"}, {"get", "FILE", section, "workgroup"}};
            for (std::vector<std::string> command : commands) {
                SCOPED_TRACE(command.front() + " " + command.back());
                const std::string file = files.Write("smb.conf", c.text);
                for (std::string& arg : command)
                    if (arg == "FILE") arg = file;
                const Result alone = Conf(command, tmp);
                files.Write("smb.conf", whole);
                const Result read = Conf(command, tmp);
                EXPECT_EQ(alone.status, read.status);
                EXPECT_EQ(alone.out, read.out);
                EXPECT_EQ(alone.err, read.err);
                if (section != "absent") {
                    EXPECT_EQ(alone.status, 0) << alone.err;
                }
            }
        }
    }
}

// The lines a read keeps for itself go when it ends.
TEST(OneSectionRead, LeavesNothingBehind) {
    TempFolder files;
    const std::string tmp = (files.Path() / "tmp").string();
    std::filesystem::create_directory(tmp);
    const std::string file = files.Write("smb.conf", "[global]\n   workgroup = W\n[s]\n   path = /s\n");
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"show", file, "s"}, {"get", file, "s", "path"}, {"get", file, "missing", "path"}}) {
        Conf(command, tmp);
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << command.front() << " left " << std::filesystem::directory_iterator(tmp)->path();
    }
}

} // namespace
} // namespace vellicor::integration
