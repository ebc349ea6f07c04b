// SPDX-License-Identifier: GPL-3.0-or-later
// Remote file names as ssh and scp take them, the ssh command's words, and the remote command line.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Error.h"
#include "ProgramRunner.h"
#include "Sha256.h"
#include "SshTarget.h"
#include "../support/TempFolders.h"

namespace vellicor {
namespace {

// Checks the text handling around ssh: remote names are parsed into user, host, port and path, a
// configured command is split into words, and words are quoted into one line for a remote shell.
// It also covers the SHA-256 helpers and running a program with a file as its input. Parsing and
// splitting go through tables of cases, while the quoting and input tests run sh and cat and
// compare the bytes that come back.
struct NameCase {
    const char* file;
    // False means that ParseSshTarget must return no value; the fields below are then not
    // compared.
    bool remote;
    const char *user, *host, *port, *path;
};

// Brackets around an IPv6 address are not part of the host, and the last "@" ends the user, so
// "a@b@server:/x" gives the user "a@b".
const NameCase NameCases[] = {
    {"ssh://server/etc/samba/smb.conf", true, "", "server", "", "/etc/samba/smb.conf"},
    {"ssh://admin@server:2222/etc/samba/smb.conf", true, "admin", "server", "2222", "/etc/samba/smb.conf"},
    {"ssh://[::1]:22/etc/smb.conf", true, "", "::1", "22", "/etc/smb.conf"},
    {"ssh://[fe80::1]/etc/smb.conf", true, "", "fe80::1", "", "/etc/smb.conf"},
    {"ssh://server/~/smb.conf", true, "", "server", "", "smb.conf"},
    {"ssh://server/srv/a b/it's.conf", true, "", "server", "", "/srv/a b/it's.conf"},
    {"server:/etc/samba/smb.conf", true, "", "server", "", "/etc/samba/smb.conf"},
    {"admin@server:smb.conf", true, "admin", "server", "", "smb.conf"},
    {"a@b@server:/x", true, "a@b", "server", "", "/x"},
    {"[::1]:/etc/smb.conf", true, "", "::1", "", "/etc/smb.conf"},
    // scp's rule: a "/" before the first ":", or a ":" first, keeps a name local.
    {"/srv/a:b/smb.conf", false, "", "", "", ""},
    {"./smb.conf:old", false, "", "", "", ""},
    {"folder/a:b", false, "", "", "", ""},
    {":smb.conf", false, "", "", "", ""},
    {"smb.conf", false, "", "", "", ""},
    {"/etc/samba/smb.conf", false, "", "", "", ""},
    {"[::1/x:y", false, "", "", "", ""},
};

TEST(SshTargetTest, NamesAreReadAsSshAndScpReadThem) {
    for (const NameCase& c : NameCases) {
        SCOPED_TRACE(c.file);
        const std::optional<SshTarget> target = ParseSshTarget(c.file);
        ASSERT_EQ(target.has_value(), c.remote);
        if (!target) continue;
        EXPECT_EQ(target->User, c.user);
        EXPECT_EQ(target->Host, c.host);
        EXPECT_EQ(target->Port, c.port);
        EXPECT_EQ(target->Path, c.path);
        // The name given back reads as the same file.
        const std::optional<SshTarget> again = ParseSshTarget(SshTargetName(*target));
        // The fields are compared and not the text, since SshTargetName may write a name in
        // another form than the one it was read from.
        ASSERT_TRUE(again);
        EXPECT_EQ(again->User, target->User);
        EXPECT_EQ(again->Host, target->Host);
        EXPECT_EQ(again->Port, target->Port);
        EXPECT_EQ(again->Path, target->Path);
    }
}

TEST(SshTargetTest, ANameSshWouldMisreadIsRefused) {
    // Each of these throws instead of returning no value, which would pass the name off as a local
    // file. A user or host that begins with "-" would be taken by ssh as an option; a port must be
    // a number from 1 to 65535.
    for (const char* file : {"ssh://-oProxyCommand=x/etc/smb.conf", "-oProxyCommand=x:/etc/smb.conf",
                             "ssh://-l@server/x", "ssh://server", "ssh://server/", "server:", "ssh:///etc/smb.conf",
                             "ssh://server:port/x", "ssh://server:0/x", "ssh://server:65536/x", "ssh://@server/x",
                             "ser\tver:/x", "ssh://a b/x"}) {
        SCOPED_TRACE(file);
        EXPECT_THROW(ParseSshTarget(file), Error);
    }
    // A local file that only reads as scp's form is told how to name it.
    try {
        // There is no "/" before the ":", so "my file" is read as a host and refused for its
        // blank. The advised "./my file:old" has a "/" first and stays local.
        ParseSshTarget("my file:old");
        ADD_FAILURE() << "a host with a blank was taken";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("\"./my file:old\""), std::string::npos) << error.what();
    }
}

struct WordsCase {
    const char* command;
    std::vector<std::string> words;
};

// Quotes join with the text beside them, so a''b is one word, while "" alone is an empty word. A
// backslash is kept inside single quotes but escapes a double quote inside double quotes.
TEST(SshCommandWordsTest, TheCommandIsSplitAsGitSplitsIt) {
    const WordsCase cases[] = {
        {"ssh", {"ssh"}},
        {"  ssh   -F  /tmp/config ", {"ssh", "-F", "/tmp/config"}},
        {"ssh -F '/tmp/my config'", {"ssh", "-F", "/tmp/my config"}},
        {"ssh -o \"ProxyJump=a b\"", {"ssh", "-o", "ProxyJump=a b"}},
        {"ssh -F /tmp/my\\ config", {"ssh", "-F", "/tmp/my config"}},
        {"ssh 'a\\b'", {"ssh", "a\\b"}},
        {"ssh \"a\\\"b\"", {"ssh", "a\"b"}},
        {"ssh a''b \"\"", {"ssh", "ab", ""}},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(SplitCommandWords(c.command), c.words);
    }
    // An open quote or a backslash with nothing after it has no clear end, so it throws.
    EXPECT_THROW(SplitCommandWords("ssh 'open"), Error);
    EXPECT_THROW(SplitCommandWords("ssh trailing\\"), Error);
}

// The remote shell (a POSIX sh here) splits the line into exactly the words it was made of.
TEST(RemoteCommandLineTest, EveryWordArrivesIntactThroughAShell) {
    // Left unquoted, these words would be changed by a shell: the empty one would vanish, "*"
    // could expand, and $(...) and backticks would run.
    const std::vector<std::string> words = {"/srv/a b/it's smb.conf", "--expect", "", "$(touch /tmp/x)", "`id`",
                                            "a\"b", "back\\slash", "new\nline", "*", "~", "-n", "; rm -rf /", "'"};
    // printf repeats its format for each argument and ends each with a NUL byte. An argument
    // cannot contain one, so word limits stay clear even where a word holds a newline.
    const RunResult result =
        RunProgram({"/bin/sh", "-c", "printf '%s\\0' " + RemoteCommandLine(words)}, std::chrono::seconds(10));
    ASSERT_TRUE(result.Succeeded()) << result.err;
    std::vector<std::string> arrived;
    // Takes the text up to each NUL and goes on behind it. Two NULs in a row give the empty word.
    for (std::size_t start = 0, end; (end = result.out.find('\0', start)) != std::string::npos; start = end + 1)
        arrived.push_back(result.out.substr(start, end - start));
    EXPECT_EQ(arrived, words);
}

TEST(Sha256Test, TheHashIsSha256sumsAndOnlyAHashPassesForOne) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(IsSha256Hex(Sha256Hex("x")));
    EXPECT_TRUE(IsSha256Hex("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    // Here the length is wrong, 63 digits; the next line has 64 characters again, but "g" is no
    // hex digit.
    EXPECT_FALSE(IsSha256Hex(Sha256Hex("x").substr(1)));
    EXPECT_FALSE(IsSha256Hex(Sha256Hex("x").substr(1) + "g"));
}

TEST(RunProgramReadingTest, TheProgramReadsTheGivenFile) {
    const testfiles::TempFolder folder("vellicor-reading");
    const std::string input = (folder.Path() / "input").string();
    // The length is given because the literal would otherwise end at its NUL: 5 + 1 + 8 + 1 = 15
    // bytes. The unnamed stream closes at the end of the statement, so cat finds the bytes
    // written.
    std::ofstream(input, std::ios::binary) << std::string("bytes\0and more\n", 15);
    const RunResult result = RunProgramReading({"cat"}, input, std::chrono::seconds(10));
    ASSERT_TRUE(result.Succeeded()) << result.err;
    EXPECT_EQ(result.out, std::string("bytes\0and more\n", 15));
    // An input that cannot be opened counts as a program not started, not as one that failed.
    EXPECT_FALSE(RunProgramReading({"cat"}, input + "-missing", std::chrono::seconds(10)).started);
}

} // namespace
} // namespace vellicor
