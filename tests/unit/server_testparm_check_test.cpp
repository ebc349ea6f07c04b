// The check before a save, against the installed testparm: what stops a save, what is only a warning,
// the line each message is about, and that the check leaves no file behind.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "TestparmCheck.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;

// Checks how a configuration is judged before a save by running testparm and reading what it
// prints. Tests on the TestparmCheckTest fixture use the installed program through
// CheckWithTestparm and are skipped without it. The rest need no Samba: several build a RunResult
// by hand and pass it to ReadTestparmRun, or have options.Runner return it. A file that does not
// load yields errors, perhaps with warnings beside them; one that loads yields warnings alone,
// whatever the exit status.
bool HaveTestparm() { return ::access(LocateTestparm("").c_str(), X_OK) == 0; }

// Gives each test a folder for the target to lie in. The target itself is not written:
// CheckWithTestparm gets the contents as bytes and the path beside them.
class TestparmCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, with folder_
        // empty.
        if (!HaveTestparm()) GTEST_SKIP() << "Samba's testparm is not installed";
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = fs::temp_directory_path() / ("vellicor-check-test-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a failed clean-up does not fail the
        // test.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string Target() const { return (folder_ / "smb.conf").string(); }
    // Counts the entries directly in the folder, to show whether a check left its copy behind.
    std::size_t FilesInFolder() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
};

TEST_F(TestparmCheckTest, ValuesSambaRefusesStopTheLoadAndNameTheirLine) {
    const struct {
        const char* bytes;
        // Lines count from 1, with section headers included: "guest ok = maybe" is the fourth line
        // of the second case.
        int line;
        const char* says;
    } cases[] = {
        {"[global]\n   workgroup = W\n   security = share\n", 3, "security"},
        {"[global]\n[data]\n   path = /srv\n   guest ok = maybe\n", 4, "maybe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const ConfigurationCheck check = CheckWithTestparm(c.bytes, Target());
        // Loaded alone does not show that testparm ran, because a skipped check can report it as
        // true.
        EXPECT_FALSE(check.Skipped);
        EXPECT_FALSE(check.Loaded);
        // ASSERT ends the test here on a wrong count, since reading the first element of an empty
        // vector would be undefined.
        ASSERT_EQ(check.Errors.size(), 1u);
        EXPECT_NE(check.Errors[0].Text.find(c.says), std::string::npos) << check.Errors[0].Text;
        EXPECT_EQ(check.Errors[0].Line, c.line);
    }
}

TEST_F(TestparmCheckTest, UnknownDeprecatedAndMisplacedParametersAreWarnings) {
    const std::string bytes =
        "[global]\n   frobnicate level = 3\n   syslog = 1\n[data]\n   path = /srv\n   workgroup = W\n";
    const ConfigurationCheck check = CheckWithTestparm(bytes, Target());
    EXPECT_FALSE(check.Skipped);
    EXPECT_TRUE(check.Loaded);
    EXPECT_TRUE(check.Errors.empty());
    ASSERT_EQ(check.Warnings.size(), 3u);
    EXPECT_NE(check.Warnings[0].Text.find("frobnicate level"), std::string::npos);
    EXPECT_EQ(check.Warnings[0].Line, 2);
    // rfind with position 0 tests for a beginning, so any text testparm prints in front of
    // "WARNING:" must have been cut off.
    EXPECT_EQ(check.Warnings[1].Text.rfind("WARNING: The \"syslog\" option is deprecated", 0), 0u)
        << check.Warnings[1].Text;
    EXPECT_EQ(check.Warnings[1].Line, 3);
    EXPECT_NE(check.Warnings[2].Text.find("found in service section"), std::string::npos);
    // workgroup is a global parameter placed under [data]; the line given is the parameter's own,
    // not the section header's.
    EXPECT_EQ(check.Warnings[2].Line, 6);
}

// The two messages come from one run that failed to load. The unknown key must not be counted as
// an error just because security = share stopped the load.
TEST_F(TestparmCheckTest, AWarningBesideAnErrorStaysAWarning) {
    const ConfigurationCheck check =
        CheckWithTestparm("[global]\n   frobnicate = 1\n   security = share\n", Target());
    EXPECT_FALSE(check.Loaded);
    ASSERT_EQ(check.Errors.size(), 1u);
    EXPECT_EQ(check.Errors[0].Line, 3);
    ASSERT_EQ(check.Warnings.size(), 1u);
    EXPECT_EQ(check.Warnings[0].Line, 2);
}

TEST_F(TestparmCheckTest, AFileWithIncludesIsCheckedBesideItsTargetAndNothingStays) {
    // testparm takes the included file's lines as its own: a refused value there stops the load.
    std::ofstream(folder_ / "shares.conf") << "[data]\n   guest ok = maybe\n";
    const std::string bytes = "[global]\n   include = " + (folder_ / "shares.conf").string() + "\n";
    // This is the property that decides where the checked copy goes; the two checks below differ
    // in it.
    EXPECT_TRUE(HasIncludeLines(bytes));
    std::vector<fs::path> checked;
    TestparmCheckOptions options;
    // Runs the real testparm, but notes first which folder the checked file lies in. The file is
    // the last word of the command.
    options.Runner = [&](const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
        checked.push_back(fs::path(argv.back()).parent_path());
        return RunProgram(argv, limit);
    };
    // The refused value stands in shares.conf and not in bytes, so a failed load proves that
    // testparm followed the include.
    const ConfigurationCheck check = CheckWithTestparm(bytes, Target(), options);
    EXPECT_FALSE(check.Loaded);
    EXPECT_TRUE(check.Note.empty()) << check.Note;
    EXPECT_EQ(FilesInFolder(), 1u);  // only the included file
    // Without an include the copy goes to another folder, as checked[1] shows below.
    EXPECT_TRUE(CheckWithTestparm("[global]\n   workgroup = W\n", Target(), options).Loaded);
    EXPECT_EQ(FilesInFolder(), 1u);
    // One entry for each of the two checks; the count must hold before both are read.
    ASSERT_EQ(checked.size(), 2u);
    EXPECT_EQ(checked[0], folder_);
    EXPECT_NE(checked[1], folder_);
}

TEST_F(TestparmCheckTest, TheSocketOptionsAdviceIsOneWarning) {
    const std::string bytes = "[global]\n   socket options = TCP_NODELAY SO_RCVBUF=8192 SO_SNDBUF=8192\n"
                              "[data]\n   path = /srv\n   frobnicate = 1\n";
    const ConfigurationCheck check = CheckWithTestparm(bytes, Target());
    EXPECT_TRUE(check.Loaded);
    // The long advice has to count once; taken line by line it would give more than two warnings.
    ASSERT_EQ(check.Warnings.size(), 2u);
    // The unknown key is read before testparm gives its advice.
    EXPECT_NE(check.Warnings[0].Text.find("frobnicate"), std::string::npos) << check.Warnings[0].Text;
    const std::string& advice = check.Warnings[1].Text;
    EXPECT_EQ(advice.rfind("WARNING: socket options = TCP_NODELAY", 0), 0u) << advice;
    // This phrase comes from later in the advice, so finding it shows that the lines after the
    // first were joined on.
    EXPECT_NE(advice.find("can degrade it by just as much"), std::string::npos) << advice;
    EXPECT_EQ(advice.find('\n'), std::string::npos);
    EXPECT_EQ(check.Warnings[1].Line, 2);
}

TEST_F(TestparmCheckTest, AMessageGivenAgainNamesTheNextLineOfItsKind) {
    const std::string bytes = "[global]\n   workgroup = W\n[data]\n   path = /srv\n   frobnicate = 1\n"
                              "[more]\n   path = /srv\n   frobnicate = 1\n";
    const ConfigurationCheck check = CheckWithTestparm(bytes, Target());
    std::vector<std::pair<std::string, int>> found;
    // Picks out the messages about the repeated key, so that other warnings from the installed
    // version do not matter.
    for (const CheckMessage& message : check.Warnings)
        if (message.Text.find("frobnicate") != std::string::npos) found.emplace_back("frobnicate", message.Line);
    EXPECT_EQ(found, (std::vector<std::pair<std::string, int>>{{"frobnicate", 5}, {"frobnicate", 8}}));
}

// Messages as testparm prints them: which lines go on with the one before, and which begin one.
TEST(TestparmCheck, AMessageOverSeveralLinesIsReadAsOne) {
    // In the first case blank lines do not end the socket options advice, but "Server role:" does.
    // In the third, "Unknown parameter encountered" gives no warning of its own because the
    // "Ignoring" line after it says the same, and the function name before "WARNING:" is cut.
    // "Loaded services file OK." is a status and never part of a message.
    const struct {
        const char* err;
        std::vector<std::string> warnings;
    } cases[] = {
        {"Load smb config files from /tmp/x\nLoaded services file OK.\n\nWARNING: socket options = SO_RCVBUF=1\n"
         "This warning is printed because\nSO_RCVLOWAT\n\nGetting the 'socket options' correct\n small changes\n\n"
         "Server role: ROLE_STANDALONE\n\n",
         {"WARNING: socket options = SO_RCVBUF=1 This warning is printed because SO_RCVLOWAT Getting the 'socket "
          "options' correct small changes"}},
        {"Loaded services file OK.\nWARNING: You have some share names that are longer than 12 characters.\n"
         "These may not be accessible to some older clients.\n(Eg. Windows9x, WindowsMe.)\n",
         {"WARNING: You have some share names that are longer than 12 characters. These may not be accessible to "
          "some older clients. (Eg. Windows9x, WindowsMe.)"}},
        {"Unknown parameter encountered: \"a\"\nIgnoring unknown parameter \"a\"\n"
         "lpcfg_do_global_parameter: WARNING: The \"syslog\" option is deprecated\n"
         "Global parameter workgroup found in service section!\nERROR: lock directory /x does not exist\n"
         "Loaded services file OK.\n",
         {"Ignoring unknown parameter \"a\"", "WARNING: The \"syslog\" option is deprecated",
          "Global parameter workgroup found in service section!", "ERROR: lock directory /x does not exist"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        RunResult run;
        // Has to be set by hand: a RunResult left as it is counts as a program that could not be
        // started.
        run.started = true;
        run.exitCode = 0;
        run.err = c.err;
        // The file has no parameters here, as the test compares the texts and not the line
        // numbers.
        const ConfigurationCheck check = ReadTestparmRun(run, "[global]\n");
        EXPECT_TRUE(check.Loaded);
        std::vector<std::string> texts;
        for (const CheckMessage& message : check.Warnings) texts.push_back(message.Text);
        EXPECT_EQ(texts, c.warnings);
    }
}

// Keys match without regard to case or blanks, so "in clud e" and "INCLUDE" would be one key. The
// key is what stands before the first "=", so "comment = include = y" is no include, and neither
// is a line without "=".
TEST(TestparmCheck, IncludeLinesAreFoundAsTheServerMatchesKeys) {
    const struct {
        const char* bytes;
        bool include;
    } cases[] = {
        {"[a]\n  INCLUDE=/x\n", true},
        {"[a]\n\tin clude = /x\n", true},
        {"[global]\r\n   include = /x\r\n", true},
        {"include = /x", true},  // no line end at all
        {"[a]\n  # include = /x\n  comment = include = y\n", false},
        {"[a]\n  ; include = /x\n", false},
        {"[include]\n  path = /x\n", false},
        {"[a]\n  includes = /x\n  include\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasIncludeLines(c.bytes), c.include) << c.bytes;
}

// Builds the result of a run that started and ended by itself with this status and stderr text.
// The fields for a time limit or a signal keep their defaults.
RunResult Answered(int exitCode, std::string err) {
    RunResult run;
    run.started = true;
    run.exitCode = exitCode;
    run.err = std::move(err);
    return run;
}

// testparm exits 1 for some warnings too ("ERROR: lock directory ..."): only a file it did not load
// has errors.
TEST(TestparmCheck, AFileThatLoadsHasWarningsWhateverTheExitStatus) {
    // "Loaded services file OK." decides, not the status: the same "ERROR:" wording is a warning
    // after it. In the first case the remark on weak crypto and the server role are not counted,
    // which leaves one warning. A refused load without any explanation still gives one error, so
    // the user has something to read.
    const struct {
        const char* name;
        RunResult run;
        bool loaded;
        std::size_t errors, warnings;
    } cases[] = {
        {"netbios name too long",
         Answered(0, "Load smb config files from /t\nLoaded services file OK.\nWeak crypto is allowed\n\n"
                     "WARNING: The 'netbios name' is too long (max. 15 chars).\n\nServer role: ROLE_STANDALONE\n"),
         true, 0, 1},
        {"loaded, exit 1", Answered(1, "Loaded services file OK.\nERROR: lock directory /x does not exist\n"), true, 0, 1},
        {"not loaded", Answered(1, "set_variable_helper(maybe): value is not boolean!\nError loading services.\n"), false,
         1, 0},
        {"not loaded, nothing said", Answered(1, "Error loading services.\n"), false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigurationCheck check = ReadTestparmRun(c.run, "[global]\n   netbios name = ABCDEFGHIJKLMNOPQ\n");
        EXPECT_EQ(check.Loaded, c.loaded);
        EXPECT_EQ(check.Errors.size(), c.errors);
        EXPECT_EQ(check.Warnings.size(), c.warnings);
    }
}

TEST(TestparmCheck, MessagesNameTheirLinesInADosFile) {
    const std::string bytes = "[global]\r\n   workgroup = W\r\n[data]\r\n   path = /srv\r\n   frobnicate = 1\r\n"
                              "[more]\r\n   guest ok = maybe\r\n";
    const ConfigurationCheck check = ReadTestparmRun(
        Answered(1, "Ignoring unknown parameter \"frobnicate\"\nWARNING: No path in service more - making it unavailable!\n"
                    "set_variable_helper(maybe): value is not boolean!\nError loading services.\n"),
        bytes);
    std::vector<int> lines;
    // Warnings are collected before errors, whatever order testparm printed them in; the expected
    // 5, 6, 7 rests on that.
    for (const CheckMessage& message : check.Warnings) lines.push_back(message.Line);
    for (const CheckMessage& message : check.Errors) lines.push_back(message.Line);
    EXPECT_EQ(lines, (std::vector<int>{5, 6, 7}));
}

TEST(TestparmCheck, OnlyWarningsOfTheirLineAloneAreMarkedSo) {
    const std::string bytes = "[global]\n   syslog = 1\n   frobnicate = 1\n[data]\n   workgroup = W\n"
                              "   socket options = SO_RCVBUF=1\n";
    const ConfigurationCheck check = ReadTestparmRun(
        Answered(0, "Ignoring unknown parameter \"frobnicate\"\n"
                    "lpcfg_do_global_parameter: WARNING: The \"syslog\" option is deprecated\n"
                    "Global parameter workgroup found in service section!\nLoaded services file OK.\n"
                    "WARNING: socket options = SO_RCVBUF=1\nThis warning is printed because\n"
                    "WARNING: You have some share names that are longer than 12 characters.\n"),
        bytes);
    std::vector<std::pair<int, bool>> marks;
    for (const CheckMessage& message : check.Warnings) marks.emplace_back(message.Line, message.OfItsLine);
    EXPECT_EQ(marks, (std::vector<std::pair<int, bool>>{{3, true}, {2, true}, {5, true}, {6, false}, {0, false}}));
}

// A stand-in for testparm that gives no answer, in each of the ways a run can end without one.
TEST(TestparmCheck, ACheckWithoutAnAnswerSaysSoAndHowLongItRan) {
    // Starts from a run that did begin and lets each case change the one field that tells how it
    // ended.
    const auto ended = [](auto change) {
        RunResult run;
        run.started = true;
        change(run);
        return run;
    };
    // A wrapper that ends with status 137 counts as killed too: by shell convention that is 128 +
    // 9, the number of SIGKILL. In the last case the untouched RunResult stands for a program that
    // never began.
    const struct {
        const char* name;
        RunResult run;
        const char* says;
    } cases[] = {
        {"past its limit", ended([](RunResult& r) { r.timedOut = true; }), "stopped after"},
        {"killed", ended([](RunResult& r) { r.termSignal = SIGKILL; }), "ended by signal"},
        {"crashed", ended([](RunResult& r) { r.termSignal = SIGSEGV; }), "ended by signal"},
        {"its wrapper killed", ended([](RunResult& r) { r.exitCode = 137; }), "exit status 137"},
        {"not started", RunResult{}, "could not be started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestparmCheckOptions options;
        // The path must name a program that exists, or the check would stop at "not installed"
        // before it reaches Runner. Runner replaces the run, so the program is not started.
        options.Testparm = "/bin/true";
        options.Runner = [&](const std::vector<std::string>&, std::chrono::milliseconds) { return c.run; };
        const ConfigurationCheck check = CheckWithTestparm("[global]\n", "/tmp/smb.conf", options);
        EXPECT_TRUE(check.Unanswered);
        EXPECT_TRUE(check.Skipped);
        // No answer stops the save even though there are no errors, because the file was not
        // judged at all.
        EXPECT_TRUE(StopsSave(check));
        EXPECT_TRUE(check.Errors.empty());
        EXPECT_NE(check.Note.find("gave no answer"), std::string::npos) << check.Note;
        EXPECT_NE(check.Note.find(c.says), std::string::npos) << check.Note;
        // Saying that Samba cannot load the file would be a claim about its contents, which this
        // run did not settle.
        EXPECT_EQ(check.Note.find("cannot load"), std::string::npos) << check.Note;
    }
}

TEST(TestparmCheck, TheLimitGrowsWithTheFile) {
    std::vector<std::chrono::milliseconds> limits;
    TestparmCheckOptions options;
    options.Testparm = "/bin/true";
    // Notes the limit it is given and answers at once, so the test sees long limits without
    // waiting for them.
    options.Runner = [&](const std::vector<std::string>&, std::chrono::milliseconds limit) {
        limits.push_back(limit);
        return Answered(0, "Loaded services file OK.\n");
    };
    const std::string line = "[s]\n   path = /srv/s\n";
    // Grown past 40 MiB by repeating the small section, so the second check differs from the first
    // in size and not in kind.
    std::string large;
    while (large.size() < (std::size_t{40} << 20)) large += line;
    EXPECT_TRUE(CheckWithTestparm(line, "/tmp/smb.conf", options).Loaded);
    EXPECT_TRUE(CheckWithTestparm(large, "/tmp/smb.conf", options).Loaded);
    options.Limit = std::chrono::seconds(3);  // as given: whatever the size
    // The result is not looked at; this call is made for the limit that Runner notes.
    CheckWithTestparm(large, "/tmp/smb.conf", options);
    ASSERT_EQ(limits.size(), 3u);
    // The limit for a file of a few bytes when options.Limit is not set.
    EXPECT_EQ(limits[0], std::chrono::seconds(15));
    // A lower bound and not an exact value, so the test does not depend on the precise rule for
    // growth.
    EXPECT_GE(limits[1], std::chrono::seconds(40));
    EXPECT_EQ(limits[2], std::chrono::seconds(3));
}

// Nothing was run, yet Loaded is true. A caller that needs to know whether the file was really
// checked has to look at Skipped or show the Note.
TEST(TestparmCheck, WithoutTestparmTheCheckIsSkippedWithANote) {
    TestparmCheckOptions options;
    options.Testparm = "/nonexistent/testparm";
    const ConfigurationCheck check = CheckWithTestparm("[global]\n", "/tmp/smb.conf", options);
    EXPECT_TRUE(check.Skipped);
    EXPECT_TRUE(check.Loaded);
    EXPECT_NE(check.Note.find("not checked"), std::string::npos);
}

// The name has 20 characters, over the limit of 15. The share has a path so that the missing-path
// warning does not add to the count of one.
TEST_F(TestparmCheckTest, ANetbiosNameTooLongIsAWarning) {
    const ConfigurationCheck check =
        CheckWithTestparm("[global]\n   netbios name = ABCDEFGHIJKLMNOPQRST\n[data]\n   path = /srv\n", Target());
    EXPECT_FALSE(check.Skipped);
    EXPECT_TRUE(check.Loaded);
    EXPECT_TRUE(check.Errors.empty());
    ASSERT_EQ(check.Warnings.size(), 1u);
    EXPECT_NE(check.Warnings[0].Text.find("'netbios name' is too long"), std::string::npos) << check.Warnings[0].Text;
    // The file loads, so the user may save it in spite of the warning.
    EXPECT_FALSE(StopsSave(check));
}

} // namespace
} // namespace vellicor
