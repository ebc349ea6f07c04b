// The naming rules of the service commands, which the window and vellicor-conf share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServiceNames.h"
#include "TextHelpers.h"

namespace vellicor {
namespace {

// The number is one above the highest in use, not the first gap: 7 and 2 give 8. The bare name
// counts as 0, as does a tail that is no number, so both lead to NewService1. A tail of -4, or of
// 2147483647, where adding one would overflow a 32-bit int, gives the bare name.
TEST(ServiceNamesTest, ANewServiceTakesTheNextNumber) {
    struct Case {
        std::vector<std::string> captions;
        const char* next;
    };
    const Case cases[] = {
        {{}, "NewService"},
        {{"data"}, "NewService"},
        {{"NewService"}, "NewService1"},
        {{"NewService", "NewService1"}, "NewService2"},
        {{"newservice3"}, "NewService4"},
        {{"NewService7", "NewService2"}, "NewService8"},
        {{"NewServiceX"}, "NewService1"},
        {{"xNewService5"}, "NewService"},
        {{"NEWSERVICE-4"}, "NewService"},
        {{"NewService2147483647"}, "NewService"},
    };
    for (const Case& c : cases) EXPECT_EQ(NextNewServiceName(c.captions), c.next);
}

TEST(ServiceNamesTest, ACopyTakesTheFirstFreeNumber) {
    const std::vector<std::string> sections = {"data", "Copy of data", "copy 2 OF DATA"};
    // Compares without regard to case, so "copy 2 OF DATA" occupies number 2 and the copy gets 3.
    auto taken = [&](const std::string& name) {
        for (const std::string& section : sections)
            if (SameText(section, name)) return true;
        return false;
    };
    EXPECT_EQ(FreeCopyName("Copy of tail", taken), "Copy of tail");
    EXPECT_EQ(FreeCopyName("Copy of data", taken), "Copy 3 of data");
}

TEST(ServiceNamesTest, NamesTheFileCannotHoldAndReservedNames) {
    for (const char* name : {"", "  ", "a]b", "two\nlines", "ctrl\x1az"}) EXPECT_FALSE(IsUsableServiceName(name)) << name;
    // The length of 5 keeps the zero byte and the x; without it the name would be a plain "nul".
    EXPECT_FALSE(IsUsableServiceName(std::string("nul\0x", 5)));
    for (const char* name : {"data", " x ", "caf\xc3\xa9"}) EXPECT_TRUE(IsUsableServiceName(name)) << name;
    // Case and blanks inside the name make no difference, so "glo bal" is reserved too.
    for (const char* name : {"global", "GLOBALS", "glo bal", "Homes", "PRINTERS"}) EXPECT_TRUE(IsReservedName(name)) << name;
    for (const char* name : {"home", "printer", "data"}) EXPECT_FALSE(IsReservedName(name)) << name;
}

} // namespace
} // namespace vellicor
