// Key names compared as Samba compares them, case and blanks aside, without making their normal form:
// SameKey and KeyHash must agree with NormalKey, or a lookup by one spelling misses the key under another.
#include <gtest/gtest.h>

#include <string>

#include "ProfileDocument.h"

namespace vellicor {
namespace {

struct KeyPair {
    std::string a, b;
    bool same;
};

const KeyPair KeyPairs[] = {
    {"read only", "read only", true},
    {"read only", "readonly", true},
    {"READ ONLY", "read only", true},
    {"Read\tOnly", " read  only ", true},
    {"read only\r", "readonly", true},   // a CR is a blank, as at a DOS line end
    {"read\vonly\f", "readonly", true},
    {"", "", true},
    {"", " \t", true},
    {"a", "", false},
    {"", "a", false},
    {"readonly", "readonl", false},      // one a prefix of the other
    {"read onlyx", "read only", false},
    {"ab", "ba", false},
    {"read\nonly", "readonly", false},   // a line break is no blank
    {"read_only", "read only", false},
    {"\xc3\x84", "\xc3\xa4", false},     // only ASCII letters fold: "Ä" is not "ä"
    {"acl_xattr:Ignore System ACLs", "acl_xattr:ignoresystemacls", true},
};

TEST(KeyNamesTest, SameKeyAndKeyHashAgreeWithTheNormalForm) {
    for (const KeyPair& c : KeyPairs) {
        SCOPED_TRACE("\"" + c.a + "\" against \"" + c.b + "\"");
        // The table itself is checked against the normal form, the one rule the others follow.
        ASSERT_EQ(NormalKey(c.a) == NormalKey(c.b), c.same);
        EXPECT_EQ(SameKey(c.a, c.b), c.same);
        EXPECT_EQ(SameKey(c.b, c.a), c.same);
        EXPECT_TRUE(SameKey(c.a, NormalKey(c.a)));
        if (c.same) {
            EXPECT_EQ(KeyHash(c.a), KeyHash(c.b));
        }
        EXPECT_EQ(KeyHash(c.a), KeyHash(NormalKey(c.a)));
    }
}

} // namespace
} // namespace vellicor
