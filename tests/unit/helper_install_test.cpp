// `cmake --install` into a private prefix puts the programs, the helper and its polkit action in place,
// the action naming the helper where it was installed.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "ProgramRunner.h"
#include "TestFiles.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;

TEST(HelperInstall, InstallsTheHelperAndAPolicyNamingIt) {
    const testfiles::TempFolder prefix("vellicor-install");
    // The same limit goes to DescribeFailure, so a run that was cut off is reported against the
    // two minutes it really had.
    const std::chrono::milliseconds limit{120000};
    const RunResult run =
        RunProgram({VELLICOR_CMAKE, "--install", VELLICOR_BUILD_FOLDER, "--prefix", prefix.Path().string()}, limit);
    ASSERT_TRUE(run.Succeeded()) << DescribeFailure(run, limit) << "\n" << run.out << run.err;

    const fs::path helper = prefix.Path() / "libexec" / "vellicor" / "vellicor-save-helper";
    EXPECT_EQ(::access(helper.c_str(), X_OK), 0) << helper;
    EXPECT_EQ(::access((prefix.Path() / "bin" / "vellicor-conf").c_str(), X_OK), 0);
    // The test build also accepts targets in folders of the build tree, so an installed copy would
    // let root write in places the real helper refuses.
    EXPECT_FALSE(fs::exists(prefix.Path() / "libexec" / "vellicor" / "vellicor-save-helper-test"));

    const std::string policy =
        testfiles::ReadBytes(prefix.Path() / "share" / "polkit-1" / "actions" / "org.vellicor.save-configuration.policy");
    ASSERT_FALSE(policy.empty());
    // pkexec finds its action by comparing this annotation with the path of the program it is
    // asked to run, so the policy has to carry the full path under this run's prefix, not a
    // default one.
    EXPECT_NE(policy.find("<annotate key=\"org.freedesktop.policykit.exec.path\">" + helper.string() + "</annotate>"),
              std::string::npos)
        << policy;
    EXPECT_NE(policy.find("<allow_active>auth_admin_keep</allow_active>"), std::string::npos) << policy;
    EXPECT_EQ(policy.find('@'), std::string::npos) << "a placeholder was left: " << policy;
}

} // namespace
} // namespace vellicor
