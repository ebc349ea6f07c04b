// The working copy: its name, the byte rules of both copies, their errors, and server paths.
#include "storage_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "WorkingCopy.h"

namespace vellicor {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;
using testing::TempFolderTest;

class WorkingCopy : public TempFolderTest {
protected:
    std::string CopyIn(const std::string& bytes) {
        WriteBytes(Path("in"), bytes);
        CopyUnixToDos(Path("in"), Path("work"));
        const std::string result = ReadBytes(Path("work"));
        ::unlink(Path("work").c_str());
        return result;
    }
    std::string CopyOut(const std::string& bytes) {
        WriteBytes(Path("work"), bytes);
        CopyDosToUnix(Path("work"), Path("out"));
        ::unlink(Path("work").c_str());
        return ReadBytes(Path("out"));
    }
    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const Error& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(WorkingCopy, ByteRulesOfBothCopies) {
    struct Case {
        std::string unix, dos;
    };
    const Case roundTrips[] = {
        {"a\nb", "a\r\nb"},
        {"", ""},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"},
        {std::string("a\0b\n", 4), std::string("a\0b\r\n", 5)},
        {"\xff\xfe\x80\n", "\xff\xfe\x80\r\n"},
    };
    for (const auto& c : roundTrips) {
        EXPECT_EQ(CopyIn(c.unix), c.dos);
        EXPECT_EQ(CopyOut(c.dos), c.unix);
    }
    EXPECT_EQ(CopyIn("a\r\nb"), "a\r\r\nb");     // a DOS file gets a second carriage return
    EXPECT_EQ(CopyIn("a\nb\x1a" "c\nd"), "a\r\nb"); // Ctrl-Z ends the copy
    EXPECT_EQ(CopyOut("a\r\nb\x1a" "c\r\n"), "a\nb");
    EXPECT_EQ(CopyOut("a\rb"), "a\rb");
    EXPECT_EQ(CopyOut("a\r"), "a\r");
    EXPECT_EQ(CopyOut("a\r\r\n"), "a\r\r\n");
    EXPECT_EQ(CopyOut("a\r\x1a"), "a\r");
}

TEST_F(WorkingCopy, CopyInCreatesOwnerOnlyFileAndNeverOverwrites) {
    WriteBytes(Path("in"), "x\n");
    CopyUnixToDos(Path("in"), Path("work"));
    EXPECT_EQ(ModeOf(Path("work")), 0600u);
    EXPECT_EQ(ErrorOf([&] { CopyUnixToDos(Path("in"), Path("work")); }), "File access denied");
    EXPECT_EQ(ReadBytes(Path("work")), "x\r\n");
}

TEST_F(WorkingCopy, CopyErrorsNameTheCause) {
    EXPECT_EQ(ErrorOf([&] { CopyUnixToDos(Path("missing"), Path("work")); }), "File not found");
    EXPECT_FALSE(std::filesystem::exists(Path("work")));
    WriteBytes(Path("in"), "x\n");
    EXPECT_EQ(ErrorOf([&] { CopyUnixToDos(Path("in"), Path("no/such/folder/work")); }), "File not found");
    EXPECT_EQ(ErrorOf([&] { CopyUnixToDos(folder_, Path("work")); }), "File access denied");
    EXPECT_EQ(ErrorOf([&] { CopyUnixToDos(Path("in/x"), Path("work")); }), "Invalid filename");
    EXPECT_EQ(ErrorOf([&] { CopyUnixToDos(Path(std::string(300, 'n')), Path("work")); }), "Invalid filename");
    EXPECT_EQ(ErrorOf([&] { CopyDosToUnix(Path("missing"), Path("out")); }), "File not found");
}

TEST_F(WorkingCopy, MakeWorkFileNameTakesFirstFreeSuffixInWorkFolder) {
    const std::string program = Path("program");
    std::filesystem::create_directory(program);
    SetWorkFolders(program, Path("fallback"));
    EXPECT_EQ(WorkFolder(), program + "/");
    WriteBytes(program + "/smb.conf.0", "");
    WriteBytes(program + "/smb.conf.1", "");
    MakeWorkFileName("/some/where/else/smb.conf");
    EXPECT_EQ(SourceFile, "/some/where/else/smb.conf");
    EXPECT_EQ(WorkFile, program + "/smb.conf.2");
    MakeWorkFileName("X:\\etc\\samba\\smb.conf");
    EXPECT_EQ(WorkFile, program + "/smb.conf.2");
    MakeWorkFileName("New.cnf");
    EXPECT_EQ(SourceFile, "New.cnf");
    EXPECT_EQ(WorkFile, program + "/New.cnf.0");
    EXPECT_FALSE(std::filesystem::exists(WorkFile));
}

} // namespace
} // namespace vellicor
