// The working copy: its name, the byte rules of both copies, their errors, and server paths.
#include "storage_fixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "Error.h"
#include "FileIo.h"
#include "IoError.h"
#include "Mounts.h"
#include "ProfileCache.h"
#include "WorkingCopy.h"

namespace vellicor {
namespace {

using testing::Expect;
using testing::ReadBytes;
using testing::WriteBytes;
using testing::TempFolderTest;

// Shared helpers for the copy tests. Each helper takes bytes, runs a copy through real files in
// the test's temporary folder and returns the bytes that came out, so a test can compare strings
// alone.
class WorkingCopy : public TempFolderTest {
protected:
    // Copies the same bytes in twice, with the plain copy and with the parsing one, and returns
    // the first result. The working copy must be removed between the two, because a copy in
    // refuses a destination that already exists.
    std::string CopyIn(const std::string& bytes) {
        WriteBytes(Path("in"), bytes);
        CopyUnixToDos(Path("in"), Path("work"));
        const std::string result = ReadBytes(Path("work"));
        ::unlink(Path("work").c_str());
        // The copy parsed as it is written is the same file, and the profile cache holds its bytes.
        CopyUnixToDosParsed(Path("in"), Path("work"));
        EXPECT_EQ(ReadBytes(Path("work")), result);
        EXPECT_EQ(CachedFileForReading(Path("work")).document.Serialize(), result);
        // A bare unlink would leave the parsed document in the profile cache under this path,
        // which the next call uses again.
        DeleteWorkFile(Path("work"));
        return result;
    }
    // "out" may remain from an earlier call, since copying out replaces its target. "work" is
    // removed so that a following CopyIn finds its destination free.
    std::string CopyOut(const std::string& bytes) {
        WriteBytes(Path("work"), bytes);
        CopyDosToUnix(Path("work"), Path("out"));
        ::unlink(Path("work").c_str());
        return ReadBytes(Path("out"));
    }
};

// Copying in puts a carriage return before every line feed, even where one already stands. Copying
// out takes away just the one directly before a line feed. The second therefore undoes the first
// exactly: "a\r\nb" goes in as "a\r\r\nb" and comes out as "a\r\nb".
TEST_F(WorkingCopy, ByteRulesOfBothCopies) {
    struct Case {
        std::string unix, dos;
    };
    // Strings with a zero byte need their length spelled out, as the constructor from a plain
    // literal stops at the first zero. The literals split after \x1a keep the following "c" from
    // being read as another hex digit.
    const Case roundTrips[] = {
        {"a\nb", "a\r\nb"},
        {"", ""},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"},
        {std::string("a\0b\n", 4), std::string("a\0b\r\n", 5)},
        {"\xff\xfe\x80\n", "\xff\xfe\x80\r\n"},
        {"a\r\nb\r\n", "a\r\r\nb\r\r\n"},       // a DOS file leaves as it came
        {"a\nb\r\nc\rd\r", "a\r\nb\r\r\nc\rd\r"}, // mixed line ends and lone carriage returns
        // A Ctrl-Z is a byte like any other: no end of the text, wherever it stands.
        {"[s]\n# note \x1a here\nk = v\n", "[s]\r\n# note \x1a here\r\nk = v\r\n"},
        {"a\nb\x1a" "c\nd", "a\r\nb\x1a" "c\r\nd"},
        {"\x1a", "\x1a"},
        {"a\r\x1a\n\x1a", "a\r\x1a\r\n\x1a"},
        {"a\x1a\r\n", "a\x1a\r\r\n"},
    };
    for (const auto& c : roundTrips) {
        EXPECT_EQ(CopyIn(c.unix), c.dos);
        EXPECT_EQ(CopyOut(c.dos), c.unix);
    }
    EXPECT_EQ(CopyIn("a\r\nb"), "a\r\r\nb");     // a DOS file gets a second carriage return
    // From here on the input has a carriage return that belongs to no line end, and it must stay.
    EXPECT_EQ(CopyOut("a\rb"), "a\rb");
    // A carriage return held back to see whether a line feed follows must still be written when
    // the file ends.
    EXPECT_EQ(CopyOut("a\r"), "a\r");
    // Of two carriage returns before a line feed only the second belongs to the line end, so one
    // is left.
    EXPECT_EQ(CopyOut("a\r\r\n"), "a\r\n");
    EXPECT_EQ(CopyOut("a\r\x1a"), "a\r\x1a");
}

// The copies read in blocks of 64 KiB: a line end or a lone carriage return on the seam of two
// blocks follows the same rules.
TEST_F(WorkingCopy, ByteRulesHoldAcrossReadBlocks) {
    const std::string pad(65535, 'x');  // the next byte is the last of the first block
    struct Case {
        std::string dos, unix;
    };
    // In the first row the carriage return sits at offset 65535 and its line feed at 65536, in the
    // next block. The copy has to carry the undecided carriage return over to the next read;
    // deciding at the end of a block would keep it wrongly or lose a lone one.
    const Case copiesOut[] = {
        {pad + "\r\ny", pad + "\ny"},     // a line end split by the seam
        {pad + "\rzy", pad + "\rzy"},     // a lone carriage return before it
        {pad + "\r\r\n", pad + "\r\n"},  // two, the second right after the seam
        {pad + "\r", pad + "\r"},         // the last byte of a file of exactly one block
        {pad + "x\r\n", pad + "x\n"},     // a line end right after the seam
    };
    // EXPECT_TRUE with the size, because EXPECT_EQ would print both strings of more than 64 KiB on
    // a failure.
    for (const auto& c : copiesOut) EXPECT_TRUE(CopyOut(c.dos) == c.unix) << c.dos.size() << " bytes";
    // 135539 bytes with three line feeds, so the input reaches into a third block and the DOS form
    // is three bytes longer, 135542.
    const std::string lines = std::string(70000, 'a') + "\n" + pad + "\nb\n";
    std::string dos = std::string(70000, 'a') + "\r\n" + pad + "\r\nb\r\n";
    EXPECT_TRUE(CopyIn(lines) == dos);
    EXPECT_TRUE(CopyOut(dos) == lines);
}

TEST_F(WorkingCopy, CtrlZInACommentSurvivesAnEditedOpenAndSave) {
    const std::string text = "[global]\n   workgroup = W\n# old DOS end \x1a of text\n[data]\n   path = /srv\n";
    WriteBytes(Path("in"), text);
    CopyUnixToDos(Path("in"), Path("work"));
    ProfileFile work(Path("work"));
    // The key stands after the Ctrl-Z. A parser that took that byte for the end of the text would
    // return the default "none" here.
    EXPECT_EQ(work.ReadString("data", "path", "none"), "/srv");
    // Nothing flushes this change explicitly; the copy out below has to bring it along.
    work.WriteString("global", "workgroup", "X");
    CopyDosToUnix(Path("work"), Path("in"));
    // Only the value differs from the original text. Indentation, comment and the Ctrl-Z come back
    // byte for byte.
    EXPECT_EQ(ReadBytes(Path("in")),
              "[global]\n   workgroup = X\n# old DOS end \x1a of text\n[data]\n   path = /srv\n");
}

TEST_F(WorkingCopy, CopyInCreatesOwnerOnlyFileAndNeverOverwrites) {
    WriteBytes(Path("in"), "x\n");
    CopyUnixToDos(Path("in"), Path("work"));
    // The mode has no group or other bits, whatever the source file allows.
    EXPECT_EQ(ModeOf(Path("work")), 0600u);
    // The destination exists now, so the second copy fails with the text that EEXIST maps to, and
    // the first copy's bytes stay as they were.
    EXPECT_EQ(ErrorOf([&] { CopyUnixToDos(Path("in"), Path("work")); }), "File access denied");
    EXPECT_EQ(ReadBytes(Path("work")), "x\r\n");
}

TEST_F(WorkingCopy, CopyErrorsNameTheCause) {
    // Default arguments are not part of a function pointer's type, so calls through copyIn have to
    // pass the third argument, here nullptr.
    for (const auto copyIn : {CopyUnixToDos, CopyUnixToDosParsed}) {
        SCOPED_TRACE(copyIn == CopyUnixToDos ? "copied" : "parsed as copied");
        EXPECT_EQ(ErrorOf([&] { copyIn(Path("missing"), Path("work"), nullptr); }), "File not found");
        // A source that cannot be opened must not leave an empty working copy behind, which would
        // also block the next attempt.
        EXPECT_FALSE(std::filesystem::exists(Path("work")));
        WriteBytes(Path("in"), "x\n");
        // Here the source is fine and the destination's folder is missing. The cause alone would
        // seem to speak of the source, so the message goes on to name the working copy's folder.
        // rfind with position 0 tests for a prefix, leaving the rest of the text free.
        const std::string noFolder = ErrorOf([&] { copyIn(Path("in"), Path("no/such/folder/work"), nullptr); });
        EXPECT_EQ(noFolder.rfind("File not found: the working copy cannot be written in the folder " +
                                     Path("no/such/folder/"), 0), 0u) << noFolder;
        // "in" is a regular file by now, so a path below it gives ENOTDIR. This relies on the
        // WriteBytes above.
        EXPECT_EQ(ErrorOf([&] { copyIn(Path("in/x"), Path("work"), nullptr); }), "Invalid filename");
        // 300 characters exceed the usual limit of 255 for one name, which gives ENAMETOOLONG.
        EXPECT_EQ(ErrorOf([&] { copyIn(Path(std::string(300, 'n')), Path("work"), nullptr); }), "Invalid filename");
    }
    EXPECT_EQ(ErrorOf([&] { CopyDosToUnix(Path("missing"), Path("out")); }), "File not found");
}

TEST_F(WorkingCopy, FreeWorkFileNameTakesFirstFreeSuffixInWorkFolder) {
    const std::string program = Path("program");
    std::filesystem::create_directory(program);
    SetWorkFolders(program, Path("fallback"));
    EXPECT_EQ(WorkFolder(), program + "/");
    WriteBytes(program + "/smb.conf.0", "");
    WriteBytes(program + "/smb.conf.1", "");
    // Only the last component of the source path counts, and the source need not exist. Suffixes 0
    // and 1 are taken, so 2 is the first free one.
    EXPECT_EQ(FreeWorkFileName("/some/where/else/smb.conf"), program + "/smb.conf.2");
    // Backslashes separate components too, so a Windows path yields the same name.
    EXPECT_EQ(FreeWorkFileName("X:\\etc\\samba\\smb.conf"), program + "/smb.conf.2");
    const std::string fresh = FreeWorkFileName("New.cnf");
    EXPECT_EQ(fresh, program + "/New.cnf.0");
    // The function only picks a name. Creating the file is left to the copy, which refuses a name
    // that has been taken meanwhile.
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(WorkingCopy, FreeWorkFileNameGivesUpClearlyWhenAllNamesAreTaken) {
    SetWorkFolders(folder_, "");
    // Fills the whole range of suffixes, 0 to 999, so that no name is left to hand out.
    for (int i = 0; i <= 999; ++i) WriteBytes(Path("smb.conf." + std::to_string(i)), "");
    const std::string message = ErrorOf([] { FreeWorkFileName("/etc/samba/smb.conf"); });
    EXPECT_NE(message.find(Path("smb.conf.999")), std::string::npos) << message;
}

TEST_F(WorkingCopy, WorkFolderFallsBackWhenProgramFolderIsNotWritable) {
    SetWorkFolders(Path("missing-program-folder"), Path("app/data"));
    // The fallback is created on demand together with its missing parent "app", and the returned
    // folder ends in a slash.
    EXPECT_EQ(WorkFolder(), Path("app/data") + "/");
    EXPECT_TRUE(std::filesystem::is_directory(Path("app/data")));
    // Root passes over permission bits, so mode 0555 would stop nothing there. The lambda gathers
    // mismatches as text, and an empty string means that everything held.
    const std::string result = Unprivileged([&] {
        std::filesystem::create_directory(Path("program"));
        ::chmod(Path("program").c_str(), 0555);
        SetWorkFolders(Path("program"), Path("fallback"));
        std::string problems = Expect("folder", WorkFolder(), Path("fallback") + "/");
        // Writing into the read-only folder itself is refused with the access text.
        WriteBytes(Path("in"), "x\n");
        const std::string denied = ErrorOf([&] { CopyUnixToDos(Path("in"), Path("program/w")); });
        // Drops the part in brackets from the message and compares the rest. Without " (" find
        // returns npos, and substr then keeps the whole text.
        return problems + Expect("copy in", denied.substr(0, denied.find(" (")),
                                 "File access denied: the working copy cannot be written in the folder " +
                                     Path("program/"));
    });
    EXPECT_EQ(result, "");
}

TEST_F(WorkingCopy, CopyOutReplacesTargetKeepingModeAndLinks) {
    WriteBytes(Path("work"), "new\r\n");
    WriteBytes(Path("target"), "old\n");
    ::chmod(Path("target").c_str(), 0640);
    std::filesystem::create_symlink("target", Path("link"));
    // Writing through the link has to replace the file it points to. A rename onto the link's own
    // path would turn the link into a regular file and leave the target old.
    CopyDosToUnix(Path("work"), Path("link"));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link")));
    EXPECT_EQ(ReadBytes(Path("target")), "new\n");
    EXPECT_EQ(ModeOf(Path("target")), 0640u);

    // The mode of a new file depends on the umask: 0666 without the bits of 022 is 0644. The umask
    // belongs to the whole process, so it is put back right after the copy.
    const mode_t mask = ::umask(022);
    CopyDosToUnix(Path("work"), Path("fresh"));
    ::umask(mask);
    EXPECT_EQ(ModeOf(Path("fresh")), 0644u);
    // Nothing but the files named here: no temporary file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 4);
}

// Makes a file of the kind at path; false when this system or user cannot (a device needs root).
bool MakeSpecialFile(const std::string& kind, const std::string& path) {
    if (kind == "a folder") return ::mkdir(path.c_str(), 0755) == 0;
    if (kind == "a named pipe (FIFO)") return ::mkfifo(path.c_str(), 0644) == 0;
    if (kind == "a character device") return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
    if (kind == "a socket") {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The path and its terminating zero must fit into sun_path. A temporary folder with a very
        // long path makes this return false, which the caller counts as a failure for a socket.
        if (path.size() >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // bind creates the socket file, and closing the descriptor afterwards does not remove it,
        // so the file stays for the test.
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return bound;
    }
    return false;
}

TEST_F(WorkingCopy, CopiesRefuseWhatIsNotARegularFileAndLeaveIt) {
    // These strings select the branch in MakeSpecialFile and are also the wording expected in the
    // refusal, so both places must change together.
    for (const std::string kind : {"a folder", "a named pipe (FIFO)", "a socket", "a character device"}) {
        SCOPED_TRACE(kind);
        const std::string special = Path("special");
        if (!MakeSpecialFile(kind, special)) {
            // Only a device made without root may be skipped; failing to make another kind is an
            // error of the test.
            EXPECT_TRUE(kind == "a character device" && ::geteuid() != 0) << "cannot make " << kind;
            continue;
        }
        std::filesystem::create_symlink("special", Path("link"));
        WriteBytes(Path("work"), "new\r\n");
        // lstat records the entry itself. Comparing mode and inode afterwards shows that it was
        // neither changed nor replaced by a new file under the same name.
        struct stat before {};
        ::lstat(special.c_str(), &before);
        const std::string refused = " is " + kind + ", not a regular file; it is left as it is";

        // In a child with an alarm: a copy in that waited for a pipe's writer would hang the tests.
        const std::string result = InChildProcess([&] {
            ::alarm(10);
            std::string problems = Expect("copy in", ErrorOf([&] { CopyUnixToDos(special, Path("copy")); }),
                                          special + refused);
            // The message names the path the caller passed, the link, and not the file behind it.
            problems += Expect("copy in through a link",
                               ErrorOf([&] { CopyUnixToDos(Path("link"), Path("copy")); }), Path("link") + refused);
            problems += Expect("copy made", std::filesystem::exists(Path("copy")) ? "yes" : "no", "no");
            problems += Expect("copy out", ErrorOf([&] { CopyDosToUnix(Path("work"), special); }), special + refused);
            problems += Expect("copy out through a link", ErrorOf([&] { CopyDosToUnix(Path("work"), Path("link")); }),
                               Path("link") + refused);
            return problems;
        });
        EXPECT_EQ(result, "");
        // The last look may lose a race against a change of the file; the replacement itself still refuses.
        EXPECT_EQ(ReplaceFile(special, false, [](ByteWriter& writer) { writer.Write("new\n"); return 0; }),
                  kind == "a folder" ? EISDIR : EPERM);

        struct stat after {};
        EXPECT_EQ(::lstat(special.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(std::filesystem::is_symlink(Path("link")));
        // Nothing but the files named here: no temporary file is left.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 3);
        // The next kind uses the same names. remove works on the link itself, so it does not
        // matter that its target is already gone.
        std::filesystem::remove_all(special);
        std::filesystem::remove(Path("link"));
    }
}

TEST_F(WorkingCopy, FailedCopyOutLeavesTheOldTargetIntact) {
    WriteBytes(Path("work"), "new\r\n");
    EXPECT_EQ(ErrorOf([&] { CopyDosToUnix(Path("work"), Path("work/x")); }), "Invalid filename");
    const std::string result = Unprivileged([&] {
        WriteBytes(Path("work2"), "new\r\n");
        std::filesystem::create_directory(Path("locked"));
        WriteBytes(Path("locked/smb.conf"), "old\n");
        ::chmod(Path("locked").c_str(), 0555);
        // Replacing a file by way of a temporary one needs write permission on the folder, which
        // is missing here although the file itself is writable.
        std::string problems = Expect("read-only folder",
                                      ErrorOf([&] { CopyDosToUnix(Path("work2"), Path("locked/smb.conf")); }),
                                      "File access denied");
        problems += Expect("old file", ReadBytes(Path("locked/smb.conf")), "old\n");
        ::chmod(Path("locked").c_str(), 0755);
        ::chmod(Path("locked/smb.conf").c_str(), 0444);
        // Now the folder is writable and the file is not. A rename asks only for permission on the
        // folder and would succeed, so the copy has to respect the target's own mode as well.
        problems += Expect("read-only file",
                           ErrorOf([&] { CopyDosToUnix(Path("work2"), Path("locked/smb.conf")); }),
                           "File access denied");
        problems += Expect("old file", ReadBytes(Path("locked/smb.conf")), "old\n");
        // One entry, smb.conf: neither failed attempt leaves a temporary file.
        const auto left = std::distance(std::filesystem::directory_iterator(Path("locked")), {});
        return problems + Expect("files in folder", std::to_string(left), "1");
    });
    EXPECT_EQ(result, "");
}

TEST_F(WorkingCopy, DiskFullInTheMiddleStopsBothCopiesAndLosesNothing) {
    const std::string big(1 << 20, 'x');
    WriteBytes(Path("big"), big + "\n");
    WriteBytes(Path("target"), "old\n");
    // The limit and the signal setting apply to a whole process, and a lowered hard limit cannot
    // be raised again without privilege, so they are confined to a child.
    const std::string result = InChildProcess([&] {
        // A file size limit makes writes fail part way, as a full disk does.
        std::signal(SIGXFSZ, SIG_IGN);
        // 64 KiB against a source of 1 MiB and one byte, so a copy starts well and fails later. By
        // default SIGXFSZ would end the process; ignored, it lets the write return an error.
        const struct rlimit limit = {64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The full folder is the working copy's, and the message names it.
        std::string problems;
        for (const auto copyIn : {CopyUnixToDos, CopyUnixToDosParsed}) {
            problems += Expect("copy in", ErrorOf([&] { copyIn(Path("big"), Path("work"), nullptr); }),
                               "Disk full: the working copy cannot be written in the folder " + folder_ +
                                   "/ (make room there); the file was not opened");
            problems += Expect("half copy kept", std::filesystem::exists(Path("work")) ? "yes" : "no", "no");
        }
        problems += Expect("copy out", ErrorOf([&] { CopyDosToUnix(Path("big"), Path("target")); }), "Disk full");
        problems += Expect("old target", ReadBytes(Path("target")), "old\n");
        ProfileFile profile(Path("big"));
        // The change is only held in memory at this point. UpdateFile then has to write the file
        // of over 1 MiB and runs into the limit.
        profile.WriteString("s", "k", "v");
        problems += Expect("flush", ErrorOf([&] { profile.UpdateFile(); }), "Unable to write to " + Path("big"));
        // Just big and target: no half copy and no temporary file from the copies or the flush.
        const auto files = std::distance(std::filesystem::directory_iterator(folder_), {});
        return problems + Expect("files", std::to_string(files), "2");
    });
    EXPECT_EQ(result, "");
    // Read after the child has ended: the failed flush has not cut the original short.
    EXPECT_EQ(ReadBytes(Path("big")).size(), big.size() + 1);
}

TEST_F(WorkingCopy, CopyOutWritesWhatTheEngineStillHolds) {
    const std::string work = Path("work");
    // The temporary object is gone after this line and "work" was never written by the test. The
    // change lives on in the profile cache, and copying out has to include it.
    ProfileFile(work).WriteString("global", "workgroup", "W");
    CopyDosToUnix(work, Path("out"));
    EXPECT_EQ(ReadBytes(Path("out")), "[global]\n   workgroup = W\n");
}

TEST_F(WorkingCopy, DeleteWorkFileRemovesFileAndCachedWrites) {
    const std::string work = FileWith("work", "[s]\r\nk = disk\r\n");
    ProfileFile(work).WriteString("s", "k", "unsaved");
    DeleteWorkFile(work);
    EXPECT_FALSE(std::filesystem::exists(work));
    // "none" is the default. "disk" would mean that the old content survived, "unsaved" that the
    // cached write did.
    EXPECT_EQ(ProfileFile(work).ReadString("s", "k", "none"), "none");
    DeleteWorkFile(work); // already gone: no error
    // An empty name, as before any file is open, is accepted without an error.
    DeleteWorkFile("");
}

TEST(IoErrors, TextsNameTheCause) {
    struct Case {
        int number;
        const char* text;
    };
    // Several errno values share one text, and EIO stands for numbers without a text of their own,
    // which are reported by number.
    const Case cases[] = {
        {ENOENT, "File not found"},     {ENAMETOOLONG, "Invalid filename"}, {ENOTDIR, "Invalid filename"},
        {EINVAL, "Invalid filename"},   {EMFILE, "Too many open files"},    {ENFILE, "Too many open files"},
        {EACCES, "File access denied"}, {EPERM, "File access denied"},      {EROFS, "File access denied"},
        {EEXIST, "File access denied"}, {EISDIR, "File access denied"},     {ENOSPC, "Disk full"},
        {EDQUOT, "Disk full"},          {EIO, "I/O error 5"},
    };
    for (const auto& c : cases) EXPECT_EQ(IoErrorText(c.number), c.text) << c.number;
}

class ServerPaths : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // Fields are separated by spaces, so a space within a mount point is written as octal \040
        // and must be decoded. The second row for "/" is a network file system, yet the tests
        // expect paths directly under it to count as local.
        testing::WriteBytes(Path("mounts"),
                            "/dev/vda1 / ext4 rw 0 0\n"
                            "//srv/conf /mnt/srv\\040conf cifs rw 0 0\n"
                            "tmpfs /mnt/srv\\040conf/tmp tmpfs rw 0 0\n"
                            "nas:/export /net/nas nfs4 rw 0 0\n"
                            "me@host:/ /home/me/sshfs fuse.sshfs rw 0 0\n"
                            "server:/ / nfs rw 0 0\n"
                            "//srv/old /srv/covered cifs rw 0 0\n"
                            "tmpfs /srv/covered tmpfs rw 0 0\n"
                            "tmpfs /srv/shared/ tmpfs rw 0 0\n"
                            "//srv/new /srv/shared cifs rw 0 0\n");
        SetMountTable(Path("mounts"));
    }
    void TearDown() override {
        // The mount table setting outlives the fixture, so the system's own table is put back
        // before the base class clears up.
        SetMountTable("/proc/self/mounts");
        TempFolderTest::TearDown();
    }
};

// A path inside the configuration is meant as the server sees it. ServerFilePath puts the source's
// drive, share or network mount point in front: /net/nas/smb.conf with /etc/printcap gives
// /net/nas/etc/printcap. For a drive or share slashes become backslashes, and for a local source
// the value stays as it is.
TEST_F(ServerPaths, WindowsDriveOrShareOfTheSource) {
    struct Case {
        const char* source;
        const char* value;
        const char* local;
    };
    // An empty value yields the bare prefix without a trailing separator, and an empty string if
    // the source is local.
    const Case cases[] = {
        {"X:\\etc\\smb.conf", "/var/log/log.smb", "X:\\var\\log\\log.smb"},
        {"X:\\etc\\smb.conf", "", "X:"},
        {"\\\\server\\share\\etc\\smb.conf", "/var/log/log.smb", "\\\\server\\share\\var\\log\\log.smb"},
        {"/mnt/srv conf/etc/samba/smb.conf", "/var/log/samba/log.smbd", "/mnt/srv conf/var/log/samba/log.smbd"},
        {"/mnt/srv conf/etc/samba/smb.conf", "", "/mnt/srv conf"},
        {"/mnt/srv conf/etc/samba/smb.conf", "relative/file", "/mnt/srv conf/relative/file"},
        {"/net/nas/smb.conf", "/etc/printcap", "/net/nas/etc/printcap"},
        {"/home/me/sshfs/etc/smb.conf", "/etc/printcap", "/home/me/sshfs/etc/printcap"},
        {"/mnt/srv conf/tmp/smb.conf", "/etc/printcap", "/etc/printcap"}, // local mount inside the share
        {"/mnt/srv confx/smb.conf", "/etc/printcap", "/etc/printcap"},    // not below the mount point
        {"/etc/samba/smb.conf", "/var/log/samba/log.smbd", "/var/log/samba/log.smbd"},
        {"/etc/samba/smb.conf", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerFilePath(c.source, c.value), c.local) << c.source << " + " << c.value;
    }
}

// The opposite direction: PathOnServer strips the drive, share or mount point and turns
// backslashes into slashes.
TEST_F(ServerPaths, PickedPathAsTheServerSeesIt) {
    EXPECT_EQ(PathOnServer("X:\\etc\\printcap"), "/etc/printcap");
    EXPECT_EQ(PathOnServer("\\\\server\\share\\var\\log\\log.smb"), "/var/log/log.smb");
    EXPECT_EQ(PathOnServer("/mnt/srv conf/etc/printcap"), "/etc/printcap");
    // The mount point itself is the server's root, so the result is "/" and not an empty string.
    EXPECT_EQ(PathOnServer("/mnt/srv conf"), "/");
    EXPECT_EQ(PathOnServer("/etc/printcap"), "/etc/printcap");
    EXPECT_EQ(NetworkMountOf("/net/nas/a/b"), "/net/nas");
    // An empty string means that no network mount applies, although the table lists an nfs mount
    // on "/".
    EXPECT_EQ(NetworkMountOf("/usr/bin"), "");
}

// A mount point listed twice: the later mount hides the earlier one, as the kernel stacks them.
TEST_F(ServerPaths, TheLastMountOnAPointCounts) {
    // The later tmpfs row covers the cifs share, so this path is local.
    EXPECT_EQ(NetworkMountOf("/srv/covered/smb.conf"), "");
    // The opposite order: the share comes last. The earlier row spells the same point with a
    // trailing slash.
    EXPECT_EQ(NetworkMountOf("/srv/shared/etc/smb.conf"), "/srv/shared");
    EXPECT_EQ(PathOnServer("/srv/shared/etc/printcap"), "/etc/printcap");
}

TEST_F(ServerPaths, UnreadableMountTableMeansLocal) {
    SetMountTable(Path("no-such-table"));
    // With the fixture's own table the result would start with "/mnt/srv conf". Without a readable
    // one the value comes back unchanged and no error is raised.
    EXPECT_EQ(ServerFilePath("/mnt/srv conf/etc/smb.conf", "/var/log/x"), "/var/log/x");
}

} // namespace
} // namespace vellicor
