// A write costs time linear in the file, however the file repeats itself: a key set on tens of
// thousands of lines of one section, or a section header given tens of thousands of times, must cost
// no more than a file of the same size without repetition. Each case is timed against such a file in
// the same run, so a slow or loaded machine slows both alike; a quadratic write takes hundreds of
// times as long here, a linear one about as long.
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "storage_fixture.h"

namespace vellicor::testing {
namespace {

constexpr int Repeats = 5000;
constexpr double AllowedFactor = 10.0;
constexpr double SlackMilliseconds = 50.0; // timer and allocator noise on a tiny baseline

// "[big]" given Repeats times, each with one comment line, between other sections.
std::string RepeatedHeaders() {
    std::string text = "[global]\n   workgroup = W\n";
    for (int i = 0; i < Repeats; ++i)
        text += "[big]\n   comment = c" + std::to_string(i) + "\n[s" + std::to_string(i) + "]\n   path = /p\n";
    return text;
}

// One "[big]" holding "comment" on Repeats lines, then Repeats other sections.
std::string RepeatedKey() {
    std::string text = "[global]\n   workgroup = W\n[big]\n   path = /p\n";
    for (int i = 0; i < Repeats; ++i) text += "   comment = c" + std::to_string(i) + "\n";
    for (int i = 0; i < Repeats; ++i) text += "[s" + std::to_string(i) + "]\n   path = /p\n";
    return text;
}

// As many lines in "[big]" and in the other sections, no section or key given twice: a write here
// has as many lines to look through.
std::string NoRepetition() {
    std::string text = "[global]\n   workgroup = W\n[big]\n   path = /p\n   comment = c\n";
    for (int i = 0; i < Repeats; ++i) text += "   key" + std::to_string(i) + " = c" + std::to_string(i) + "\n";
    for (int i = 0; i < Repeats; ++i) text += "[s" + std::to_string(i) + "]\n   path = /p\n";
    return text;
}

struct WriteCase {
    const char* name;
    std::function<void(ProfileFile&)> write;
};

// The reads a save does around its writes: every key of a table, most of them absent.
void ReadManyKeys(ProfileFile& profile) {
    for (int k = 0; k < 300; ++k) (void)profile.ReadValue("big", "key " + std::to_string(k));
    (void)profile.LastKeyOf("big", {"path", "directory"});
}

const std::vector<WriteCase> WriteCases = {
    {"replace the applied line", [](ProfileFile& p) { p.WriteString("big", "comment", "new"); }},
    {"add a key", [](ProfileFile& p) { p.WriteString("big", "browseable", "no"); }},
    {"delete the key", [](ProfileFile& p) { p.DeleteKey("big", "comment"); }},
    {"erase the section", [](ProfileFile& p) { p.EraseSection("big"); }},
    {"replace the keys", [](ProfileFile& p) { p.WritePrivateProfileSection("big", {"comment=one"}); }},
    {"replace the lines", [](ProfileFile& p) { p.WriteSectionLines("big", {"   comment = one"}); }},
    {"rename the section", [](ProfileFile& p) { p.RenameSection("big", "large"); }},
    {"read between writes",
     [](ProfileFile& p) {
         for (int round = 0; round < 3; ++round) {
             p.WriteString("big", "comment", "round " + std::to_string(round));
             ReadManyKeys(p);
         }
     }},
};

class RepetitionCostTest : public TempFolderTest {
protected:
    // Milliseconds of the write alone, the file already parsed.
    double TimeOf(const std::string& bytes, const WriteCase& write) {
        const std::string path = FileWith("smb.conf", bytes);
        ProfileFile profile(path);
        EXPECT_TRUE(profile.HasSection("big"));
        const auto start = std::chrono::steady_clock::now();
        write.write(profile);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        ProfileFile::ForgetFile(path);
        return took.count();
    }

    void ExpectLinear(const std::string& repeated, const std::string& shape) {
        const std::string plain = NoRepetition();
        for (const WriteCase& write : WriteCases) {
            // The least of a few tries: a loaded machine slows one try at random, a quadratic cost
            // slows every one.
            double baseline = TimeOf(plain, write);
            double took = TimeOf(repeated, write);
            for (int again = 0; again < 2 && took > AllowedFactor * baseline + SlackMilliseconds; ++again) {
                baseline = std::min(baseline, TimeOf(plain, write));
                took = std::min(took, TimeOf(repeated, write));
            }
            EXPECT_LE(took, AllowedFactor * baseline + SlackMilliseconds)
                << write.name << " on " << shape << ": " << took << " ms, against " << baseline
                << " ms without repetition";
        }
    }
};

TEST_F(RepetitionCostTest, AHeaderGivenManyTimesCostsNoMoreThanAPlainFile) {
    ExpectLinear(RepeatedHeaders(), "a header given " + std::to_string(Repeats) + " times");
}

TEST_F(RepetitionCostTest, AKeyGivenManyTimesCostsNoMoreThanAPlainFile) {
    ExpectLinear(RepeatedKey(), "a key given " + std::to_string(Repeats) + " times");
}

// The writes above still do what they say on such a file: the repeated header is one section.
TEST_F(RepetitionCostTest, EveryHeaderOfARepeatedSectionIsWrittenAsOne) {
    const std::string path = FileWith("smb.conf", RepeatedHeaders());
    ProfileFile profile(path);
    EXPECT_EQ(profile.ReadString("big", "comment", ""), "c" + std::to_string(Repeats - 1));
    profile.WriteString("big", "comment", "last");
    EXPECT_EQ(profile.ReadString("big", "comment", ""), "last");
    profile.EraseSection("big");
    EXPECT_FALSE(profile.HasSection("big"));
    std::vector<std::string> sections;
    profile.ReadSections(sections);
    EXPECT_EQ(sections.size(), static_cast<size_t>(Repeats) + 1);
    EXPECT_EQ(profile.ReadString("s" + std::to_string(Repeats - 1), "path", ""), "/p");
}

} // namespace
} // namespace vellicor::testing
