// `cpack -G DEB` makes vellicor_VERSION_ARCH.deb: unpacked into a scratch root it holds the installed
// files below /usr, its dependencies come from dpkg-shlibdeps, and lintian finds no error in it.
#include "desktop_Support.h"

namespace vellicor::desktop {
namespace {

class Package : public testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* tool : {"dpkg", "dpkg-deb", "dpkg-shlibdeps"})
            if (FindTool(tool).empty()) {
                missing_ = std::string(tool) + " is not installed";
                return;
            }
        folder_ = new testfiles::TempFolder("vellicor-package");
        const RunResult run = RunQuietly({VELLICOR_CPACK, "-G", "DEB", "--config",
                                          VELLICOR_BUILD_FOLDER "/CPackConfig.cmake", "-B",
                                          (folder_->Path() / "out").string()},
                                         folder_->Path());
        ASSERT_TRUE(run.Succeeded()) << DescribeFailure(run, kLimit) << run.out << run.err;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_->Path() / "out"))
            if (entry.path().extension() == ".deb") packages_.push_back(entry.path());
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        if (!missing_.empty()) GTEST_SKIP() << missing_;
        ASSERT_EQ(packages_.size(), 1u) << "cpack made no package, or more than one";
    }
    static std::string Field(const char* name) {
        const RunResult run = RunProgram({FindTool("dpkg-deb"), "--field", packages_[0].string(), name}, kLimit);
        return run.out;
    }

    static std::string missing_;
    static testfiles::TempFolder* folder_;
    static std::vector<fs::path> packages_;
};

std::string Package::missing_;
testfiles::TempFolder* Package::folder_ = nullptr;
std::vector<fs::path> Package::packages_;

TEST_F(Package, IsNamedByItsVersionAndArchitecture) {
    const RunResult architecture = RunProgram({FindTool("dpkg"), "--print-architecture"}, kLimit);
    ASSERT_TRUE(architecture.Succeeded());
    const std::string arch = architecture.out.substr(0, architecture.out.find('\n'));
    EXPECT_EQ(packages_[0].filename().string(), "vellicor_" VELLICOR_VERSION "_" + arch + ".deb");
    EXPECT_EQ(Field("Package"), "vellicor\n");
    EXPECT_EQ(Field("Version"), VELLICOR_VERSION "\n");
}

TEST_F(Package, DependsOnWhatItsProgramsLinkAndRecommendsSamba) {
    const std::string depends = Field("Depends");
    EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
    if (VELLICOR_WITH_WINDOW) {
        EXPECT_NE(depends.find("libqt6widgets6"), std::string::npos) << depends;
    }
    EXPECT_NE(Field("Recommends").find("samba-common-bin"), std::string::npos);
}

TEST_F(Package, UnpacksTheInstalledFilesBelowUsr) {
    const fs::path root = folder_->Path() / "root";
    const RunResult unpack = RunProgram({FindTool("dpkg"), "-x", packages_[0].string(), root.string()}, kLimit);
    ASSERT_TRUE(unpack.Succeeded()) << DescribeFailure(unpack, kLimit) << unpack.err;
    for (const InstalledFile& file : InstalledFiles(VELLICOR_WITH_WINDOW)) {
        const fs::path path = root / "usr" / file.path;
        EXPECT_TRUE(fs::is_regular_file(path)) << file.path;
        if (file.program) {
            EXPECT_EQ(::access(path.c_str(), X_OK), 0) << file.path;
        }
    }
    for (const char* doc : {"copyright", "changelog.gz"})
        EXPECT_TRUE(fs::is_regular_file(root / "usr/share/doc/vellicor" / doc)) << doc;
    // Only /usr: nothing of the build machine's paths, nothing in /usr/local.
    for (const fs::directory_entry& top : fs::directory_iterator(root)) EXPECT_EQ(top.path().filename(), "usr");
    EXPECT_FALSE(fs::exists(root / "usr" / "local"));
    // The polkit action names the helper where the package puts it.
    const std::string policy = ReadBytes(root / "usr/share/polkit-1/actions/org.vellicor.save-configuration.policy");
    EXPECT_NE(policy.find(">/usr/libexec/vellicor/vellicor-save-helper<"), std::string::npos) << policy;
}

TEST_F(Package, LintianFindsNoError) {
    const std::string lintian = FindTool("lintian");
    if (lintian.empty()) GTEST_SKIP() << "lintian is not installed";
    const RunResult run = RunQuietly({lintian, "--tag-display-limit", "0", packages_[0].string()}, folder_->Path());
    ASSERT_FALSE(run.timedOut) << DescribeFailure(run, kLimit);
    std::cout << "lintian says:\n" << run.out << run.err;
    EXPECT_EQ(run.out.find("E: "), std::string::npos) << run.out;
}

} // namespace
} // namespace vellicor::desktop
