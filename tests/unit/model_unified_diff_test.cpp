// The unified diff of the review: exact output where `diff -u` has one answer, and for seeded
// generated pairs the independent reader, GNU `patch`, turns the first text into the second.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "ProgramRunner.h"
#include "UnifiedDiff.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

struct DiffCase {
    const char* name;
    std::string before, after, expected;
};

const DiffCase kCases[] = {
    {"equal texts give nothing", "a\nb\n", "a\nb\n", ""},
    {"both empty give nothing", "", "", ""},
    {"one changed line with its context", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nfive\n6\n7\n8\n9\n",
     "--- old\n+++ new\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
    {"a line added at the end", "a\nb\n", "a\nb\nc\n", "--- old\n+++ new\n@@ -1,2 +1,3 @@\n a\n b\n+c\n"},
    {"into an empty file", "", "x\ny\n", "--- old\n+++ new\n@@ -0,0 +1,2 @@\n+x\n+y\n"},
    {"everything removed", "x\n", "", "--- old\n+++ new\n@@ -1 +0,0 @@\n-x\n"},
    {"a last line that loses its line end", "a\nb\n", "a\nb",
     "--- old\n+++ new\n@@ -1,2 +1,2 @@\n a\n-b\n+b\n\\ No newline at end of file\n"},
    {"changes far apart are two hunks",
     "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n", "one\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\ntwelve\n",
     "--- old\n+++ new\n@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -9,4 +9,4 @@\n 9\n 10\n 11\n-12\n+twelve\n"},
    {"changes six lines apart share a hunk", "1\n2\n3\n4\n5\n6\n7\n8\n", "one\n2\n3\n4\n5\n6\n7\neight\n",
     "--- old\n+++ new\n@@ -1,8 +1,8 @@\n-1\n+one\n 2\n 3\n 4\n 5\n 6\n 7\n-8\n+eight\n"},
    {"carriage returns are bytes of the line", "a\r\nb\r\n", "a\nb\r\n",
     "--- old\n+++ new\n@@ -1,2 +1,2 @@\n-a\r\n+a\n b\r\n"},
};

class UnifiedDiffCase : public ::testing::TestWithParam<DiffCase> {};

TEST_P(UnifiedDiffCase, PrintsAsDiffDoes) {
    const DiffCase& c = GetParam();
    EXPECT_EQ(UnifiedDiff(c.before, c.after, "old", "new"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, UnifiedDiffCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) name += std::isalnum(c) ? c : '_';
                             return name;
                         });

// A text of up to 40 lines from a small alphabet, so that equal lines recur and the edit script has
// choices to make; sometimes without a last line end.
std::string GeneratedText(std::mt19937& random) {
    static const char* const lines[] = {"[global]", "   workgroup = OFFICE", "", "# comment", "[data]",
                                        "   path = /srv/data", "   read only = no", "   comment = x"};
    std::string text;
    const int count = static_cast<int>(random() % 41);
    for (int line = 0; line < count; ++line) text += std::string(lines[random() % 8]) + "\n";
    if (!text.empty() && random() % 4 == 0) text.pop_back();
    return text;
}

// As diff -u prints a change: the removed lines of a run of changed lines come before the added ones.
TEST(UnifiedDiff, RemovedLinesComeBeforeAddedOnesInEveryChange) {
    std::mt19937 random(20261225);
    for (int round = 0; round < 300; ++round) {
        const std::string diff = UnifiedDiff(GeneratedText(random), GeneratedText(random), "old", "new");
        bool added = false;  // a "+" line since the last context line
        std::size_t start = 0;
        for (int line = 0; start < diff.size(); ++line) {
            const std::size_t end = diff.find('\n', start);
            const char mark = diff[start];
            start = end == std::string::npos ? diff.size() : end + 1;
            if (line < 2 || mark == '\\') continue;  // the two names; "No newline at end of file"
            if (mark == '-') {
                ASSERT_FALSE(added) << "round " << round << ":\n" << diff;
            }
            added = mark == '+' || (added && mark == '-');
        }
    }
}

TEST(UnifiedDiff, PatchTurnsTheFirstTextIntoTheSecond) {
    if (!RunProgram({"patch", "--version"}, std::chrono::seconds(5)).Succeeded())
        GTEST_SKIP() << "GNU patch is not installed";
    test::TempFolder folder;
    std::mt19937 random(20261224);
    for (int round = 0; round < 60; ++round) {
        const std::string before = GeneratedText(random);
        std::string after = before;
        // Most rounds edit the first text a little, the rest take an unrelated one.
        if (random() % 3 == 0) {
            after = GeneratedText(random);
        } else {
            for (int edit = 0; edit < 3; ++edit) {
                const std::size_t at = after.empty() ? 0 : random() % after.size();
                after.insert(at, random() % 2 ? "\n   guest ok = yes\n" : "");
                if (!after.empty() && random() % 2) after.erase(random() % after.size(), 7);
            }
        }
        const std::string file = folder.Write("file", before);
        const std::string patch = folder.Write("change.diff", UnifiedDiff(before, after, "a/file", "b/file"));
        const RunResult run =
            RunProgram({"patch", "--quiet", "--force", "--no-backup-if-mismatch", "-o", folder.PathOf("patched"), file, patch},
                       std::chrono::seconds(10));
        ASSERT_TRUE(run.Succeeded()) << "round " << round << ": " << run.out << run.err;
        EXPECT_EQ(test::ReadBytes(folder.PathOf("patched")), after) << "round " << round;
        if (::testing::Test::HasFailure()) break;
    }
}

} // namespace
} // namespace vellicor
