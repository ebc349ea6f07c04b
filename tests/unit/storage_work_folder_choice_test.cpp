// Where the window's working copies go: beside the program only for a run from its build tree, else in
// the user's runtime folder, else in the application-data folder; never beside an installed program.
#include "storage_fixture.h"

#include <cstdlib>
#include <optional>

#include "FileIo.h"
#include "Leftovers.h"
#include "WorkingCopy.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testing::WriteBytes;

TEST(WorkFolderChoice, TheProgramFolderOnlyInABuildTree) {
    const struct {
        const char* name;
        WorkFolderPlaces places;
        const char* chosen;
    } cases[] = {
        {"installed, with a runtime folder", {"/usr/bin", false, "/run/user/0", "/root/.local/share/Vellicor"}, "/run/user/0"},
        {"installed, without one", {"/usr/bin", false, "", "/root/.local/share/Vellicor"}, "/root/.local/share/Vellicor"},
        {"from the build tree", {"/home/dev/build/src/app", true, "/run/user/1000", "/home/dev/.local/share/Vellicor"},
         "/home/dev/build/src/app"},
        {"no program folder known", {"", true, "/run/user/1000", "/data"}, "/run/user/1000"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseWorkFolder(c.places), c.chosen) << c.name;
}

class WorkFolderPlacesTest : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = runtime;
        for (const char* folder : {"bin", "runtime", "data"}) fs::create_directory(Path(folder));
        fs::permissions(Path("runtime"), fs::perms::owner_all);
    }
    void TearDown() override {
        RemoveOwnWorkFolder();
        if (savedRuntime_) ::setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        SetWorkFolders(folder_, "");
        TempFolderTest::TearDown();
    }

    // The folder the window's own folder was made in, for a program in Path("bin").
    std::string OwnFolderParent() {
        SetOwnWorkFolders(Path("bin"), Path("data"));
        const std::string own = WorkFolder();
        return fs::path(own).parent_path().parent_path().string();
    }

    std::optional<std::string> savedRuntime_;
};

TEST_F(WorkFolderPlacesTest, ABuildTreeHoldsTheBuildsCacheFileInTheFolderOrAbove) {
    fs::create_directories(Path("build/src/app"));
    EXPECT_FALSE(InBuildTree(Path("build/src/app")));
    fs::create_directory(Path("build/CMakeCache.txt"));  // a folder of that name is no build's
    EXPECT_FALSE(InBuildTree(Path("build/src/app")));
    fs::remove(Path("build/CMakeCache.txt"));
    WriteBytes(Path("build/CMakeCache.txt"), "# the build's\n");
    EXPECT_TRUE(InBuildTree(Path("build/src/app")));
    EXPECT_TRUE(InBuildTree(Path("build")));
    EXPECT_FALSE(InBuildTree(Path("bin")));
    EXPECT_FALSE(InBuildTree(""));
}

TEST_F(WorkFolderPlacesTest, AProgramOutsideABuildTreeKeepsNoWorkingCopyBesideIt) {
    ::setenv("XDG_RUNTIME_DIR", Path("runtime").c_str(), 1);
    EXPECT_EQ(OwnFolderParent(), Path("runtime"));
    RemoveOwnWorkFolder();
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(OwnFolderParent(), Path("data"));
    RemoveOwnWorkFolder();
    // A runtime folder others may write is not taken for the user's own.
    fs::permissions(Path("runtime"), fs::perms::all);
    ::setenv("XDG_RUNTIME_DIR", Path("runtime").c_str(), 1);
    EXPECT_EQ(OwnFolderParent(), Path("data"));
    RemoveOwnWorkFolder();
    if (::geteuid() == 0) {
        // Root given a user's runtime folder (sudo -E) does not write in it.
        fs::permissions(Path("runtime"), fs::perms::owner_all);
        ASSERT_EQ(::chown(Path("runtime").c_str(), 4242, 4242), 0);
        EXPECT_EQ(OwnFolderParent(), Path("data"));
        RemoveOwnWorkFolder();
        // Nor in an application-data folder in that user's home: the temporary folder instead.
        fs::create_directories(Path("home/.local/share"));
        ASSERT_EQ(::chown(Path("home").c_str(), 4242, 4242), 0);
        SetOwnWorkFolders(Path("bin"), Path("home/.local/share/Vellicor"));
        EXPECT_EQ(fs::path(WorkFolder()).parent_path().parent_path(), fs::path(TemporaryFolder()));
        RemoveOwnWorkFolder();
        EXPECT_FALSE(fs::exists(Path("home/.local/share/Vellicor")));
    }
    EXPECT_TRUE(fs::is_empty(Path("bin")));
}

} // namespace
} // namespace vellicor
