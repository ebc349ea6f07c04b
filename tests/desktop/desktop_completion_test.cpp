// The bash completion of vellicor-conf, run by bash as a shell runs it on Tab: the words it offers at
// each place of a command line.
#include "desktop_Support.h"

namespace vellicor::desktop {
namespace {

// In words and offered, "FILE" stands for the sample file's path and "FOLDER/" for its folder.
struct Completion {
    const char* name;
    std::vector<std::string> words;  // after the program; the last is the one being completed
    std::vector<std::string> offered;  // all of them, or, when some is false, among them
    bool all;
    bool fileNames = false;  // bash is told they are file names (it quotes them and marks folders)
};

class CompletionTest : public testing::TestWithParam<Completion> {
protected:
    static void SetUpTestSuite() {
        folder_ = new testfiles::TempFolder("vellicor-completion");
        const std::string sample = "[global]\n   workgroup = HOME\n[data]\n   path = /srv/data\n[data archive]\n"
                                   "   path = /srv/old\n[printers]\n   printable = yes\n";
        testfiles::WriteBytes(folder_->Path() / "smb.conf", sample);
        testfiles::WriteBytes(folder_->Path() / "my smb.conf", sample);
        fs::create_directory(folder_->Path() / "my dir");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static testfiles::TempFolder* folder_;
};

testfiles::TempFolder* CompletionTest::folder_ = nullptr;

TEST_P(CompletionTest, OffersTheWordsOfItsPlace) {
    const Completion& c = GetParam();
    const std::string bash = FindTool("bash");
    if (bash.empty()) GTEST_SKIP() << "bash is not installed";
    // The words reach bash as arguments, never as part of its script. compopt, which works only
    // inside a real completion, is stood in for by a function that says what it was given.
    const std::string script =
        "source \"$1\"; shift; compopt() { local IFS=\" \"; told+=\" $*\"; }; COMP_WORDS=(\"$@\"); "
        "COMP_CWORD=$(($# - 1)); _vellicor_conf; printf '%s\\n' \"${COMPREPLY[@]}\"; echo \"compopt:$told\" >&2";
    std::vector<std::string> argv = {bash, "--norc", "-c", script, "vellicor-completion",
                                     std::string(VELLICOR_SOURCE_FOLDER) + "/resources/completion/vellicor-conf",
                                     VELLICOR_CONF};
    const std::string folder = folder_->Path().string();
    for (std::string word : c.words) {
        if (word == "FILE") word = folder + "/smb.conf";
        if (const std::size_t at = word.find("FOLDER/"); at != std::string::npos) word.replace(at, 6, folder);
        argv.push_back(word);
    }
    const RunResult run = RunQuietly(argv, folder_->Path());
    ASSERT_TRUE(run.Succeeded()) << DescribeFailure(run, kLimit) << run.err;
    std::set<std::string> offered;
    for (std::size_t start = 0, end; start < run.out.size(); start = end + 1) {
        end = run.out.find('\n', start);
        if (end == std::string::npos) end = run.out.size();
        if (end > start) offered.insert(run.out.substr(start, end - start));
    }
    std::set<std::string> expected;
    for (const std::string& word : c.offered)
        expected.insert(word.rfind("FOLDER/", 0) == 0 ? folder + word.substr(6) : word);
    // Only file names are quoted by bash; the other words come quoted already.
    EXPECT_EQ(run.err.find("-o filenames") != std::string::npos, c.fileNames) << run.err;
    if (c.all) {
        EXPECT_EQ(offered, expected);
    } else {
        for (const std::string& word : expected) EXPECT_TRUE(offered.count(word)) << word << " not offered";
    }
}

const Completion kCompletions[] = {
    {"CommandsByPrefix", {"re"}, {"rename", "resave"}, true},
    {"EveryCommand", {""}, {"list", "show", "get", "check", "set", "unset", "add", "delete", "copy", "rename", "resave",
                            "move-to-registry", "copy-to-file"}, true},
    {"OptionsAfterTheFile", {"show", "FILE", "--"}, {"--json", "--force", "--as-admin", "--reload", "--wait", "--no-check", "--verbose", "--check-timeout", "--help",
                                                      "--with-registry"}, true},
    {"SectionsOfTheGivenFile", {"show", "FILE", ""}, {"global", "data", "data\\ archive", "printers"}, true},
    {"SectionsByPrefix", {"delete", "FILE", "da"}, {"data", "data\\ archive"}, true},
    {"SectionsAfterAnOption", {"get", "--json", "FILE", "pr"}, {"printers"}, true},
    {"ParameterOfGet", {"get", "FILE", "data", "read o"}, {"read\\ only"}, true},
    {"ParametersToUnset", {"unset", "FILE", "data", "comment", "guest"}, {"guest\\ ok", "guest\\ only"}, false},
    {"AssignmentsToSet", {"set", "FILE", "data", "pat"}, {"path="}, true},
    {"AssignmentsOfANewSection", {"add", "FILE", "scans", "guest"}, {"guest\\ ok="}, false},
    {"NoGlobalParameterInANewShare", {"add", "FILE", "scans", "work"}, {}, true},
    {"GlobalAssignmentsInTheGlobalSection", {"set", "FILE", "global", "work"}, {"workgroup="}, false},
    {"NoGlobalParameterToSetInAShare", {"set", "FILE", "data", "work"}, {}, true},
    {"NoGlobalParameterToGetOfAShare", {"get", "FILE", "data", "server min"}, {}, true},
    {"FileNamesWithBlanksAndFolders", {"show", "FOLDER/my"}, {"FOLDER/my smb.conf", "FOLDER/my dir"}, true, true},
    {"OutputFileOfResave", {"resave", "FILE", "FOLDER/my\\ s"}, {"FOLDER/my smb.conf"}, true, true},
    {"SectionsOfAFileTypedWithABlank", {"show", "FOLDER/my\\ smb.conf", "pr"}, {"printers"}, true},
    {"SectionsOfAQuotedFile", {"delete", "'FOLDER/my smb.conf'", "pr"}, {"printers"}, true},
    {"SectionsOfADoubleQuotedFile", {"delete", "\"FOLDER/my smb.conf\"", "pr"}, {"printers"}, true},
    {"SectionTypedWithABlank", {"show", "FILE", "data\\ a"}, {"data\\ archive"}, true},
    {"NothingAfterGetsKey", {"get", "FILE", "data", "path", ""}, {}, true},
};

INSTANTIATE_TEST_SUITE_P(VellicorConf, CompletionTest, testing::ValuesIn(kCompletions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vellicor::desktop
