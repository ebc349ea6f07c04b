// The desktop entry and the AppStream metainfo as the desktop's own validators read them, and the
// metainfo's newest release as the version block of the program states it.
#include "desktop_Support.h"

namespace vellicor::desktop {
namespace {

struct Validation {
    const char* tool;
    std::vector<std::string> arguments;  // before the file
    const char* file;
};

class Validated : public testing::TestWithParam<Validation> {};

TEST_P(Validated, ByItsValidatorWithoutAComplaint) {
    const Validation& check = GetParam();
    if (std::string(check.file).empty()) GTEST_SKIP() << "built without the window";
    const std::string tool = FindTool(check.tool);
    if (tool.empty()) GTEST_SKIP() << check.tool << " is not installed";
    std::vector<std::string> argv = {tool};
    argv.insert(argv.end(), check.arguments.begin(), check.arguments.end());
    argv.push_back(check.file);
    const testfiles::TempFolder home("vellicor-validate");
    const RunResult run = RunQuietly(argv, home.Path());
    EXPECT_TRUE(run.Succeeded()) << DescribeFailure(run, kLimit) << run.out << run.err;
    // Both pass a file they still have hints, notes or warnings for, which we do not leave either
    // (appstreamcli's pedantic notes, such as an id with capitals, excepted).
    const std::string said = run.out + run.err;
    for (const char* complaint : {"hint", "warning", "error"})
        EXPECT_EQ(said.find(complaint), std::string::npos) << said;
    EXPECT_TRUE(Matches(said, "^([EWI]): ").empty()) << said;
}

INSTANTIATE_TEST_SUITE_P(DesktopFiles, Validated,
                         testing::Values(Validation{"desktop-file-validate", {}, VELLICOR_DESKTOP_FILE},
                                         Validation{"appstreamcli", {"validate", "--no-net", "--explain"},
                                                    VELLICOR_METAINFO_FILE}),
                         [](const auto& info) { return std::string(info.index == 0 ? "DesktopEntry" : "Metainfo"); });

TEST(Metainfo, NewestReleaseIsTheVersionTheProgramReports) {
    if (!VELLICOR_WITH_WINDOW) GTEST_SKIP() << "built without the window";
    const std::string metainfo = ReadBytes(VELLICOR_METAINFO_FILE);
    const std::regex release("<release version=\"([^\"]+)\" date=\"([0-9]{4}-[0-9]{2}-[0-9]{2})\"");
    std::smatch newest;
    ASSERT_TRUE(std::regex_search(metainfo, newest, release)) << metainfo;

    const testfiles::TempFolder home("vellicor-validate");
    const RunResult version = RunQuietly({VELLICOR_BUILD_FOLDER "/src/app/vellicor", "--version"}, home.Path());
    ASSERT_TRUE(version.Succeeded()) << DescribeFailure(version, kLimit) << version.err;
    EXPECT_NE(version.out.find("Beta-Version " + newest[1].str() + "\n"), std::string::npos)
        << "the metainfo's newest release " << newest[1] << ", the program says " << version.out;
}

} // namespace
} // namespace vellicor::desktop
