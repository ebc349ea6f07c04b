// `cpack -G DEB` makes vellicor_VERSION_ARCH.deb: unpacked into a scratch root it holds the installed
// files below /usr, its dependencies come from dpkg-shlibdeps, and lintian finds no error in it. Beside
// it, vellicor-ansible_VERSION_all.deb holds the Ansible collection where Ansible looks for it.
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
            if (entry.path().extension() != ".deb")
                continue;
            else if (entry.path().filename().string().starts_with("vellicor-ansible_"))
                collection_ = entry.path();
            else
                packages_.push_back(entry.path());
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        if (!missing_.empty()) GTEST_SKIP() << missing_;
        ASSERT_EQ(packages_.size(), 1u) << "cpack made no package of the programs, or more than one";
    }
    static std::string Field(const char* name, const fs::path& package = packages_[0]) {
        const RunResult run = RunProgram({FindTool("dpkg-deb"), "--field", package.string(), name}, kLimit);
        return run.out;
    }
    // lintian's tags of the package, with its notes; none when lintian is not installed (the test skips).
    static std::string LintianSays(const fs::path& package) {
        const RunResult run = RunQuietly({FindTool("lintian"), "--display-info", "--tag-display-limit", "0", package.string()},
                                         folder_->Path());
        EXPECT_FALSE(run.timedOut) << DescribeFailure(run, kLimit);
        std::cout << "lintian says of " << package.filename() << ":\n" << run.out << run.err;
        return run.out;
    }

    static std::string missing_;
    static testfiles::TempFolder* folder_;
    static std::vector<fs::path> packages_;
    static fs::path collection_;
};

std::string Package::missing_;
testfiles::TempFolder* Package::folder_ = nullptr;
std::vector<fs::path> Package::packages_;
fs::path Package::collection_;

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
    // smbd -b and smbcontrol, for the helper's folder and the reload, come with the server.
    EXPECT_EQ(Field("Suggests"), "samba\n");
}

TEST_F(Package, DescribesItselfInPlainLines) {
    const std::string description = Field("Description");
    ASSERT_NE(description.find('\n'), std::string::npos) << description;
    EXPECT_EQ(description.find(';'), std::string::npos) << description;
    EXPECT_EQ(description.find("\n \n"), std::string::npos) << "an empty line\n" << description;
    EXPECT_NE(description.find("\n vellicor-conf drives the same model from a shell.\n"), std::string::npos)
        << description;
}

// A name and an address, outside the domains reserved for examples and tests.
TEST_F(Package, NamesAMaintainerOutsideTheReservedDomains) {
    const std::string maintainer = Field("Maintainer");
    const std::regex address("^[^<\n]+ <[^@<>\\s]+@([^@<>\\s]+)>\n$");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(maintainer, match, address)) << maintainer;
    for (const char* reserved : {".invalid", ".example", ".test", ".localhost", ".local"})
        EXPECT_FALSE(match[1].str().ends_with(reserved)) << maintainer;
}

TEST_F(Package, CarriesItsLicenceInDebiansForm) {
    const fs::path root = folder_->Path() / "licence";
    const RunResult unpack = RunProgram({FindTool("dpkg"), "-x", packages_[0].string(), root.string()}, kLimit);
    ASSERT_TRUE(unpack.Succeeded()) << DescribeFailure(unpack, kLimit) << unpack.err;
    const std::string copyright = ReadBytes(root / "usr/share/doc/vellicor/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    // Every licence a Files paragraph names has its own paragraph with its text.
    const std::set<std::string> named = Matches(copyright, "^Files: [^\n]*\n(?:[^\n]+\n)*?License: ([^\n]+)\n");
    EXPECT_EQ(named, (std::set<std::string>{"GPL-3+", "BSD-3-clause", "Expat"})) << copyright;
    for (const std::string& licence : named)
        EXPECT_NE(copyright.find("\n\nLicense: " + licence + "\n "), std::string::npos) << licence;
    EXPECT_NE(copyright.find("/usr/share/common-licenses/GPL-3"), std::string::npos);
    EXPECT_EQ(copyright.find("proprietary"), std::string::npos);
    const std::string source = ReadBytes(std::string(VELLICOR_SOURCE_FOLDER) + "/COPYING");
    EXPECT_NE(source.find("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"),
              std::string::npos);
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

// No error or warning, and of lintian's notes neither a hardening nor a spelling one: the programs
// are built hardened, and Samba's own misspelt parameter names are overridden. A Debug build has
// the sanitizers in place of _FORTIFY_SOURCE, which needs an optimised build.
TEST_F(Package, LintianFindsNoErrorWarningOrHardeningNote) {
    const std::string lintian = FindTool("lintian");
    if (lintian.empty()) GTEST_SKIP() << "lintian is not installed";
    const std::string says = LintianSays(packages_[0]);
    EXPECT_EQ(says.find("E: "), std::string::npos) << says;
    EXPECT_EQ(says.find("W: "), std::string::npos) << says;
    EXPECT_EQ(says.find("spelling-error"), std::string::npos) << says;
    EXPECT_EQ(says.find("unused override"), std::string::npos) << says;
    std::set<std::string> hardening = Matches(says, "(hardening-[a-z-]+)");
    if (!VELLICOR_FORTIFIED) hardening.erase("hardening-no-fortify-functions");
    EXPECT_TRUE(hardening.empty()) << says;
}

// The collection runs on Ansible's controller, which needs neither Samba nor the programs: one
// package for every architecture, needing Ansible alone.
TEST_F(Package, HoldsTheAnsibleCollectionInAPackageOfItsOwn) {
    ASSERT_FALSE(collection_.empty()) << "cpack made no vellicor-ansible package";
    EXPECT_EQ(collection_.filename().string(), "vellicor-ansible_" VELLICOR_VERSION "_all.deb");
    EXPECT_EQ(Field("Package", collection_), "vellicor-ansible\n");
    EXPECT_EQ(Field("Architecture", collection_), "all\n");
    EXPECT_EQ(Field("Depends", collection_), "ansible-core | ansible\n");
    EXPECT_EQ(Field("Description", collection_).rfind("Ansible collection", 0), 0u) << Field("Description", collection_);
    const fs::path root = folder_->Path() / "collection";
    const RunResult unpack = RunProgram({FindTool("dpkg"), "-x", collection_.string(), root.string()}, kLimit);
    ASSERT_TRUE(unpack.Succeeded()) << DescribeFailure(unpack, kLimit) << unpack.err;
    const fs::path installed = root / "usr/share/ansible/collections/ansible_collections/vellicor/samba";
    for (const char* file : {"galaxy.yml", "meta/runtime.yml", "plugins/modules/smb_conf.py", "README.md"})
        EXPECT_EQ(ReadBytes(installed / file), ReadBytes(fs::path(VELLICOR_SOURCE_FOLDER) / "contrib/ansible" / file)) << file;
    for (const char* doc : {"copyright", "changelog.gz"})
        EXPECT_TRUE(fs::is_regular_file(root / "usr/share/doc/vellicor-ansible" / doc)) << doc;
    // Nothing of the programs' package.
    EXPECT_FALSE(fs::exists(root / "usr/bin"));
    if (FindTool("lintian").empty()) GTEST_SKIP() << "lintian is not installed";
    const std::string says = LintianSays(collection_);
    EXPECT_EQ(says.find("E: "), std::string::npos) << says;
    EXPECT_EQ(says.find("W: "), std::string::npos) << says;
    EXPECT_EQ(says.find("unused override"), std::string::npos) << says;
}

} // namespace
} // namespace vellicor::desktop
