// The catalogue cache: files per version that read back byte for byte, damaged files that are not
// believed, and the index that ties a testparm program's identity to its version.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "CacheRecords.h"
#include "CatalogueCache.h"
#include "TestFiles.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;

// Members are initialised in the order of declaration, and each one uses the one before it: the
// folder's path comes from temp, the cache from that path. Neither "cache" nor "vellicor" exists
// at the start, so the first Store has to create two levels.
class CatalogueCacheTest : public ::testing::Test {
protected:
    testfiles::TempFolder temp{"vellicor-server-cache"};
    const std::string folder = (temp.Path() / "cache" / "vellicor").string();
    CatalogueCache cache{folder};

    // The parameter list is built with its length because a plain literal would end at the NUL: 30
    // bytes come before it, then the NUL and the x make 32. The damage cases search the stored
    // file for "parameters 32", so a change to this text has to be followed there.
    static TestparmOutputs Sample(const std::string& version) {
        // Bytes a line format would trip over: NUL, a lone "end" line, a field header inside a field.
        return {version, std::string("[local]\nread only=P_BOOL,\nend\n\0x", 32),
                "[global]\n\tworkgroup = WORKGROUP\ndefaults 3\nabc\n", "server signing\tforced\trequired\n"};
    }

    // Made-up but fixed numbers, so two calls with the same path give equal identities and the
    // tests need no testparm on the machine.
    static ProgramIdentity Program(const std::string& path = "/usr/bin/testparm") {
        return {path, 2049, 131, 43248, 1779400000, 5};
    }
};

// The ASSERT keeps an empty optional from being dereferenced. It returns from this function only,
// so the calling test goes on after a failure here.
void ExpectSame(const std::optional<TestparmOutputs>& loaded, const TestparmOutputs& stored) {
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->Version, stored.Version);
    EXPECT_EQ(loaded->ParameterList, stored.ParameterList);
    EXPECT_EQ(loaded->Defaults, stored.Defaults);
    EXPECT_EQ(loaded->EnumWords, stored.EnumWords);
}

// Returns 0 when the file cannot be examined, which equals none of the modes the tests expect, so
// a missing file fails the comparison. The mask drops the file type bits.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

TEST_F(CatalogueCacheTest, StoredOutputsReadBackByteForByte) {
    // Before the first Store even the folder is missing; that is an ordinary miss.
    EXPECT_FALSE(cache.Load("4.17.12-Debian").has_value());
    const TestparmOutputs outputs = Sample("4.17.12-Debian");
    ASSERT_EQ(cache.Store(outputs), 0);
    ExpectSame(cache.Load("4.17.12-Debian"), outputs);
    EXPECT_EQ(ModeOf(folder), 0700u);
    // The folder in between is created by Store as well and must be just as private; a plain mkdir
    // under the usual umask would leave 0755.
    EXPECT_EQ(ModeOf(temp.Path().string() + "/cache"), 0700u);
    EXPECT_EQ(ModeOf(cache.FileOf("4.17.12-Debian")), 0600u);
    // Nothing is left of the temporary file the store went through.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(CatalogueCacheTest, EachVersionHasItsOwnFile) {
    // The second sample has empty defaults and leaves out the enumeration words, so it also covers
    // fields of length zero.
    const TestparmOutputs old = Sample("4.17.12-Debian"), upgraded{"4.19.5-Debian", "[local]\nx=P_BOOL,\n", ""};
    ASSERT_EQ(cache.Store(old), 0);
    ASSERT_EQ(cache.Store(upgraded), 0);
    EXPECT_NE(cache.FileOf(old.Version), cache.FileOf(upgraded.Version));
    // Loaded after both stores, so this shows that storing the newer version left the older one's
    // file alone.
    ExpectSame(cache.Load(old.Version), old);
    ExpectSame(cache.Load(upgraded.Version), upgraded);
    EXPECT_FALSE(cache.Load("4.20.0").has_value());
}

TEST_F(CatalogueCacheTest, AVersionMadeSafeStaysInTheFolder) {
    // A path that climbs out, a space with a slash and a newline, no name at all, a name that
    // means the folder itself, and one longer than the 255 bytes that Linux file systems usually
    // allow.
    for (const std::string& version : std::vector<std::string>{"../../etc/x", "4.17 /tmp\n", "", ".", std::string(300, 'v')}) {
        SCOPED_TRACE(version);
        const fs::path file = cache.FileOf(version);
        EXPECT_EQ(file.parent_path(), fs::path(folder));
        // The bound stays well below 255 bytes, which leaves room for a longer temporary name next
        // to it.
        EXPECT_LE(file.filename().string().size(), 120u);
        ASSERT_EQ(cache.Store(Sample(version)), 0);
        // The file name is altered or shortened, but the version read back is the full original,
        // so it must be kept inside the file.
        ExpectSame(cache.Load(version), Sample(version));
    }
    // Two versions that share a file name are told apart by what the file holds.
    ASSERT_EQ(cache.FileOf("4.17 x"), cache.FileOf("4.17/x"));
    ASSERT_EQ(cache.Store(Sample("4.17 x")), 0);
    EXPECT_FALSE(cache.Load("4.17/x").has_value());
}

TEST_F(CatalogueCacheTest, ADamagedFileIsNotBelievedAndIsRewritten) {
    const std::string version = "4.17.12-Debian";
    const TestparmOutputs outputs = Sample(version);
    // Each function gets the whole stored file and returns what is written in its place. The
    // replacements keep the length, 13 bytes for "parameters 32" and 7 for "4.17.12", so nothing
    // else moves: the length 33 reaches one byte into what follows the field, and "4.19.99" leaves
    // a well-formed file that only a comparison of versions can turn down.
    const struct {
        const char* what;
        std::function<std::string(std::string)> damage;
    } cases[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"cut by one byte", [](std::string s) { return s.substr(0, s.size() - 1); }},
        {"cut in half", [](std::string s) { return s.substr(0, s.size() / 2); }},
        {"a byte more", [](std::string s) { return s + "x"; }},
        {"another format", [](std::string s) { return s.replace(0, s.find('\n'), "vellicor parameter catalogue 3"); }},
        // The format before the enumeration words were kept.
        {"the older format", [](std::string s) {
             // Cuts the file before the enumeration words and closes it again with "end", which
             // gives a complete file of the earlier layout. It has to be turned down for its
             // format line and not for being cut short.
             s = s.substr(0, s.find("enumwords "));
             return s.replace(0, s.find('\n'), "vellicor parameter catalogue 1") + "end\n";
         }},
        {"foreign", [](std::string) { return std::string("[global]\n\tworkgroup = X\n"); }},
        {"a length too long", [](std::string s) { return s.replace(s.find("parameters 32"), 13, "parameters 33"); }},
        {"a length not a number", [](std::string s) { return s.replace(s.find("parameters 32"), 13, "parameters -1"); }},
        {"another version inside", [](std::string s) { return s.replace(s.find("4.17.12"), 7, "4.19.99"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from a good file, so no damage carries over into the next one.
        ASSERT_EQ(cache.Store(outputs), 0);
        const std::string file = cache.FileOf(version);
        testfiles::WriteBytes(file, c.damage(testfiles::ReadBytes(file)));
        EXPECT_FALSE(cache.Load(version).has_value());
        // A miss must not be lasting: the next Store has to get past the damaged file.
        ASSERT_EQ(cache.Store(outputs), 0);
        ExpectSame(cache.Load(version), outputs);
    }
}

TEST_F(CatalogueCacheTest, AReadOnlyOrStrangeFileInTheWayIsReplaced) {
    const std::string version = "4.17.12-Debian";
    ASSERT_EQ(cache.Store(Sample(version)), 0);
    const std::string file = cache.FileOf(version);
    testfiles::WriteBytes(file, "junk");
    ::chmod(file.c_str(), 0400);
    // With mode 0400 an ordinary user cannot open the file for writing, so the store must replace
    // it instead of writing into it. For root the mode is no obstacle.
    EXPECT_EQ(cache.Store(Sample(version)), 0);
    ExpectSame(cache.Load(version), Sample(version));

    fs::remove(file);
    // A folder under the file's name is the harder case: rename does not put a file over a folder,
    // so Store has to clear it away first.
    fs::create_directory(file);
    EXPECT_FALSE(cache.Load(version).has_value());
    EXPECT_EQ(cache.Store(Sample(version)), 0);
    ExpectSame(cache.Load(version), Sample(version));
}

TEST_F(CatalogueCacheTest, AFolderThatCannotBeMadeIsAnError) {
    // A regular file where a folder is needed. The two stores below try it as the parent of the
    // cache folder and as the cache folder itself.
    const std::string blocked = temp.Write("file", "not a folder");
    // Store returns the errno value itself, with 0 for success, so the caller can tell the reasons
    // apart.
    EXPECT_EQ(CatalogueCache(blocked + "/vellicor").Store(Sample("4.17")), ENOTDIR);
    EXPECT_EQ(CatalogueCache(blocked).Store(Sample("4.17")), ENOTDIR);
    // Load has no error to give: a folder that cannot be used is a miss like an absent file.
    EXPECT_FALSE(CatalogueCache(blocked).Load("4.17").has_value());
}

TEST_F(CatalogueCacheTest, TheIndexKnowsAProgramUntilItChanges) {
    const ProgramIdentity program = Program();
    // No index has been written yet, which counts as an unknown program.
    EXPECT_FALSE(cache.VersionOf(program).has_value());
    ASSERT_EQ(cache.Remember(program, "4.17.12-Debian"), 0);
    // Compares an optional with a string; an empty optional is unequal to any string, so this also
    // fails on a miss.
    EXPECT_EQ(cache.VersionOf(program), "4.17.12-Debian");

    // Each entry changes a single field, so a field left out of the comparison would show up as a
    // hit under its own name. A file replaced within the same second, for example, differs in the
    // nanoseconds: 5 becomes 6.
    const struct {
        const char* what;
        std::function<void(ProgramIdentity&)> change;
    } changes[] = {
        {"another path", [](ProgramIdentity& p) { p.Path = "/usr/local/bin/testparm"; }},
        {"another inode", [](ProgramIdentity& p) { ++p.Inode; }},
        {"another device", [](ProgramIdentity& p) { ++p.Device; }},
        {"another size", [](ProgramIdentity& p) { ++p.Size; }},
        {"another second", [](ProgramIdentity& p) { ++p.ModifiedSeconds; }},
        {"another nanosecond", [](ProgramIdentity& p) { ++p.ModifiedNanoseconds; }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // A fresh copy each time, so the changes do not add up.
        ProgramIdentity changed = program;
        c.change(changed);
        EXPECT_FALSE(cache.VersionOf(changed).has_value());
    }
    EXPECT_EQ(ModeOf(folder + "/testparm-index"), 0600u);
}

TEST_F(CatalogueCacheTest, TheIndexHoldsSeveralProgramsAndTheLatestWordOnEach) {
    ASSERT_EQ(cache.Remember(Program("/usr/bin/testparm"), "4.17.12-Debian"), 0);
    ASSERT_EQ(cache.Remember(Program("/opt/samba/bin/testparm"), "4.20.1"), 0);
    ASSERT_EQ(cache.Remember(Program("/usr/bin/testparm"), "4.17.13-Debian"), 0);
    // The third call had the same path as the first, and its version takes the place of the
    // earlier one instead of standing beside it.
    EXPECT_EQ(cache.VersionOf(Program("/usr/bin/testparm")), "4.17.13-Debian");
    EXPECT_EQ(cache.VersionOf(Program("/opt/samba/bin/testparm")), "4.20.1");
    // It stays small however many programs come and go.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(cache.Remember(Program("/p/" + std::to_string(i)), "v"), 0);
    // Checked after fifty more programs. The limit on the size goes together with the miss for
    // /p/0 below: older entries are dropped to make room.
    EXPECT_LT(fs::file_size(folder + "/testparm-index"), 2000u);
    // The entry written last must outlive the trimming.
    EXPECT_EQ(cache.VersionOf(Program("/p/49")), "v");
    EXPECT_FALSE(cache.VersionOf(Program("/p/0")).has_value());
}

TEST_F(CatalogueCacheTest, ADamagedIndexKnowsNothingAndIsRewritten) {
    ASSERT_EQ(cache.Remember(Program(), "4.17.12-Debian"), 0);
    const std::string index = folder + "/testparm-index";
    const std::string good = testfiles::ReadBytes(index);
    // Cut by four bytes, without any header, and with a record after the end. The last one still
    // contains the good entry in full, yet the index is given up as a whole and not read as far as
    // it makes sense.
    for (const std::string& damaged : {good.substr(0, good.size() - 4), std::string("garbage"), good + "program 1\n"}) {
        SCOPED_TRACE(damaged);
        testfiles::WriteBytes(index, damaged);
        EXPECT_FALSE(cache.VersionOf(Program()).has_value());
        // Remember has to start a new index here instead of failing on the one it cannot read.
        ASSERT_EQ(cache.Remember(Program(), "4.17.12-Debian"), 0);
        EXPECT_EQ(cache.VersionOf(Program()), "4.17.12-Debian");
    }
}

TEST(RecordFileTest, FieldsReadBackInOrderAndOnlyByName) {
    RecordWriter writer("format 1");
    // A line break inside a value must not end the field.
    writer.Field("a", "one\ntwo");
    // An empty value is still a field: it reads back as "", while nullopt stands for a failed
    // read.
    writer.Field("b", "");
    const std::string text = writer.Finish();
    RecordReader reader(text, "format 1");
    EXPECT_TRUE(reader.FormatMatches());
    EXPECT_EQ(reader.Next("a"), "one\ntwo");
    EXPECT_EQ(reader.Next("b"), "");
    EXPECT_TRUE(reader.AtEnd());

    // A second reader over the same text, because the first one has already reached the end.
    RecordReader wrongName(text, "format 1");
    // The first field is "a". Asking for "b" fails and does not skip ahead to it, so fields have
    // to be read in the order they were written.
    EXPECT_FALSE(wrongName.Next("b").has_value());
    EXPECT_FALSE(wrongName.Next("a").has_value()); // a reader that failed stays failed
    EXPECT_FALSE(RecordReader(text, "format 2").FormatMatches());
    // The start of the format line is not enough: "format" must not accept "format 1".
    EXPECT_FALSE(RecordReader(text, "format").FormatMatches());
}

// The tests change variables of the whole process, so both are saved before each test and put back
// after it. TearDown also runs when the test body failed or skipped.
class CacheFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Save("XDG_CACHE_HOME", xdg_);
        Save("HOME", home_);
    }
    void TearDown() override {
        Restore("XDG_CACHE_HOME", xdg_);
        Restore("HOME", home_);
    }

private:
    static void Save(const char* name, std::optional<std::string>& into) {
        // Leaves the optional empty when the variable is unset, so that Restore can remove it
        // again instead of setting it to an empty string.
        if (const char* value = std::getenv(name)) into = value;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    std::optional<std::string> xdg_, home_;
};

TEST_F(CacheFolderTest, TheUsersCacheFolder) {
    // nullptr stands for an unset variable and "" for one that is set but empty; both are passed
    // over. With no usable home either, the result is an empty string, meaning no cache folder.
    const struct {
        const char *xdg, *home, *folder;
    } cases[] = {
        {"/x/cache", "/home/u", "/x/cache/vellicor"},
        {nullptr, "/home/u", "/home/u/.cache/vellicor"},
        {"", "/home/u", "/home/u/.cache/vellicor"},
        {"relative", "/home/u", "/home/u/.cache/vellicor"}, // XDG allows absolute paths only
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.xdg) ::setenv("XDG_CACHE_HOME", c.xdg, 1);
        else ::unsetenv("XDG_CACHE_HOME");
        if (c.home) ::setenv("HOME", c.home, 1);
        else ::unsetenv("HOME");
        // Takes the two values as arguments, so this check holds for root too. DefaultCacheFolder
        // takes them from the environment, which is why the variables are set above.
        EXPECT_EQ(UsersCacheFolder(c.xdg, c.home), c.folder);
        if (::geteuid() != 0) {
            EXPECT_EQ(DefaultCacheFolder(), c.folder);  // root's own rule is below
        }
    }
}

// Root given a user's environment (sudo -E keeps HOME and XDG_CACHE_HOME) writes its cache in root's
// own home, not where that user's folders and links lead; a way no one else can change stays usable.
TEST_F(CacheFolderTest, RootUsesItsOwnCacheFolderWhereAnotherUserCouldChangeTheWay) {
    if (::geteuid() != 0) GTEST_SKIP() << "the rule for root needs root";
    const testfiles::TempFolder place("vellicor-cache-home");
    const fs::path home = place.Path() / "home", roots = place.Path() / "roots";
    // Created before the chown below, which changes the home alone, so .cache still belongs to
    // root. The second case can therefore be turned down only because of the folder above it.
    fs::create_directories(home / ".cache");
    fs::create_directories(roots);
    ASSERT_EQ(::chown(home.c_str(), 4242, 4242), 0);
    fs::create_directory_symlink(roots, place.Path() / "link-of-root");
    // Taken from the password database and not from HOME, which the cases point elsewhere.
    const std::string rootsOwn = UsersCacheFolder(nullptr, ::getpwuid(0)->pw_dir);
    // In the last two cases HOME still names the user's folder, but XDG_CACHE_HOME leads through
    // root's own folders and is used. The link's path comes back as given, not resolved to its
    // target.
    const struct {
        const char* name;
        std::optional<fs::path> xdg, home;
        std::string folder;
    } cases[] = {
        {"a user's home", std::nullopt, home, rootsOwn},
        {"a cache folder in a user's home", home / ".cache", std::nullopt, rootsOwn},
        {"root's own folders", roots, home, (roots / "vellicor").string()},
        {"a link of root's to them", place.Path() / "link-of-root", home,
         (place.Path() / "link-of-root" / "vellicor").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xdg) ::setenv("XDG_CACHE_HOME", c.xdg->c_str(), 1);
        else ::unsetenv("XDG_CACHE_HOME");
        if (c.home) ::setenv("HOME", c.home->c_str(), 1);
        else ::unsetenv("HOME");
        EXPECT_EQ(DefaultCacheFolder(), c.folder);
    }
}

// A cache folder named outright (CatalogueOptions::CacheFolder) that is not the running user's own is
// neither read nor written.
TEST_F(CatalogueCacheTest, AFolderNotOfTheRunningUsersOwnIsNeitherReadNorWritten) {
    const testfiles::TempFolder place("vellicor-cache-own");
    const fs::path mine = place.Path() / "mine", elsewhere = place.Path() / "elsewhere";
    fs::create_directories(mine);
    fs::create_directories(elsewhere);
    // Shows first that a private folder beside the others works, so the refusals below come from
    // the folders themselves and not from where they all lie.
    ASSERT_EQ(CatalogueCache(mine.string()).Store(Sample("4.17")), 0);
    // What the cache would read, had it followed the link: a valid file of the version.
    ASSERT_EQ(CatalogueCache(elsewhere.string()).Store(Sample("4.17")), 0);
    // Kept to show at the end that the file behind the link was not altered.
    const std::string planted = testfiles::ReadBytes(CatalogueCache(elsewhere.string()).FileOf("4.17"));
    fs::create_directory_symlink(elsewhere, place.Path() / "link");
    const fs::path shared = place.Path() / "shared";
    fs::create_directories(shared);
    // Set after creation because the umask would have taken bits away; the folder ends up with
    // 0777.
    fs::permissions(shared, fs::perms::all);
    struct Case {
        const char* name;
        fs::path folder;
    };
    // The last folder does not exist. The one above it decides, since others could put something
    // of their own under that name.
    std::vector<Case> cases = {{"a link to a folder", place.Path() / "link"},
                               {"a folder others may write", shared},
                               {"a folder below one others may write", shared / "vellicor"}};
    // Only root can give a folder to another user, so an ordinary run covers the first three cases
    // alone.
    if (::geteuid() == 0) {
        const fs::path users = place.Path() / "users";
        fs::create_directories(users);
        ASSERT_EQ(::chown(users.c_str(), 4242, 4242), 0);
        cases.push_back({"another user's folder", users});
        cases.push_back({"a folder below another user's", users / "vellicor"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CatalogueCache refused(c.folder.string());
        // EPERM for each of them, as opposed to the ENOTDIR of a path that cannot be made.
        EXPECT_EQ(refused.Store(Sample("4.17")), EPERM);
        // For the link a valid file of version 4.17 lies at the other end, so a miss here means
        // that the link was not followed.
        EXPECT_FALSE(refused.Load("4.17").has_value());
    }
    EXPECT_EQ(testfiles::ReadBytes(CatalogueCache(elsewhere.string()).FileOf("4.17")), planted);
    // Still a single file: the refused store left no temporary file behind the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
    // The refusal has to come before the folder is created, not after.
    EXPECT_FALSE(fs::exists(shared / "vellicor"));
    // The user's own folder is read as before.
    EXPECT_TRUE(CatalogueCache(mine.string()).Load("4.17").has_value());
}

} // namespace
} // namespace vellicor
