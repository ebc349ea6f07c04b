// The profile engine reads a file as Samba does: for each construct of the syntax, the value the
// engine gives is the one Samba's own reader (testparm) reports. (Two known differences are left out:
// Samba folds runs of blanks inside a value into one, and keeps blanks inside "[ name ]"; the engine
// keeps a value's bytes as they stand and trims the name.)
#include "storage_fixture.h"

#include <cstdio>
#include <map>

namespace vellicor {
namespace {

using testing::TempFolderTest;

// Samba's view of a file: section -> key -> value, from `testparm -s`.
std::map<std::string, std::map<std::string, std::string>> SambaView(const std::string& path) {
    std::map<std::string, std::map<std::string, std::string>> view;
    const std::string command = "testparm -s --suppress-prompt '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return view;
    std::string section, line;
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
        } else if (!line.empty() && line.front() == '\t') {
            const size_t equals = line.find(" = ");
            if (equals != std::string::npos) view[section][line.substr(1, equals - 1)] = line.substr(equals + 3);
        }
        line.clear();
    }
    ::pclose(pipe);
    return view;
}

class SambaAgreement : public TempFolderTest {};

TEST_F(SambaAgreement, EveryConstructReadsAsTestparmReadsIt) {
    if (std::system("command -v testparm >/dev/null 2>&1") != 0) GTEST_SKIP() << "testparm is not installed";
    const std::string path = FileWith("smb.conf",
                                      "[global]\n"
                                      "   workgroup = AGREE\n"
                                      "[plain]\n"
                                      "   comment = plain value\n"
                                      "[tabs]\n"
                                      "\t  comment\t=\tvalue between tabs\t \n"
                                      "[continued]\n"
                                      "   comment = first, \\\n"
                                      "        second,\\\n"
                                      "third \\   \n"
                                      "  fourth\n"
                                      "[twice]\n"
                                      "   comment = first\n"
                                      "   comment = second\n"
                                      "[split]\n"
                                      "   comment = part one\n"
                                      "   path = /tmp\n"
                                      "[between]\n"
                                      "   comment = between\n"
                                      "[SPLIT]\n"
                                      "   comment = part two\n"
                                      "[hash]\n"
                                      "   comment = value # with hash ; and semicolon\n"
                                      "[spelling]\n"
                                      "   Com Ment = key spelt with a blank\n"
                                      "   readonly = no\n"
                                      "[dos]\r\n"
                                      "   comment = dos line end\r\n"
                                      "[commented]\n"
                                      ";  comment = not this\n"
                                      "#  comment = nor this\n"
                                      "   comment = this one\n"
                                      "[after-comment]\n"
                                      "# a comment ending in a backslash \\\n"
                                      "   comment = own line\n"
                                      "[open-end]\n"
                                      "   comment = last line ending in a backslash \\\n");
    const auto samba = SambaView(path);
    ASSERT_FALSE(samba.empty()) << "testparm did not read the file";
    ProfileFile profile(path);
    std::vector<std::string> sections;
    profile.ReadSections(sections);
    EXPECT_EQ(sections.size(), samba.size());
    for (const auto& [section, keys] : samba) {
        if (section == "global") continue;
        ASSERT_EQ(keys.count("comment"), 1u) << section;
        EXPECT_EQ(profile.ReadString(section, "comment", "<absent>"), keys.at("comment")) << section;
    }
    EXPECT_EQ(samba.at("spelling").at("read only"), "No");
    EXPECT_EQ(profile.ReadString("spelling", "read only", ""), "no");
    EXPECT_EQ(profile.ReadString("split", "path", ""), samba.at("split").at("path"));
}

} // namespace
} // namespace vellicor
