// Bytes put aside for a later look: in a private file of the folder given, which goes with the record,
// in memory where no file can be made there, and none at all once the file lost them.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BytesAside.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::ReadBytes;
using test::TempFolder;

// Bytes in pieces of many sizes, lines and a byte of every value among them.
std::string Sample() {
    std::string bytes;
    for (int i = 0; bytes.size() < 300000; ++i) bytes += "line " + std::to_string(i) + " \r\n" + static_cast<char>(i);
    return bytes;
}

void AddInPieces(BytesAside& aside, const std::string& bytes) {
    for (std::size_t at = 0, size = 1; at < bytes.size(); at += size, size = size * 3 % 70001 + 1)
        aside.Add(std::string_view(bytes).substr(at, size));
}

TEST(BytesAside, TheBytesLieInAPrivateFileOfTheFolderThatGoesWithTheRecord) {
    TempFolder files;
    const std::string folder = files.PathOf("");
    const std::string bytes = Sample();
    std::string path;
    {
        BytesAside aside(folder);
        AddInPieces(aside, bytes);
        ASSERT_TRUE(aside.Finish());
        path = aside.Path();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(folder).parent_path());
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_EQ(ReadBytes(path), bytes);
        EXPECT_EQ(aside.Read(), bytes);
        EXPECT_EQ(BytesAside(folder).Read(), std::string());  // nothing added is an empty record, not none
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(BytesAside, WhereNoFileCanBeMadeTheBytesAreHeldInMemory) {
    TempFolder files;
    BytesAside aside(files.PathOf("no such folder"));
    const std::string bytes = Sample();
    AddInPieces(aside, bytes);
    EXPECT_TRUE(aside.Finish());
    EXPECT_EQ(aside.Path(), "");
    EXPECT_EQ(aside.Read(), bytes);
}

TEST(BytesAside, AFileThatIsGoneReadsAsNone) {
    TempFolder files;
    BytesAside aside(files.PathOf(""));
    aside.Add("[global]\n");
    ASSERT_TRUE(aside.Finish());
    ASSERT_EQ(::unlink(aside.Path().c_str()), 0);
    EXPECT_EQ(aside.Read(), std::nullopt);
}

// A full disk (a file-size limit, in a child process) loses what the file held: Finish says so, and
// the bytes given again are held in memory, the file removed.
TEST(BytesAside, AFullDiskLosesTheFileAndTheBytesGivenAgainAreHeldInMemory) {
    TempFolder files;
    const std::string folder = files.PathOf("");
    const std::string bytes = Sample();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        BytesAside aside(folder);
        const struct rlimit limit {100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        AddInPieces(aside, bytes);
        if (aside.Finish()) _exit(2);
        if (aside.Read()) _exit(3);
        const std::string path = aside.Path();
        aside.KeepInMemory(bytes);
        if (aside.Read() != bytes) _exit(4);
        if (std::filesystem::exists(path) || !aside.Path().empty()) _exit(5);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the full disk went unseen, 3: lost bytes read as kept, "
                                         "4: the bytes in memory differ, 5: the file stayed";
}

} // namespace
} // namespace vellicor
