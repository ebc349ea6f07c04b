// The order that makes a replacement durable: the new file synced, then renamed over the old name, then
// the folder synced. This test program's own fsync and renameat stand in front of the C library's and
// note each call made while a test listens.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Backups.h"
#include "FolderFile.h"
#include "storage_fixture.h"

namespace {

bool listening = false;
std::vector<std::string> calls;

// "folder", or the name the descriptor's file has now.
std::string Described(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) return "folder";
    char path[4096];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    if (length <= 0) return "?";
    const std::string name(path, static_cast<size_t>(length));
    return name.substr(name.rfind('/') + 1);
}

// A temporary file's name stands as "temporary", so the notes read the same in every run.
std::string Named(const std::string& name) {
    return name.find(".tmp-") != std::string::npos || name.find(".backup-") != std::string::npos ? "temporary" : name;
}

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    if (listening) calls.push_back("fsync " + Named(Described(fd)));
    return real(fd);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    if (listening) calls.push_back("rename " + Named(from) + " " + Named(to));
    return real(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    if (listening) calls.push_back("rename " + Named(from) + " " + Named(to));
    return real(fromFolder, from, toFolder, to, flags);
}

namespace vellicor::testing {
namespace {

class SyncOrderTest : public TempFolderTest {
protected:
    std::vector<std::string> Listened(const std::function<void()>& action) {
        calls.clear();
        listening = true;
        action();
        listening = false;
        return calls;
    }
};

TEST_F(SyncOrderTest, TheNewFileIsSyncedThenRenamedThenTheFolderSynced) {
    const std::string target = FileWith("smb.conf", "old\n");
    const FolderFile file = FolderFile::Open(target);
    const std::vector<std::string> durable{"fsync temporary", "rename temporary smb.conf", "fsync folder"};
    EXPECT_EQ(Listened([&] {
                  EXPECT_EQ(ReplaceFileAt(file, false, [](ByteWriter& writer) {
                      writer.Write("new\n");
                      return 0;
                  }), 0);
              }),
              durable);
    EXPECT_EQ(Listened([&] { EXPECT_EQ(KeepBackupAt(file).Failure, ""); }),
              (std::vector<std::string>{"fsync temporary", "rename temporary smb.conf.~1~", "fsync folder"}));
    EXPECT_EQ(ReadBytes(target), "new\n");
    EXPECT_EQ(ReadBytes(target + ".~1~"), "new\n");
}

} // namespace
} // namespace vellicor::testing
