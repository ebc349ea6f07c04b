// Replays every input kept for the fuzz targets (the seeds and each input a fuzzer once found
// failing) through the same checks the fuzzers run, so a fault they found stays fixed without clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FuzzChecks.h"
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

class FuzzCorpus : public ::testing::TestWithParam<Target> {
protected:
    void TearDown() override { ResetModel(); }
};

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

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus,
                         ::testing::Values(Target{"untouched", CheckUntouchedRoundTrip}, Target{"write", CheckOneWrite},
                                           Target{"model", CheckModelSave}),
                         [](const auto& info) { return info.param.folder; });

} // namespace
} // namespace vellicor::fuzz
