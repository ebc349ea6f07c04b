/*
 * Checks the string helpers at their edges: a character that is absent, empty text, positions out
 * of range, a length limit and bytes beyond ASCII. The tests share no state and can run in any
 * order. Where a test walks a table, its checks are non-fatal, so a failing row does not hide the
 * later ones.
 */
#include <gtest/gtest.h>

#include "TextHelpers.h"

namespace vellicor {
namespace {

TEST(TextHelpers, LastCharPosIsOneBasedAndZeroWhenAbsent) {
    // Slashes stand at positions 1 and 5, and the last one counts. Counting from one leaves 0 free
    // to mean "not found".
    EXPECT_EQ(LastCharPos('/', "/etc/printcap"), 5);
    EXPECT_EQ(LastCharPos('/', "printcap"), 0);
    EXPECT_EQ(LastCharPos('/', ""), 0);
    EXPECT_EQ(LastCharPos('/', "/"), 1);
}

TEST(TextHelpers, UnixFileNameTakesWhatFollowsTheLastSlash) {
    EXPECT_EQ(UnixFileName("/etc/printcap"), "printcap");
    EXPECT_EQ(UnixFileName("printcap"), "printcap");
    EXPECT_EQ(UnixFileName(""), "");
    EXPECT_EQ(UnixFileName("/var/log/"), "");
}

TEST(TextHelpers, PathWithoutDriveTakesOffDriveOrShare) {
    struct Case {
        const char* path;
        const char* withoutDrive;
        const char* drive;
    };
    // In each row drive and remainder joined give the path again. A share's drive includes server
    // and share name; with no share name after the server, the closing backslash stays in the
    // remainder.
    const Case cases[] = {
        {"X:\\etc\\smb.conf", "\\etc\\smb.conf", "X:"},
        {"X:", "", "X:"},
        {"\\\\server\\share\\etc\\smb.conf", "\\etc\\smb.conf", "\\\\server\\share"},
        {"\\\\server\\share", "", "\\\\server\\share"},
        {"\\\\server\\", "\\", "\\\\server"},
        {"\\\\", "", "\\\\"},
        {"/etc/samba/smb.conf", "/etc/samba/smb.conf", ""},
        {"smb.conf", "smb.conf", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathWithoutDrive(c.path), c.withoutDrive) << c.path;
        EXPECT_EQ(WindowsDrive(c.path), c.drive) << c.path;
    }
}

TEST(TextHelpers, PathWithoutDriveReturnsAtMost32767Characters) {
    // The drive comes off before the cut: cutting first would leave only 32765 letters.
    const std::string longPath = "X:" + std::string(40000, 'a');
    EXPECT_EQ(PathWithoutDrive(longPath), std::string(32767, 'a'));
}

TEST(TextHelpers, SlashesTurnBothWays) {
    EXPECT_EQ(SlashToBackslash("/var/log/log.smb"), "\\var\\log\\log.smb");
    EXPECT_EQ(BackslashToSlash("\\var\\log\\log.smb"), "/var/log/log.smb");
    EXPECT_EQ(SlashToBackslash(""), "");
}

TEST(TextHelpers, SplitAtFirstOccurrence) {
    struct Case {
        const char* text;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {"192.168.1.1/255.255.255.0", "192.168.1.1", "255.255.255.0"},
        {"/255.255.255.0", "", "255.255.255.0"},
        {"192.168.1.1/", "192.168.1.1", ""},
        {"a/b/c", "a", "b/c"},
    };
    for (const auto& c : cases) {
        // Both start non-empty, so a row with an empty half proves that the half is overwritten.
        std::string left = "old", right = "old";
        EXPECT_TRUE(SplitAt(c.text, '/', left, right)) << c.text;
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
    // Without the separator both outputs keep their earlier values.
    std::string left = "kept left", right = "kept right";
    EXPECT_FALSE(SplitAt("192.168.1.1", '/', left, right));
    EXPECT_EQ(left, "kept left");
    EXPECT_EQ(right, "kept right");
}

TEST(TextHelpers, MaskedAddressBecomesInterfaceValue) {
    const std::string address = RemoveChar("128.0  .0  .1  ", ' ');
    EXPECT_EQ(address, "128.0.0.1");
    EXPECT_EQ(JoinWith(address, "255.255.255.0", '/'), "128.0.0.1/255.255.255.0");
}

TEST(TextHelpers, RemoveCharTakesOutEveryOccurrence) {
    EXPECT_EQ(RemoveChar("", ' '), "");
    EXPECT_EQ(RemoveChar("    ", ' '), "");
    EXPECT_EQ(RemoveChar("a  b ", ' '), "ab");
}

TEST(TextHelpers, ReplaceAllReplacesEveryOccurrenceOnce) {
    // Inserted text is not searched again, though it contains the search text itself.
    EXPECT_EQ(ReplaceAll("&Samba & Co&&", "&", "&&"), "&&Samba && Co&&&&");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("", "&", "&&"), "");
    // Matches are taken from the left without overlap: the first two letters become "b", the third
    // stays.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
}

TEST(TextHelpers, InsertAtClampsPosition) {
    // Positions count from one, so 6 is the "o" of "of", and the text goes in before it.
    EXPECT_EQ(InsertAt("2 ", "Copy of homes", 6), "Copy 2 of homes");
    EXPECT_EQ(InsertAt("x", "abc", 0), "xabc");
    EXPECT_EQ(InsertAt("x", "abc", -5), "xabc");
    EXPECT_EQ(InsertAt("x", "abc", 4), "abcx");
    EXPECT_EQ(InsertAt("x", "abc", 99), "abcx");
    EXPECT_EQ(InsertAt("", "abc", 2), "abc");
}

TEST(TextHelpers, CaseFoldingIsAsciiOnly) {
    EXPECT_EQ(UpperAscii("Homes-\xe4x"), "HOMES-\xe4X");
    EXPECT_TRUE(SameText("Global", "gLOBAL"));
    EXPECT_FALSE(SameText("global", "globals"));
    // These bytes are one letter's two cases in Latin-1, yet they compare as different.
    EXPECT_FALSE(SameText("\xe4", "\xc4"));
}

} // namespace
} // namespace vellicor
