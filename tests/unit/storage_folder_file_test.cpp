// A file named inside a folder opened once: which links are followed to it, that every later step stays
// in the folder first opened, and what a replacement takes over from the file it replaces.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Backups.h"
#include "FolderFile.h"
#include "storage_fixture.h"

namespace vellicor::testing {
namespace {

const auto kNew = [](ByteWriter& writer) {
    writer.Write("new\n");
    return 0;
};

// What a shell command prints, and whether it succeeded (the test folder's paths need no quoting).
std::pair<bool, std::string> RunShell(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {false, "popen failed"};
    char buffer[512];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    return {::pclose(pipe) == 0, out};
}

class FolderFileTest : public TempFolderTest {
protected:
    std::size_t Entries() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()));
    }
};

// As root, a link is the word of its owner that its target is meant: root's own, the running user's and
// those of the user the process acts for are followed, another user's is refused by name, at every hop.
TEST_F(FolderFileTest, ALinkIsFollowedOnlyWhenItsOwnerIsTrusted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give links to other users";
    const struct {
        const char* name;
        uid_t firstOwner;
        uid_t secondOwner;  // of a second link the first points at
        std::optional<uid_t> actingFor;
        bool followed;
    } cases[] = {
        {"root's links", 0, 0, std::nullopt, true},
        {"another user's link", 65534, 0, std::nullopt, false},
        {"the link of the user acted for", 65534, 65534, 65534, true},
        {"a third user's link", 12345, 0, 65534, false},
        {"another user's link behind root's", 0, 65534, std::nullopt, false},
    };
    const std::string victim = FileWith("victim.conf", "victim\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Path("first.conf"));
        std::filesystem::remove(Path("second.conf"));
        ASSERT_EQ(::symlink("second.conf", Path("first.conf").c_str()), 0);
        ASSERT_EQ(::symlink(victim.c_str(), Path("second.conf").c_str()), 0);
        ASSERT_EQ(::lchown(Path("first.conf").c_str(), c.firstOwner, c.firstOwner), 0);
        ASSERT_EQ(::lchown(Path("second.conf").c_str(), c.secondOwner, c.secondOwner), 0);
        const std::string refusedLink = c.firstOwner != 0 && c.firstOwner != c.actingFor ? "first.conf" : "second.conf";
        const std::string message = ErrorOf([&] {
            const FolderFile file = FolderFile::Open(Path("first.conf"), c.actingFor);
            EXPECT_EQ(file.Name(), "victim.conf");
            EXPECT_EQ(file.ShownPath(), victim);
        });
        if (c.followed) {
            EXPECT_EQ(message, "no error");
        } else {
            EXPECT_EQ(message, Path(refusedLink) + " is a symbolic link that belongs to " +
                                   (c.firstOwner == 12345 || c.secondOwner == 12345 ? "uid 12345" : "nobody") +
                                   ", not to root or to you; it is not followed, and nothing was written");
            // The path-taking replacement and backup refuse the same link.
            EXPECT_THROW(ReplaceFile(Path("first.conf"), false, kNew), Error);
            EXPECT_NE(KeepBackup(Path("first.conf")).Failure.find("is a symbolic link that belongs to"),
                      std::string::npos);
        }
        EXPECT_EQ(ReadBytes(victim), "victim\n");
        EXPECT_TRUE(ListBackups(victim).empty());
    }
}

// The folders on the way are links too, in a path such as /etc/samba -> /srv/samba: root's are followed,
// another user's is refused by its name, as it could lead root's write into any folder.
TEST_F(FolderFileTest, AFolderLinkOnTheWayIsJudgedByItsOwnerToo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give links to other users";
    std::filesystem::create_directory(Path("real"));
    const std::string victim = FileWith("real/smb.conf", "victim\n");
    ASSERT_EQ(::symlink("real", Path("via").c_str()), 0);
    for (const uid_t owner : {uid_t(0), uid_t(65534)}) {
        SCOPED_TRACE(owner);
        ASSERT_EQ(::lchown(Path("via").c_str(), owner, owner), 0);
        const std::string message = ErrorOf([&] {
            const FolderFile file = FolderFile::Open(Path("via/smb.conf"));
            EXPECT_EQ(file.ShownPath(), victim);
        });
        EXPECT_EQ(message, owner == 0 ? "no error"
                                      : Path("via") + " is a symbolic link that belongs to nobody, not to root or "
                                                      "to you; it is not followed, and nothing was written");
    }
    EXPECT_EQ(ReadBytes(victim), "victim\n");
}

// Names are taken one by one as the system takes them: "." and ".." on the way, a relative link's target
// from the link's own folder, a relative path from the current folder.
TEST_F(FolderFileTest, APathIsWalkedAsTheSystemWalksIt) {
    std::filesystem::create_directories(Path("a/b"));
    const std::string file = FileWith("a/smb.conf", "x\n");
    ASSERT_EQ(::symlink("../smb.conf", Path("a/b/up.conf").c_str()), 0);
    for (const std::string& path : {Path("a/b/../smb.conf"), Path("./a/./smb.conf"), Path("a//smb.conf"),
                                    Path("a/b/up.conf")}) {
        SCOPED_TRACE(path);
        const FolderFile opened = FolderFile::Open(path);
        EXPECT_EQ(opened.ShownPath(), file);
        EXPECT_EQ(ReadFileStateAt(opened)->Bytes, "x\n");
    }
    // ".." goes back from the folder reached, as for the system: from a missing one there is none.
    EXPECT_EQ(ReplaceFile(Path("x/../a/smb.conf"), false, kNew), ENOENT);
    const std::string before = std::filesystem::current_path();
    std::filesystem::current_path(Path("a"));
    const FolderFile relative = FolderFile::Open("b/../smb.conf");
    std::filesystem::current_path(before);
    EXPECT_EQ(relative.ShownPath(), file);
    EXPECT_EQ(ReadFileStateAt(relative)->Bytes, "x\n");
}

// The folder is the one opened first even when its path names another folder by the time of the
// write: a folder renamed away and a link to elsewhere put in its place change nothing.
TEST_F(FolderFileTest, EveryStepStaysInTheFolderOpenedFirst) {
    std::filesystem::create_directory(Path("a"));
    std::filesystem::create_directory(Path("elsewhere"));
    WriteBytes(Path("a/smb.conf"), "old\n");
    WriteBytes(Path("elsewhere/smb.conf"), "elsewhere\n");
    const FolderFile file = FolderFile::Open(Path("a/smb.conf"));
    std::filesystem::rename(Path("a"), Path("a.moved"));
    std::filesystem::create_directory_symlink(Path("elsewhere"), Path("a"));

    ASSERT_EQ(ReadFileStateAt(file)->Bytes, "old\n");
    const BackupResult backup = KeepBackupAt(file);
    EXPECT_EQ(backup.Failure, "");
    ASSERT_EQ(ReplaceFileAt(file, false, kNew), 0);
    EXPECT_EQ(ReadBytes(Path("a.moved/smb.conf")), "new\n");
    EXPECT_EQ(ReadBytes(Path("a.moved/smb.conf.~1~")), "old\n");
    EXPECT_EQ(ReadBytes(Path("elsewhere/smb.conf")), "elsewhere\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("elsewhere")), {}), 1);
}

// A link put in the name's place after the folder was opened is another file: it is read as a link,
// never written through, and the replacement refuses it without a trace.
TEST_F(FolderFileTest, ANameThatBecameALinkIsNotWrittenThrough) {
    const std::string target = FileWith("smb.conf", "old\n");
    const std::string victim = FileWith("victim.conf", "victim\n");
    const FolderFile file = FolderFile::Open(target);
    const std::optional<FileState> before = ReadFileStateAt(file);
    ASSERT_TRUE(before);
    std::filesystem::remove(target);
    ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);

    const std::optional<FileState> after = ReadFileStateAt(file);
    ASSERT_TRUE(after);
    EXPECT_TRUE(S_ISLNK(after->Mode));
    EXPECT_EQ(after->Bytes, "");
    EXPECT_FALSE(SameVersion(before, after));
    EXPECT_EQ(ReplaceFileAt(file, false, kNew), ELOOP);
    EXPECT_NE(KeepBackupAt(file).Failure, "");
    EXPECT_EQ(ReadBytes(victim), "victim\n");
    EXPECT_TRUE(std::filesystem::is_symlink(target));
    EXPECT_EQ(Entries(), 2u);  // no temporary file and no backup stayed
}

TEST_F(FolderFileTest, ReadingTheStateTellsCopiesApartAndAbsenceFromEmptiness) {
    const std::string target = FileWith("smb.conf", "same\n");
    const FolderFile file = FolderFile::Open(target);
    const std::optional<FileState> first = ReadFileStateAt(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Bytes, "same\n");
    EXPECT_TRUE(SameVersion(first, ReadFileStateAt(file)));
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);  // a new mode alone is the same version
    EXPECT_TRUE(SameVersion(first, ReadFileStateAt(file)));
    WriteBytes(Path("copy"), "same\n");
    std::filesystem::rename(Path("copy"), target);
    EXPECT_FALSE(SameVersion(first, ReadFileStateAt(file)));
    std::filesystem::remove(target);
    EXPECT_EQ(ReadFileStateAt(file), std::nullopt);
    EXPECT_FALSE(SameVersion(first, std::nullopt));
    EXPECT_TRUE(SameVersion(std::nullopt, std::nullopt));
    WriteBytes(target, "");
    EXPECT_FALSE(SameVersion(std::nullopt, ReadFileStateAt(file)));
}

TEST_F(FolderFileTest, APathThatNamesNoFileIsAnErrorNumber) {
    WriteBytes(Path("file"), "a file, not a folder\n");
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {Path("missing/smb.conf"), ENOENT},
        {Path(""), EISDIR},
        {Path(".."), EISDIR},
        {"", EISDIR},
        {"/", EISDIR},
        {Path("smb.conf/"), EISDIR},
        {Path("file/smb.conf"), ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        int error = 0;
        EXPECT_FALSE(FolderFile::OpenOrError(c.path, error));
        EXPECT_EQ(error, c.error);
        EXPECT_THROW(FolderFile::Open(c.path), Error);
    }
}

// A new file gets the mode of the file it replaces; with none, root's gets 0644 whatever its umask, as
// the daemons that read it run as other users, and a user's follows the umask.
TEST_F(FolderFileTest, ANewFileGetsTheModeOfWhatItReplacesElseTheDefault) {
    const mode_t umask = ::umask(077);
    const FolderFile fresh = FolderFile::Open(Path("fresh.conf"));
    EXPECT_EQ(ReplaceFileAt(fresh, false, kNew), 0);
    const FolderFile owner = FolderFile::Open(Path("owner-only.conf"));
    EXPECT_EQ(ReplaceFileAt(owner, true, kNew), 0);
    const std::string kept = FileWith("kept.conf", "old\n");
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    EXPECT_EQ(ReplaceFile(kept, false, kNew), 0);
    ::umask(umask);
    EXPECT_EQ(ModeOf(Path("fresh.conf")), ::geteuid() == 0 ? 0644u : 0600u);
    EXPECT_EQ(ModeOf(Path("owner-only.conf")), 0600u);
    EXPECT_EQ(ModeOf(kept), 0640u);
}

// The access list and the extended attributes of the file pass to the file that replaces it and to its
// backup: without them the backup would show content the list kept from someone. getfacl reads them back.
TEST_F(FolderFileTest, TheAccessListAndExtendedAttributesPassToTheNewFileAndTheBackup) {
    if (::access("/usr/bin/setfacl", X_OK) != 0) GTEST_SKIP() << "needs setfacl and getfacl (Debian's acl)";
    const std::string target = FileWith("smb.conf", "old\n");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    const auto [set, said] = RunShell("/usr/bin/setfacl -m u:nobody:---,g::r--,m::r-- " + target);
    ASSERT_TRUE(set) << said;
    const bool userAttributes = ::setxattr(target.c_str(), "user.vellicor-test", "kept", 4, 0) == 0;
    const auto accessList = [](const std::string& path) {
        return RunShell("/usr/bin/getfacl --omit-header --absolute-names " + path).second;
    };
    const std::string before = accessList(target);
    ASSERT_NE(before.find("user:nobody:---"), std::string::npos) << before;

    const BackupResult backup = KeepBackup(target);
    ASSERT_EQ(backup.Failure, "");
    ASSERT_EQ(ReplaceFile(target, false, kNew), 0);
    for (const std::string& path : {target, backup.Path}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(accessList(path), before);
        if (userAttributes) {
            char value[16] = {};
            EXPECT_EQ(::getxattr(path.c_str(), "user.vellicor-test", value, sizeof value), 4);
            EXPECT_STREQ(value, "kept");
        }
    }
    EXPECT_EQ(ReadBytes(target), "new\n");
}

} // namespace
} // namespace vellicor::testing
