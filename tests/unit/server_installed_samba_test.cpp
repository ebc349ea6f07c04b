// Loading the installed Samba's catalogue: which testparm runs are made on a cold and a warm start,
// what a failing or missing testparm leaves, and one load from the real testparm.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CatalogueCache.h"
#include "FileIo.h"
#include "InstalledSamba.h"
#include "Leftovers.h"
#include "TestFiles.h"
#include "TestparmOutput.h"

namespace vellicor {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// VELLICOR_TEST_DATA is a macro set outside the source. The slash is added here so that file names
// can be appended directly.
const std::string DataFolder = std::string(VELLICOR_TEST_DATA) + "/";
// The tail shared by the notes of a testparm that was found but failed. It begins with the
// semicolon because the reason stands directly before it.
constexpr std::string_view Fallback = "; using Vellicor's own parameter table and defaults.";

// Answers as Samba 4.17's testparm did, from the stored outputs, and notes every call.
struct FakeTestparm {
    std::string version = "Version 4.17.12-Debian\n";
    std::string list = testfiles::ReadBytes(DataFolder + "testparm-4.17-show-all-parameters.txt");
    std::string defaults = testfiles::ReadBytes(DataFolder + "testparm-4.17-defaults.txt");
    // Left empty it matches no run, since each run carries a non-empty option in argv[1], so a
    // fresh fake answers everything.
    std::string failing;   // the option whose run fails
    RunResult failure;     // how it fails
    std::vector<std::vector<std::string>> calls;
    bool emptyFileSeen = false;

    // The function captures this, so the fake must outlive it and stay at its address. Assigning a
    // new FakeTestparm over the old one keeps that address.
    ProgramRunnerFunction Runner() {
        return [this](const std::vector<std::string>& argv, std::chrono::milliseconds) {
            // Noted before the failure check, so that a run made to fail is counted as well.
            calls.push_back(argv);
            const std::string& option = argv.at(1);
            if (option == failing) return failure;
            RunResult result;
            result.started = true;
            result.exitCode = 0;
            // A good run also writes to stderr. The cold start expects an empty note all the same,
            // so these words alone must not count as a failure.
            result.err = "Load smb config files from somewhere\n";
            if (option == "-V") result.out = version;
            if (option == "--show-all-parameters") result.out = list;
            // The option -s serves two kinds of run. Exactly "-s -v <empty file>" asks for the
            // defaults; any other -s run names a file with values set, which is echoed back.
            if (option == "-s") {
                const bool empty = argv.size() == 4 && argv[2] == "-v" && fs::is_regular_file(argv[3]) &&
                                   fs::file_size(argv[3]) == 0;
                // Once true it stays true, so the later runs on files with values do not wipe out
                // the earlier sighting.
                emptyFileSeen = emptyFileSeen || empty;
                result.out = empty ? defaults : Echoed(argv.at(3));
            }
            return result;
        };
    }
    // A file that sets values, read back with every value as the file spells it.
    static std::string Echoed(const std::string& file) {
        std::string out = "[global]\n";
        std::istringstream lines(testfiles::ReadBytes(file));
        for (std::string line; std::getline(lines, line);) {
            const auto equals = line.find(" = ");
            // Drops a three-character indent and puts a tab in its place. For "   security = user"
            // the separator is found at 11, so substr(3, 8) gives "security" and the rest " =
            // user" follows it. Lines without " = " are left out.
            if (equals != std::string::npos) out += "\t" + line.substr(3, equals - 3) + line.substr(equals) + "\n";
        }
        return out;
    }
    // What a start without a cache asks: the version, the list, the defaults, then one run per word
    // position of the enumerations.
    std::vector<std::string> ColdStart() const {
        // Worked out from the list the fake holds at the moment, so a test that swaps the list
        // gets the matching expectation. With n rounds the result has 3 + n entries, the last n of
        // them "-s".
        std::vector<std::string> options{"-V", "--show-all-parameters", "-s"};
        options.insert(options.end(), EnumWordRounds(list).size(), "-s");
        return options;
    }
    // Reduces each call to its option, so that runs can be compared without the scratch file
    // names, which the tests cannot know beforehand.
    std::vector<std::string> Options() const {
        std::vector<std::string> options;
        for (const auto& call : calls) options.push_back(call.at(1));
        return options;
    }
};

class InstalledSambaTest : public ::testing::Test {
protected:
    // Must be declared before program, whose initialiser writes into this folder; members are
    // initialised in the order of their declaration.
    testfiles::TempFolder temp{"vellicor-server-samba"};
    // Only its identity matters: the fake runner answers in its place.
    const std::string program = temp.Write("testparm", "#!/bin/sh\nexit 1\n");
    FakeTestparm fake;

    // The execute bit is needed for the file to be taken as a program: NoTestparmTest shows that
    // one with mode 0644 counts as not found.
    void SetUp() override { ::chmod(program.c_str(), 0755); }

    // Each call names the same cache folder, so a second load in one test meets what the first one
    // stored.
    CatalogueOptions Options() {
        CatalogueOptions options;
        options.Testparm = program;
        options.CacheFolder = (temp.Path() / "cache").string();
        options.Runner = fake.Runner();
        return options;
    }

    ParameterCatalogue Load(std::string& note) { return LoadParameterCatalogue(Options(), note); }
};

TEST_F(InstalledSambaTest, AColdStartAsksTestparmAndAWarmStartRunsNothing) {
    // Starts with old text to show that a successful load empties the note rather than leaving it
    // alone.
    std::string note = "stale";
    const ParameterCatalogue cold = Load(note);
    EXPECT_EQ(note, "");
    EXPECT_EQ(cold.All().size(), 515u);
    EXPECT_EQ(cold.Version(), "4.17.12-Debian");
    EXPECT_EQ(fake.Options(), fake.ColdStart());
    EXPECT_GT(EnumWordRounds(fake.list).size(), 10u) << "one run per word of the longest enumeration";
    // The program is run by its canonical path, with symbolic links resolved, not by the path as
    // it was configured.
    EXPECT_EQ(fake.calls.at(0).at(0), fs::canonical(program).string());
    EXPECT_TRUE(fake.emptyFileSeen);
    // The empty file was a scratch file of this process's in the temporary folder, and is gone again.
    EXPECT_FALSE(fs::exists(fake.calls.at(2).at(3)));
    EXPECT_EQ(fs::path(fake.calls.at(2).at(3)).parent_path(), fs::path(TemporaryFolder()));
    // rfind with start 0 can match only at the beginning, so a result of 0 means the name has this
    // prefix.
    EXPECT_EQ(fs::path(fake.calls.at(2).at(3)).filename().string().rfind("vellicor-testparm-" + OwnMark() + "-", 0), 0u);

    // Forgets the runs of the cold start, so that whatever is counted next belongs to the warm
    // one.
    fake.calls.clear();
    const ParameterCatalogue warm = Load(note);
    EXPECT_EQ(note, "");
    EXPECT_TRUE(fake.calls.empty());
    ASSERT_EQ(warm.All().size(), cold.All().size());
    EXPECT_EQ(warm.Version(), cold.Version());
    EXPECT_EQ(warm.Find("create mode")->Default, "0744");
}

TEST_F(InstalledSambaTest, AReplacedProgramOfAKnownVersionIsAskedItsVersionOnly) {
    std::string note;
    Load(note);
    // A reinstall: a new file of the same version.
    fs::remove(program);
    temp.Write("testparm", "#!/bin/sh\nexit 22\n"); // another size, so surely another file
    ::chmod(program.c_str(), 0755);
    fake.calls.clear();
    EXPECT_EQ(Load(note).All().size(), 515u);
    // The new file is not recognised, so its version is asked; the catalogue stored under that
    // version then serves without another run.
    EXPECT_EQ(fake.Options(), std::vector<std::string>{"-V"});
    fake.calls.clear();
    // The load before has remembered the new file, so now not even the version is asked.
    Load(note);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(InstalledSambaTest, AnUpgradeToANewVersionIsAskedEverything) {
    std::string note;
    Load(note);
    fs::remove(program);
    temp.Write("testparm", "#!/bin/sh\n# upgraded\nexit 1\n");
    ::chmod(program.c_str(), 0755);
    // The version, list and defaults change together, so a catalogue still taken from the old
    // version's cache would show in the size and in the default.
    fake.version = "Version 4.19.5-Debian\n";
    fake.list = "[global]\nnew parameter=P_BOOL,\n";
    fake.defaults = "[global]\n\tnew parameter = No\n";
    fake.calls.clear();
    const ParameterCatalogue upgraded = Load(note);
    EXPECT_EQ(fake.Options(), fake.ColdStart());
    EXPECT_EQ(upgraded.Version(), "4.19.5-Debian");
    ASSERT_EQ(upgraded.All().size(), 1u);
    EXPECT_EQ(upgraded.All()[0].Default, "No");
    const CatalogueCache cache(Options().CacheFolder);
    // Catalogues are kept per version: storing the new one leaves the old one readable beside it.
    EXPECT_TRUE(cache.Load("4.17.12-Debian").has_value());
    EXPECT_TRUE(cache.Load("4.19.5-Debian").has_value());
}

TEST_F(InstalledSambaTest, ADamagedCacheFileIsMadeAgain) {
    std::string note;
    Load(note);
    const CatalogueCache cache(Options().CacheFolder);
    const std::string file = cache.FileOf("4.17.12-Debian");
    const std::string good = testfiles::ReadBytes(file);
    // Keeps only the first third, as a write broken off midway would leave it.
    testfiles::WriteBytes(file, good.substr(0, good.size() / 3));
    fake.calls.clear();
    EXPECT_EQ(Load(note).All().size(), 515u);
    // A known program file does not help when its catalogue cannot be read: the whole cold start
    // is run again, the version included.
    EXPECT_EQ(fake.Options(), fake.ColdStart());
    // Compared byte for byte, so the same testparm answers must always be written out in the same
    // way.
    EXPECT_EQ(testfiles::ReadBytes(file), good);
}

// A file of the format before the enumeration words were kept is asked again, and replaced.
TEST_F(InstalledSambaTest, ACacheFileOfAnOlderFormatIsMadeAgain) {
    std::string note;
    Load(note);
    const CatalogueCache cache(Options().CacheFolder);
    const std::string file = cache.FileOf("4.17.12-Debian");
    const std::string good = testfiles::ReadBytes(file);
    std::string older = good;
    const auto format = older.find("catalogue 2\n");
    // Stops the test here if the format line changes, since replace would throw on npos.
    ASSERT_NE(format, std::string::npos);
    older.replace(format, 12, "catalogue 1\n");
    // Cuts everything from the first enumeration words on; the "end" line added below closes the
    // shortened file again.
    older = older.substr(0, older.find("enumwords "));
    testfiles::WriteBytes(file, older + "end\n");
    fake.calls.clear();
    EXPECT_EQ(Load(note).All().size(), 515u);
    EXPECT_EQ(fake.Options(), fake.ColdStart());
    EXPECT_EQ(testfiles::ReadBytes(file), good);
}

TEST_F(InstalledSambaTest, AFailingTestparmGivesAnEmptyCatalogueAndANote) {
    RunResult notStarted;
    // The system's text for ENOEXEC, "Exec format error", is what the first case looks for in the
    // note.
    notStarted.startError = ENOEXEC;
    RunResult timedOut;
    timedOut.started = timedOut.timedOut = true;
    RunResult exitOne;
    exitOne.started = true;
    exitOne.exitCode = 1;
    // The note is expected to go straight from "exit code 1: " to the second line, so the loading
    // message is skipped and only the error is passed on.
    exitOne.err = "Load smb config files from x\nError loading services.\n";
    const struct {
        const char* what;
        std::string option;
        RunResult failure;
        // An empty version or list means that the fake keeps its good answer. An empty option
        // means that no run fails, and the answer itself is what the loader cannot use.
        std::string version, list;
        std::string noteHolds;
    } cases[] = {
        {"-V cannot start", "-V", notStarted, "", "", "Exec format error"},
        {"-V runs over", "-V", timedOut, "", "", "timed out after 5000 ms"},
        {"-V exits 1", "-V", exitOne, "", "", "exit code 1: Error loading services."},
        {"no version said", "", {}, "garbage\n", "", "did not tell its version"},
        {"the list runs over", "--show-all-parameters", timedOut, "", "", "timed out after 20000 ms"},
        {"the defaults exit 1", "-s", exitOne, "", "", "exit code 1"},
        {"no parameter listed", "", {}, "", "Load smb config files\n", "listed no parameters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets calls and answers before the case is applied; done afterwards it would wipe out
        // the failure just set.
        fake = FakeTestparm();
        fake.failing = c.option;
        fake.failure = c.failure;
        if (!c.version.empty()) fake.version = c.version;
        if (!c.list.empty()) fake.list = c.list;
        std::string note;
        EXPECT_TRUE(Load(note).Empty());
        EXPECT_NE(note.find(c.noteHolds), std::string::npos) << note;
        EXPECT_TRUE(note.starts_with("Samba's testparm (")) << note;
        EXPECT_TRUE(note.ends_with(Fallback)) << note;
        // The stderr of a failed run may have several lines, but the note has to stay on one.
        EXPECT_EQ(note.find('\n'), std::string::npos);
        // Nothing was cached: a later good run asks again.
        fake = FakeTestparm();
        EXPECT_FALSE(Load(note).Empty());
        EXPECT_EQ(fake.Options(), fake.ColdStart());
        // The good run has just filled the cache. Left there, it would let the next case start
        // warm, run nothing and so never meet its failure.
        fs::remove_all(Options().CacheFolder);
    }
}

TEST_F(InstalledSambaTest, ACacheThatCannotBeWrittenStillGivesTheCatalogue) {
    CatalogueOptions options = Options();
    // No folder can be made where a regular file stands, whatever rights the test runs with.
    options.CacheFolder = temp.Write("not-a-folder", "x");
    std::string note;
    EXPECT_EQ(LoadParameterCatalogue(options, note).All().size(), 515u);
    EXPECT_NE(note.find("could not be written"), std::string::npos) << note;
    EXPECT_NE(note.find(options.CacheFolder), std::string::npos) << note;
}

TEST_F(InstalledSambaTest, AProgramThatIsNoTestparmFails) {
    CatalogueOptions options = Options();
    options.Runner = nullptr; // the real runner: the script exits 1
    std::string note;
    EXPECT_TRUE(LoadParameterCatalogue(options, note).Empty());
    // The script prints nothing, so no words follow the exit code. Fallback is turned into a
    // string because a string_view cannot be appended with + here.
    EXPECT_EQ(note, "Samba's testparm (" + fs::canonical(program).string() + ") failed: exit code 1" +
                        std::string(Fallback));
}

TEST(NoTestparmTest, ABogusProgramGivesAnEmptyCatalogueAndTheNote) {
    const testfiles::TempFolder temp("vellicor-server-bogus");
    const std::string plainFile = temp.Write("testparm", "not a program");
    ::chmod(plainFile.c_str(), 0644);
    // Four ways of not being a program: a missing path, a file without the execute bit, a folder,
    // and a bare name that is not on PATH.
    for (const std::string& bogus :
         {std::string("/nonexistent/bin/testparm"), plainFile, temp.Path().string(), std::string("vellicor-no-testparm")}) {
        SCOPED_TRACE(bogus);
        CatalogueOptions options;
        options.Testparm = bogus;
        options.CacheFolder = "/nonexistent/cache";
        std::string note;
        EXPECT_TRUE(LoadParameterCatalogue(options, note).Empty());
        // Unlike the note of a failed run, this one names no path, and it is the same for each of
        // the four.
        EXPECT_EQ(note, "Samba's testparm was not found; using Vellicor's own parameter table and defaults.");
    }
}

// The real testparm, through the real runner, counted.
class RealTestparmTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running at all.
        if (!fs::exists("/usr/bin/testparm")) GTEST_SKIP() << "Samba's testparm is not installed";
    }
    testfiles::TempFolder temp{"vellicor-server-real"};
};

TEST_F(RealTestparmTest, LoadsTheInstalledSambaAndThenFromTheCache) {
    int runs = 0;
    CatalogueOptions options;
    options.Testparm = "/usr/bin/testparm";
    options.CacheFolder = (temp.Path() / "cache").string();
    options.Runner = [&runs](const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
        ++runs;
        return RunProgram(argv, limit);
    };
    std::string note;
    const ParameterCatalogue first = LoadParameterCatalogue(options, note);
    ASSERT_EQ(note, "");
    // The version, the list, the defaults, and one run per word position of the enumerations.
    const RunResult list = RunProgram({"/usr/bin/testparm", "--show-all-parameters"}, 20s);
    ASSERT_TRUE(list.Succeeded());
    // The test's own run of the list goes past the counting runner and is not included. The rounds
    // are worked out from the installed list because they vary with it: 12 rounds would make 15
    // runs.
    EXPECT_EQ(runs, 3 + static_cast<int>(EnumWordRounds(list.out).size()));
    // Of words that give one value, testparm prints the first.
    const SambaParameter* signing = first.Find("server signing");
    ASSERT_NE(signing, nullptr);
    EXPECT_NE(std::find(signing->EnumPrinted.begin(), signing->EnumPrinted.end(), "required"), signing->EnumPrinted.end());
    // Only a lower bound, since the number of parameters depends on the installed Samba.
    EXPECT_GT(first.All().size(), 400u);
    for (const char* name : {"vfs objects", "server min protocol", "valid users", "readonly", "writeable"})
        EXPECT_NE(first.Find(name), nullptr) << name;
    ASSERT_NE(first.Find("workgroup"), nullptr);
    EXPECT_EQ(first.Find("workgroup")->Default, "WORKGROUP");

    runs = 0;
    const auto start = std::chrono::steady_clock::now();
    const ParameterCatalogue second = LoadParameterCatalogue(options, note);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    // Recorded for the report but not checked, because the time depends on the machine.
    RecordProperty("warm_load_ms", std::to_string(took.count()));
    EXPECT_EQ(note, "");
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(second.All().size(), first.All().size());
    // Compared by index, so the cache must keep the order of the parameters as well as their
    // values.
    for (size_t i = 0; i < first.All().size(); ++i) {
        EXPECT_EQ(second.All()[i].Name, first.All()[i].Name);
        EXPECT_EQ(second.All()[i].Default, first.All()[i].Default);
    }
}

TEST_F(RealTestparmTest, InstallsTheCatalogueForTheProcess) {
    const char* saved = std::getenv("XDG_CACHE_HOME");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards saved only
    // tells whether the variable was set.
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_CACHE_HOME", temp.Path().c_str(), 1);
    std::string note;
    // This call takes no options, so the cache folder can be steered only through the environment,
    // which is put back before anything is checked.
    InstallCatalogueOfInstalledSamba(note);
    if (saved) ::setenv("XDG_CACHE_HOME", previous.c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(note, "");
    EXPECT_NE(InstalledParameters().Find("vfs objects"), nullptr);
    EXPECT_TRUE(fs::exists(temp.Path() / "vellicor" / "testparm-index"));
    // The installed catalogue belongs to the whole process, so it is replaced here to keep it from
    // tests that run later.
    InstallParameters({});
}

} // namespace
} // namespace vellicor
