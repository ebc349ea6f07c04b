// Reading values from their texts and forming the texts written back.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "Model.h"
#include "SambaReading.h"
#include "ValueText.h"

namespace vellicor {
namespace {

// Holds the readers and printers of values to tables of texts and results, each test with a table
// of its own and no shared state. TryReadInteger and ReadInteger take a whole text or refuse it,
// while the Samba readers follow Samba's looser rules, which differ from type to type: some stop
// at the first odd character, some wrap, some give no value. The later tests go the other way,
// from a value to its text.
TEST(IntegerReadingTest, AcceptsDecimalAndDollarHexOnly) {
    struct Case {
        const char* text;
        bool isNumber;
        int32_t value;
    };
    // Dollar hex fills 32 bits and is then taken as signed, so $FFFFFFFF is -1. Leading zeros do
    // not count towards its length: $000000001 is 1, but $100000000 needs a 33rd bit and is
    // refused. Blanks are allowed before a number, not after it.
    const Case cases[] = {
        {"033", true, 33},           {"$21", true, 33},
        {"-$21", false, 0},          {"1e3", false, 0},
        {"2147483648", false, 0},    {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN}, {"-2147483649", false, 0},
        {"+5", true, 5},             {"-0", true, 0},
        {"   12", true, 12},         {"12 ", false, 0},
        {"$FFFFFFFF", true, -1},     {"$ff", true, 255},
        {"$000000001", true, 1},     {"$100000000", false, 0},
        {"$", false, 0},             {"-", false, 0},
        {"", false, 0},              {"0x10", false, 0},
        {"user", false, 0},          {"99999999999999999999", false, 0},
        {"0755", true, 755},         {"$+1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects 12345, so a refused text passes only if the call sets the value to 0 and
        // does not leave it alone.
        int32_t value = 12345;
        EXPECT_EQ(TryReadInteger(c.text, value), c.isNumber);
        EXPECT_EQ(value, c.value);
        // Without the flag a refused text gives 0, the same as the text "0".
        EXPECT_EQ(ReadInteger(c.text), c.value);
    }
}

// The expected values are what testparm (Samba 4.17) reports for each text.
TEST(SambaReadingTest, FlagsAreTheEightWordsInAnyCaseAndSpacing) {
    for (const char* text : {"yes", "YES", "Yes", "TRUE", "true", "on", "ON", "1", "o n", " yes", "tr ue"})
        EXPECT_EQ(SambaBool(text), true) << text;
    for (const char* text : {"no", "False", "off", "OFF", "0"}) EXPECT_EQ(SambaBool(text), false) << text;
    // The texts are compared as words, not as numbers, so "01" is no flag although "1" is.
    for (const char* text : {"y", "2", "", "auto", "01", "yess"}) EXPECT_FALSE(SambaBool(text).has_value()) << text;
    EXPECT_TRUE(TextToBool("on"));
    // TextToBool has no third answer: a text that is no flag reads as false, where SambaBool gives
    // no value.
    EXPECT_FALSE(TextToBool("bogus"));
    EXPECT_EQ(BoolToText(true), "yes");
    EXPECT_EQ(BoolToText(false), "no");
}

TEST(SambaReadingTest, NumbersReadAsStrtolWithBaseZeroWrappedTo32Bits) {
    // The prefix picks the base: 0755 is octal, 7*64 + 5*8 + 5 = 493. Too large a number keeps its
    // low 32 bits: 99999999999 less 23 times 4294967296 is 1215752191. An empty text gives -1, but
    // one without digits gives 0.
    const std::pair<const char*, int32_t> cases[] = {
        {"12abc", 12}, {"1e3", 1},   {"0x40", 64},          {"017", 15},         {"$21", 0},
        {"-5", -5},    {" 42", 42},  {"4294967297", 1},     {"99999999999", 1215752191},
        {"+7", 7},     {"-0x10", -16}, {"abc", 0},          {"", -1},            {"0755", 493},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(SambaInteger(text), value) << text;
}

TEST(SambaReadingTest, MasksReadAsOctalUpToTheFirstOtherCharacter) {
    // Reading ends at the first character that is no octal digit: 4294967297 stops at the 9,
    // leaving 042, and 0x40 stops at the x, leaving 0. Without a single octal digit, as in "8",
    // there is no value.
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"0755", 0755}, {"12abc", 012}, {"1e3", 1},  {"0x40", 0},   {"017", 017}, {"-5", -5},
        {"4294967297", 042}, {"$21", std::nullopt}, {"8", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(SambaOctal(text), value) << text;
    // The result is a decimal number that shows the octal digits: 0755 is 493 and comes back as
    // 755, the form OctalText takes.
    EXPECT_EQ(OctalDigitsOf(0755), 755);
    EXPECT_EQ(OctalDigitsOf(0), 0);
}

TEST(SambaReadingTest, SizesTakeDecimalDigitsAndAUnitAfterAnyBlanks) {
    // A leading zero does not mean octal here, so "017" is 17. The unit multiplies by powers of
    // 1024: "3 \tm" is 3 * 1048576 = 3145728. A result beyond 32 bits gives no value instead of
    // wrapping.
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"1000", 1000}, {"1k", 1024}, {"1K", 1024}, {"2M", 2097152}, {"017", 17}, {"+5", 5},
        {"0x10", std::nullopt}, {"12abc", std::nullopt}, {"", std::nullopt}, {"-5", std::nullopt},
        {"1kb", std::nullopt}, {"1T", std::nullopt}, {"4294967296", std::nullopt},
        // The unit may stand after blanks; T and P are units too, though only 0 of them fits 32 bits.
        {"5 k", 5120}, {"3 \tm", 3145728}, {"0 T", 0}, {"0p", 0}, {"1 x", std::nullopt}, {"1 k b", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(SambaBytes(text), value) << text;
}

// As testparm 4.17 prints "kdc supported enctypes" for each text.
TEST(SambaReadingTest, EncryptionTypesAreDecimalOrHexNumbersAndNamesAddedTogether) {
    // "017" is 17 here, where SambaInteger reads 15. Elements add up, so "1,4" is 5. An empty text
    // is 0 and not a missing value, and 4294967296 wraps to 0.
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        {"017", 17}, {"0x40", 64}, {"12", 12}, {"0", 0}, {"00", 0}, {"+5", 5}, {"", 0}, {"1 2", 3}, {"1,4", 5},
        {"rc4-hmac aes128-cts", 12}, {"AES256-CTS, 1", 17}, {"4294967295", 4294967295u}, {"4294967296", 0},
        {"12abc", std::nullopt}, {"-3", std::nullopt}, {"0X10", std::nullopt}, {"0x", std::nullopt},
        {"0xg", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(SambaEnctypes(text), value) << text;
}

TEST(SambaReadingTest, EnumerationWordsMatchWithoutCaseOrBlanks) {
    const std::vector<std::string> words{"lower", "upper"};
    // The result is a position in the list passed in, counted from 0, so "upper" is 1.
    EXPECT_EQ(SambaEnumIndex("UPPER", words), 1u);
    EXPECT_EQ(SambaEnumIndex("Up per", words), 1u);
    EXPECT_FALSE(SambaEnumIndex("middle", words).has_value());
}

TEST(TextFormsTest, OctalIsFourCharacters) {
    EXPECT_EQ(OctalText(755), "0755");
    EXPECT_EQ(OctalText(22), "0022");
    EXPECT_EQ(OctalText(7), "0007");
    EXPECT_EQ(OctalText(0), "0000");
    EXPECT_EQ(OctalText(1777), "1777");
    // Only the first four digits are kept of a longer number; shorter ones are filled with zeros
    // on the left.
    EXPECT_EQ(OctalText(12345), "1234");
    EXPECT_EQ(DecimalText(-42), "-42");
    EXPECT_EQ(DecimalText(7), "7");
}

// Samba compares the name with "global" and "globals" without regard to case or blanks.
// The texts testparm prints for each type; the integration tests hold the same against testparm itself.
TEST(TextFormsTest, ValuesPrintAsTestparmPrintsThem) {
    struct Case {
        SambaType type;
        const char* meaning;
        const char* printed;
    };
    // An octal value's meaning is held in decimal: 420 is 6*64 + 4*8 + 4 and prints as 0644. A
    // negative one prints as its unsigned 32 bits, except -1, which stays as it is. In a command
    // list the quotes inside a"b c"d join its parts into one element, which is quoted anew because
    // it contains a blank.
    const Case cases[] = {
        {SambaType::Bool, "yes", "Yes"},
        {SambaType::BoolRev, "no", "No"},
        {SambaType::Enum, "user", "USER"},
        {SambaType::Enum, "no", "No"},
        {SambaType::Octal, "1023", "01777"},
        {SambaType::Octal, "0", "0000"},
        {SambaType::Octal, "420", "0644"},
        {SambaType::Octal, "-5", "037777777773"},
        {SambaType::Octal, "-1", "-1"},
        {SambaType::List, "s3fs,rpc;; nbt \"a b\"", "s3fs, rpc, nbt, \"a b\""},
        {SambaType::CmdList, "eth0, lo\teth1", "eth0 lo eth1"},
        {SambaType::CmdList, "a\"b c\"d", "\"ab cd\""},
        {SambaType::CmdList, " , ", ""},
        {SambaType::UString, "my-group", "MY-GROUP"},
        {SambaType::UString, "caf\xc3\xa9", "CAF\xc3\x89"},
        {SambaType::String, "My Group", "My Group"},
        {SambaType::Bytes, "5120", "5120"},
    };
    for (const Case& c : cases) {
        SambaParameter parameter;
        parameter.Type = c.type;
        // An enumeration prints the spelling of this list, so the meaning "user" comes out as
        // "USER".
        parameter.EnumWords = {"AUTO", "USER", "No", "Yes"};
        EXPECT_EQ(PrintedText(parameter, c.meaning), c.printed) << c.meaning;
    }
    // An enumeration whose "no" is spelt "off" prints that word.
    SambaParameter level;
    level.Type = SambaType::Enum;
    level.EnumWords = {"off", "count", "on"};
    EXPECT_EQ(PrintedText(level, "no"), "off");
    EXPECT_EQ(PrintedText(level, "yes"), "on");
    SambaParameter realm;
    // The test sets only the name, so the capitals are owed to the parameter being realm and not
    // to a type chosen here.
    realm.Name = "realm";
    EXPECT_EQ(PrintedText(realm, "example.com"), "EXAMPLE.COM");
}

TEST(GlobalSectionNameTest, GlobalOrGlobalsInAnyCaseAndSpacing) {
    for (const char* name : {"GLOBAL", "global", "GlObAl", " global", "global ", "globals", "glo bal", "GLOBALS"})
        EXPECT_TRUE(IsGlobalSection(name)) << name;
    // The literal is split after \xb6 because a hex escape takes in every hex digit that follows,
    // and the b and a of "bal" are such digits. The whole name has to match, so one character too
    // many is enough to refuse it.
    for (const char* name : {"glob", "", "gl\xc3\xb6" "bal", "global1", "globalss"})
        EXPECT_FALSE(IsGlobalSection(name)) << name;
}

} // namespace
} // namespace vellicor
