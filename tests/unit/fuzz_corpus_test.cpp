// Replays every input kept for the fuzz targets (the seeds and each input a fuzzer once found
// failing) through the same checks the fuzzers run, so a fault they found stays fixed without clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FuzzChecks.h"
#include "FuzzFiles.h"
#include "Model.h"
#include "TestFiles.h"

namespace vellicor::fuzz {
namespace {

struct Target {
    std::string folder;
    std::function<std::string(std::string_view)> check;
};

std::vector<std::filesystem::path> InputsOf(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VELLICOR_FUZZ_CORPUS) + "/" + folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, EveryKeptInputKeepsItsProperty) {
    const auto files = InputsOf(GetParam().folder);
    ASSERT_FALSE(files.empty()) << "no kept inputs in " << GetParam().folder;
    for (const auto& file : files)
        EXPECT_EQ(GetParam().check(testfiles::ReadBytes(file)), "") << file.filename();
}

// Debian's own file, as shipped with the tests, through the untouched check.
TEST(FuzzCorpusDebian, DebiansFileComesBackUntouched) {
    const std::string bytes = testfiles::ReadBytes(std::string(VELLICOR_TEST_DATA) + "/debian-smb.conf");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(CheckUntouchedRoundTrip(bytes), "");
}

// A fuzzer runs thousands of inputs in one process, and a finding it reports must show again when its
// input runs alone: the model's check of an input gives the same answer and leaves the same file
// whatever input ran before it.
struct ModelOutcome {
    std::string why;
    std::string file;
};

ModelOutcome RunModelCheck(const std::string& input) {
    ModelOutcome outcome{CheckModelSave(input), {}};
    outcome.file = ReadWholeFile(ScratchFile("model.conf"));
    return outcome;
}

// The row to change (first section when it is a share's), then the file.
std::string ModelInput(unsigned row, const std::string& file) {
    return std::string{static_cast<char>(row >> 8), static_cast<char>(row & 0xff), '\0'} + file;
}

struct CarriedCase {
    const char* what;
    std::string first, second;
    std::string secondLeaves;  // the file the check of the second input leaves, as when it runs alone
};

// A field the file does not set yet gets a line under the name the file uses for its group: the
// names must be those of this file, not of the one checked before it.
TEST(FuzzCarriedState, NewLineTakesTheNameThisFileUses) {
    const std::vector<CarriedCase> cases = {
        {"global synonym", ModelInput(0, "[global]\n   root = /srv\n"), ModelInput(35, "[global]\n   workgroup = W\n"),
         "[global]\n   workgroup = W\n   root directory = changed value\n"},
        {"share synonym in the global section", ModelInput(0, "[global]\n   deny hosts = 10.\n"),
         ModelInput(147, "[global]\n   workgroup = W\n"),
         "[global]\n   workgroup = W\n   hosts deny = changed value\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunModelCheck(c.first).why, "") << c.what;
        const ModelOutcome second = RunModelCheck(c.second);
        EXPECT_EQ(second.why, "") << c.what;
        EXPECT_EQ(second.file, c.secondLeaves) << c.what;
    }
}

// Every kept input, checked after each kept input, as after itself.
TEST(FuzzCarriedState, KeptInputsGiveTheSameOutcomeWhateverRanBefore) {
    const auto files = InputsOf("model");
    std::vector<std::string> inputs;
    for (const auto& file : files) inputs.push_back(testfiles::ReadBytes(file));
    for (size_t second = 0; second < inputs.size(); ++second) {
        const std::string name = files[second].filename().string();
        RunModelCheck(inputs[second]);
        const ModelOutcome reference = RunModelCheck(inputs[second]);
        EXPECT_EQ(reference.why, "") << name;
        for (size_t first = 0; first < inputs.size(); ++first) {
            if (first == second) continue;
            RunModelCheck(inputs[first]);
            const ModelOutcome after = RunModelCheck(inputs[second]);
            const std::string order = name + " after " + files[first].filename().string();
            EXPECT_EQ(after.why, reference.why) << order;
            EXPECT_EQ(after.file, reference.file) << order;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus,
                         ::testing::Values(Target{"untouched", CheckUntouchedRoundTrip}, Target{"write", CheckOneWrite},
                                           Target{"model", CheckModelSave}),
                         [](const auto& info) { return info.param.folder; });

} // namespace
} // namespace vellicor::fuzz
