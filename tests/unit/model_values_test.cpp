// Reading values from their texts and forming the texts written back.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Model.h"
#include "ValueText.h"

namespace vellicor {
namespace {

TEST(IntegerReadingTest, AcceptsDecimalAndDollarHexOnly) {
    struct Case {
        const char* text;
        bool isNumber;
        int32_t value;
    };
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
        int32_t value = 12345;
        EXPECT_EQ(TryReadInteger(c.text, value), c.isNumber);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(ReadInteger(c.text), c.value);
    }
}

TEST(TextToBoolTest, OnlyYesTrueAndOneInAnyCaseAreTrue) {
    for (const char* text : {"yes", "YES", "Yes", "TRUE", "true", "tRuE", "1"})
        EXPECT_TRUE(TextToBool(text)) << text;
    for (const char* text : {"no", "false", "0", "on", "y", "2", "", " yes", "yes ", "01"})
        EXPECT_FALSE(TextToBool(text)) << text;
    EXPECT_EQ(BoolToText(true), "yes");
    EXPECT_EQ(BoolToText(false), "no");
}

TEST(TextFormsTest, OctalIsFourCharacters) {
    EXPECT_EQ(OctalText(755), "0755");
    EXPECT_EQ(OctalText(22), "0022");
    EXPECT_EQ(OctalText(7), "0007");
    EXPECT_EQ(OctalText(0), "0000");
    EXPECT_EQ(OctalText(1777), "1777");
    EXPECT_EQ(OctalText(12345), "1234");
    EXPECT_EQ(DecimalText(-42), "-42");
    EXPECT_EQ(DecimalText(7), "7");
}

TEST(GlobalSectionNameTest, AnyCaseButNoBlanks) {
    for (const char* name : {"GLOBAL", "global", "GlObAl"}) EXPECT_TRUE(IsGlobalSection(name)) << name;
    for (const char* name : {" global", "global ", "globals", "glob", "", "gl\xc3\xb6" "bal"})
        EXPECT_FALSE(IsGlobalSection(name)) << name;
}

} // namespace
} // namespace vellicor
