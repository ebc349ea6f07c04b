// The manual pages render without a warning, and say what the programs' --help says: every command
// and option of one is in the other, so neither can drift from the other.
#include "desktop_Support.h"

namespace vellicor::desktop {
namespace {

class ManualPage : public testing::TestWithParam<const char*> {};

TEST_P(ManualPage, RendersWithoutWarnings) {
    const std::string page = std::string(VELLICOR_MANUAL_FOLDER) + "/" + GetParam();
    if (std::string(VELLICOR_MANUAL_FOLDER).empty()) GTEST_SKIP() << "scdoc was not found: no manual pages built";
    const std::string man = FindTool("man");
    if (man.empty()) GTEST_SKIP() << "man is not installed";
    const testfiles::TempFolder home("vellicor-man");
    const RunResult run = RunQuietly({"/usr/bin/env", "MANWIDTH=80", "LC_ALL=C.UTF-8", man, "--warnings", "-l", page},
                                     home.Path());
    ASSERT_TRUE(run.Succeeded()) << DescribeFailure(run, kLimit) << run.err;
    EXPECT_EQ(run.err, "") << page;
    for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "FILES", "EXAMPLES"})
        EXPECT_NE(run.out.find(std::string("\n") + heading + "\n"), std::string::npos) << heading << " in " << page;
    // The programs the save and the reload run, and the paths as the package installs them.
    for (const char* seeAlso : {"pkexec(1)", "smbcontrol(1)", "testparm(1)"})
        EXPECT_NE(run.out.find(seeAlso), std::string::npos) << seeAlso << " in " << page;
    EXPECT_NE(run.out.find("/usr/libexec/vellicor/vellicor-save-helper"), std::string::npos) << page;
    EXPECT_EQ(run.out.find("PREFIX"), std::string::npos) << page;
}

// A page is dated by the release, not by the day it was built, so every build of a release gives
// the same page.
TEST_P(ManualPage, IsDatedByTheRelease) {
    if (std::string(VELLICOR_MANUAL_FOLDER).empty()) GTEST_SKIP() << "scdoc was not found: no manual pages built";
    std::string roff = std::string(VELLICOR_MANUAL_FOLDER) + "/" + GetParam();
    roff.resize(roff.size() - 3);  // the page before it was compressed
    const std::set<std::string> dates = Matches(ReadBytes(roff), "^\\.TH \"[^\"]*\" \"1\" \"([^\"]*)\"");
    EXPECT_EQ(dates, (std::set<std::string>{VELLICOR_RELEASE_DATE})) << roff;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ManualPage, testing::Values("vellicor.1.gz", "vellicor-conf.1.gz"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Window" : "CommandLineTool"); });

struct HelpAndPage {
    const char* program;  // in the build folder
    const char* page;     // scdoc source below docs/man
    const char* commandInHelp;  // a line of --help that names a command; its first group is the name
    const char* commandInPage;
};

class HelpMatchesPage : public testing::TestWithParam<HelpAndPage> {};

TEST_P(HelpMatchesPage, InCommandsAndOptions) {
    const HelpAndPage& pair = GetParam();
    const std::string program = std::string(VELLICOR_BUILD_FOLDER) + "/" + pair.program;
    if (!fs::exists(program)) GTEST_SKIP() << program << " is not built";
    const testfiles::TempFolder home("vellicor-man");
    const RunResult help = RunQuietly({program, "--help"}, home.Path());
    ASSERT_TRUE(help.Succeeded()) << DescribeFailure(help, kLimit) << help.err;
    const std::string page = ReadBytes(std::string(VELLICOR_SOURCE_FOLDER) + "/docs/man/" + pair.page);
    ASSERT_FALSE(page.empty()) << pair.page;

    // Every option the help mentions (its own, and those of programs it names, such as cp's) is in
    // the page, and every option the page defines in its OPTIONS list is in the help.
    const std::string plainPage = std::regex_replace(page, std::regex("\\\\"), "");
    const std::string options = plainPage.substr(plainPage.find("\n# OPTIONS\n"));
    const std::set<std::string> defined =
        Matches(options.substr(0, options.find("\n# ", 1)), "^\\*(?:-[a-zA-Z]\\*, \\*)?(--[a-z][a-z-]*)\\*$");
    EXPECT_FALSE(defined.empty()) << pair.page << " defines no option";
    const std::set<std::string> inPage = Matches(plainPage, "(--?[a-z][a-z-]*)");
    for (const std::string& option : Matches(help.out, "(?:^|[ \\[(,])(--?[a-z][a-z-]*)"))
        EXPECT_TRUE(inPage.count(option)) << option << " of the help is not in " << pair.page;
    for (const std::string& option : defined)
        EXPECT_TRUE(Matches(help.out, "(--[a-z][a-z-]*)").count(option)) << option << " is not in the help";
    if (pair.commandInHelp[0] != '\0') {
        EXPECT_EQ(Matches(help.out, pair.commandInHelp), Matches(page, pair.commandInPage))
            << "the commands of " << pair.program;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, HelpMatchesPage,
    testing::Values(HelpAndPage{"src/app/vellicor", "vellicor.1.scd", "", ""},
                    HelpAndPage{"src/cli/vellicor-conf", "vellicor-conf.1.scd", "^  ([a-z]+) FILE", "^\\*([a-z]+)\\* _FILE_"}),
    [](const auto& info) { return std::string(info.index == 0 ? "Window" : "CommandLineTool"); });

} // namespace
} // namespace vellicor::desktop
