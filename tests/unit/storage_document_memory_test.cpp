// The editable document at about the cost of its file: the bytes it read are kept once and its lines
// look into them; a line costs a text of its own only once it is written. And the ways the document is
// given out (a copy, the pieces of its bytes) hold the same bytes as the document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "HeapInUse.h"
#include "ProfileDocument.h"

namespace vellicor {
namespace {

using ::testfiles::HeapInUse;

// Shares of eight keys each, lines of about 40 bytes: the share of a line's bookkeeping in the
// document shows at this size (a line of a real file is longer).
std::string Shares(int count, const std::string& eol) {
    std::string text = "[global]" + eol + "   workgroup = MEMORY" + eol;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += eol + "# share " + n + eol + "[share" + n + "]" + eol;
        for (const char* key : {"comment", "path", "browseable", "read only", "valid users", "create mask",
                                "directory mask", "write list"})
            text += std::string("   ") + key + " = value of " + key + " " + n + eol;
    }
    return text;
}

TEST(DocumentMemory, ParsedDocumentHoldsAboutTheFile) {
    for (const std::string eol : {"\n", "\r\n"}) {
        const std::string bytes = Shares(5000, eol);
        const size_t before = HeapInUse();
        const ProfileDocument document = ProfileDocument::Parse(std::string_view(bytes)); // a copy of its own
        // Every part has looked up a key, as loading every service does.
        for (const std::string& name : document.SectionNames())
            ASSERT_TRUE(document.FindValue(name, "path") || name == "global");
        const size_t held = HeapInUse() - before;
        // The file's bytes once, and per line a view of a few words: where each line kept strings of its
        // own (text, line end, name, normal name, value) and a vector, the document held ten times the file.
        EXPECT_LT(held, 3 * bytes.size()) << "the document holds " << held << " bytes for a file of " << bytes.size();
    }
}

// The index of a file of a million lines takes a few words for each: a line's entry is the view of its
// bytes and a short hash of its key (16 bytes; a whole string_view and hash took 24).
TEST(DocumentMemory, EachLineTakesLessThanThreeWordsOfIndex) {
    std::string bytes = "[share]\n";
    constexpr size_t Lines = 100000;
    for (size_t i = 0; i < Lines; ++i) bytes += i % 10 == 0 ? "# a remark\n" : "k" + std::to_string(i % 10) + "=v\n";
    const size_t before = HeapInUse();
    const ProfileDocument document = ProfileDocument::Parse(std::move(bytes));  // the bytes are taken, not copied
    const size_t index = HeapInUse() - before;
    EXPECT_LT(index, 20 * Lines) << "the index of " << Lines << " lines takes " << index << " bytes";
    EXPECT_EQ(document.FindValue("share", "k9"), "v");
}

TEST(DocumentMemory, WrittenLinesAloneTakeTextsOfTheirOwn) {
    std::string bytes = Shares(2000, "\n");
    const size_t size = bytes.size();
    ProfileDocument document = ProfileDocument::Parse(std::move(bytes));
    const size_t before = HeapInUse();
    document.SetValue("share1000", "comment", "changed");
    document.SetValue("share1001", "new key", "added");
    const size_t added = HeapInUse() - before;
    EXPECT_LT(added, size / 10) << "two edits took " << added << " bytes of a file of " << size;
    EXPECT_EQ(document.FindValue("share1000", "comment"), "changed");
    EXPECT_EQ(document.FindValue("share1001", "new key"), "added");
}

// A key is found whatever its spelling, as the server matches keys (case and blanks aside), in a short
// body that is looked through and in a long one that is indexed, on one line or continued over two.
TEST(DocumentMemory, KeysMatchInAnySpellingInShortAndLongBodies) {
    std::string filler;
    for (int i = 0; i < 40; ++i) filler += " key" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    for (const std::string& body : {std::string(), filler}) {
        SCOPED_TRACE(body.empty() ? "short body" : "long body");
        const std::string file = "[s]\n" + body + " Read  Only = yes\n  CREATE\tMASK = 0600\n Valid \\\n Users = alice\n";
        for (const char* asked : {"read only", "readonly", "READ ONLY", "r e a d o n l y"})
            EXPECT_EQ(ProfileDocument::Parse(file).FindValue("s", asked), "yes") << asked;
        for (const char* asked : {"create mask", "createmask", "Create Mask"})
            EXPECT_EQ(ProfileDocument::Parse(file).FindValue("s", asked), "0600") << asked;
        EXPECT_EQ(ProfileDocument::Parse(file).FindValue("s", "valid users"), "alice");
        EXPECT_EQ(ProfileDocument::Parse(file).FindValue("s", "read"), std::nullopt);

        ProfileDocument changed = ProfileDocument::Parse(file);
        changed.SetValue("s", "readonly", "no");         // the line as spelt takes the value
        changed.RemoveKey("s", "Create Mask");
        changed.SetValue("s", "VALIDUSERS", "bob");
        EXPECT_EQ(changed.Serialize(), "[s]\n" + body + " Read  Only = no\n Valid \\\n Users = bob\n");
    }
}

// The pieces WriteTo gives are what Serialize joins, and lines that stand together in the text read
// come in one piece: an untouched file is one piece.
TEST(DocumentMemory, PiecesAreTheSerializedBytes) {
    const std::string bytes = "[a]\r\n x = 1\r\n\r\n[b]\n y = \\\n  2\nlast";
    ProfileDocument document = ProfileDocument::Parse(bytes);
    auto pieces = [&] {
        std::string joined;
        int count = 0;
        document.WriteTo([&](std::string_view piece) {
            joined += piece;
            ++count;
        });
        return std::pair(joined, count);
    };
    EXPECT_EQ(pieces(), std::pair(bytes, 1));
    document.SetValue("a", "x", "one");
    const auto [joined, count] = pieces();
    EXPECT_EQ(joined, document.Serialize());
    EXPECT_EQ(joined, "[a]\r\n x = one\r\n\r\n[b]\n y = \\\n  2\nlast");
    EXPECT_EQ(count, 3); // before the line, the line, after it
    document.SetValue("c", "z", "3"); // after the last line, which had no line end
    EXPECT_EQ(pieces().first, document.Serialize());
    EXPECT_EQ(document.Serialize(), "[a]\r\n x = one\r\n\r\n[b]\n y = \\\n  2\nlast\r\n\r\n[c]\r\n   z = 3\r\n");
}

// A copy has bytes of its own: changing either leaves the other as it was, also after the one copied
// from is gone.
TEST(DocumentMemory, CopyIsIndependent) {
    auto original = std::make_unique<ProfileDocument>(ProfileDocument::Parse(std::string("[a]\n x = 1\n")));
    original->SetValue("a", "y", "2");
    ProfileDocument copy = *original;
    EXPECT_EQ(copy.Serialize(), original->Serialize());
    EXPECT_EQ(copy.LineEnd(), original->LineEnd());
    copy.SetValue("a", "x", "changed");
    original->RemoveKey("a", "y");
    EXPECT_EQ(original->Serialize(), "[a]\n x = 1\n");
    original.reset();
    EXPECT_EQ(copy.Serialize(), "[a]\n x = changed\n y = 2\n");
    ProfileDocument assigned;
    assigned = copy;
    copy.RemoveSection("a");
    EXPECT_EQ(assigned.Serialize(), "[a]\n x = changed\n y = 2\n");
}

} // namespace
} // namespace vellicor
