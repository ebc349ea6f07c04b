// A folder no other user can change: each part of the way to it the running user's or root's, written
// by no one else unless sticky, links included.
#include "storage_fixture.h"

#include "SafeFolders.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;

class SafeFolders : public testing::TempFolderTest {};

TEST_F(SafeFolders, NoOneElseCanChangeTheWayToAFolder) {
    fs::create_directories(Path("mine/inner"));
    fs::create_directories(Path("open/inner"));
    fs::permissions(Path("open"), fs::perms::all);
    fs::create_directories(Path("sticky/inner"));
    fs::permissions(Path("sticky"), fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory_symlink(Path("mine"), Path("link-to-mine"));
    fs::create_directory_symlink(Path("open/inner"), Path("link-into-open"));
    testing::WriteBytes(Path("file"), "x");
    struct Case {
        std::string path;
        bool safe;
    };
    std::vector<Case> cases = {
        {Path("mine/inner"), true},
        {Path("mine/not/yet/made"), true},
        {Path("open"), false},
        {Path("open/inner"), false},
        {Path("sticky/inner"), true},
        {Path("link-to-mine/inner"), true},
        {Path("link-into-open"), false},
        {Path("file/below"), true},  // nothing can be made below a file
        {"relative/folder", false},
        {"", false},
    };
    if (::geteuid() == 0) {
        fs::create_directories(Path("users/inner"));
        EXPECT_EQ(::chown(Path("users").c_str(), 4242, 4242), 0);
        fs::create_directory_symlink(Path("mine"), Path("users-link"));
        EXPECT_EQ(::lchown(Path("users-link").c_str(), 4242, 4242), 0);
        cases.push_back({Path("users"), false});
        cases.push_back({Path("users/inner"), false});
        cases.push_back({Path("users-link/inner"), false});  // the link is that user's to change
    }
    for (const Case& c : cases) EXPECT_EQ(NoOneElseCanChange(c.path), c.safe) << c.path;
}

} // namespace
} // namespace vellicor
