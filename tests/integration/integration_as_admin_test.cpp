// vellicor-conf --as-admin run by a plain user against a file of root's that the user may read but not
// replace. The test build of vellicor-conf elevates through a stand-in for pkexec that this test installs
// set-user-ID root for its own length, and the test build of the helper writes the file as root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>

#include "LockHolderChild.h"
#include "NetConf.h"
#include "integration_Process.h"

namespace vellicor::integration {
namespace {

namespace fs = std::filesystem;
using testfiles::WriteBytes;

constexpr uid_t kUser = 65534;
const std::string kConf = "[global]\n   workgroup = OFFICE\n\n[data]\n   path = /srv/data\n";

class AsAdminTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to install the stand-in for pkexec and a file of root's";
        if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
        // Only root and the test user's group may run it.
        const fs::path installed = VELLICOR_TEST_ELEVATION_INSTALLED;
        fs::create_directories(installed.parent_path());
        ASSERT_EQ(::chmod(installed.parent_path().c_str(), 0755), 0);
        fs::copy_file(VELLICOR_TEST_ELEVATION, installed, fs::copy_options::overwrite_existing);
        installed_ = installed;
        ASSERT_EQ(::chown(installed.c_str(), 0, kUser), 0);
        ASSERT_EQ(::chmod(installed.c_str(), 04750), 0);

        fs::create_directories(VELLICOR_HELPER_TEST_FOLDER);
        area_ = testfiles::MakeTempFolder("as-admin", VELLICOR_HELPER_TEST_FOLDER);
        ASSERT_FALSE(area_.empty());
        ASSERT_EQ(::chmod(area_.c_str(), 0755), 0);
        file_ = (area_ / "smb.conf").string();
        WriteBytes(file_, kConf);
        ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
        ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
        tmp_ = folder_.Path() / "tmp";
        fs::create_directory(tmp_);
        ASSERT_EQ(::chmod(tmp_.c_str(), 01777), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!installed_.empty()) fs::remove(installed_, ignored);
        if (!area_.empty()) fs::remove_all(area_, ignored);
    }
    // A configuration of root's whose registry, in root's folders of the test's area, only root may
    // open, with the share [regshare]; empty when net is missing (the test is skipped then).
    std::string RootsRegistry() {
        if (LocateNet().empty() || ::access("/usr/bin/net", X_OK) != 0) return {};
        // Samba's folders of this registry, root's, in the test's area.
        const std::pair<const char*, const char*> folders[] = {{"state", "state directory"}, {"lock", "lock directory"},
                                                               {"cache", "cache directory"}, {"private", "private dir"},
                                                               {"pid", "pid directory"},     {"ncalrpc", "ncalrpc dir"}};
        std::string lines = "[global]\n";
        for (const auto& [folder, key] : folders) {
            fs::create_directories(area_ / folder);
            if (::chmod((area_ / folder).c_str(), 0755) != 0) return {};
            lines += std::string("   ") + key + " = " + (area_ / folder).string() + "\n";
        }
        const std::string conf = (area_ / "registry.conf").string();
        WriteBytes(conf, lines + "   include = registry\n");
        if (::chmod(conf.c_str(), 0644) != 0) return {};
        NetConf(conf).AddShare("regshare", "/srv/regshare");
        return conf;
    }
    Result AsUser(const std::vector<std::string>& command) {
        std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=" + std::to_string(kUser), "--regid=" + std::to_string(kUser),
                                      "--clear-groups",
                                      // A cache of the user's own: testparm's catalogue is read once, not each run.
                                      "/usr/bin/env", "HOME=" + tmp_.string(), VELLICOR_CONF_ADMIN_TEST};
        argv.insert(argv.end(), command.begin(), command.end());
        return integration::Run(argv, tmp_.string());
    }
    fs::path installed_, area_, tmp_;
    std::string file_;
    TempFolder folder_;
};

TEST_F(AsAdminTest, APlainUsersSetWritesTheRootOwnedFileThroughTheHelper) {
    const Result alone = AsUser({"set", file_, "data", "comment=written as root"});
    ASSERT_EQ(alone.status, 1) << alone.err;
    EXPECT_NE(alone.err.find("--as-admin"), std::string::npos) << alone.err;
    ASSERT_EQ(ReadBytes(file_), kConf);

    const Result admin = AsUser({"set", "--as-admin", file_, "data", "comment=written as root"});
    ASSERT_EQ(admin.status, 0) << admin.err;
    EXPECT_NE(ReadBytes(file_).find("comment = written as root"), std::string::npos) << ReadBytes(file_);
    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // The backup beside it, in a folder only root may write: the helper kept it.
    const std::string backup = file_ + ".~1~";
    EXPECT_EQ(ReadBytes(backup), kConf);
    ASSERT_EQ(::stat(backup.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
}

// The helper takes the lock for the user, and waits for it as long as --wait says.
TEST_F(AsAdminTest, TheHelperWaitsForAnotherSavesLockAsLongAsTold) {
    test::LockHolderChild holder(file_);
    ASSERT_TRUE(holder.Held()) << holder.Said();
    const auto start = std::chrono::steady_clock::now();
    const Result admin = AsUser({"set", "--as-admin", "--wait", "1", file_, "data", "comment=x"});
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(admin.status, 1) << admin.err;
    EXPECT_NE(admin.err.find("being saved by another program (pid " + std::to_string(holder.Pid())), std::string::npos)
        << admin.err;
    EXPECT_GE(waited, std::chrono::seconds(1));
    EXPECT_LT(waited, std::chrono::seconds(8)) << "the helper waited its own ten seconds";
    EXPECT_EQ(ReadBytes(file_), kConf);
}

// --as-admin on a registry of root's: the plain user's net cannot open it, so every net conf call goes
// through the elevation, to Samba's /usr/bin/net, the program the polkit action org.vellicor.edit-registry
// names. The registry is a private one in the test's area, never the machine's.
TEST_F(AsAdminTest, APlainUsersRegistryChangeRunsNetThroughTheElevation) {
    const std::string conf = RootsRegistry();
    if (conf.empty()) GTEST_SKIP() << "Samba's /usr/bin/net, the polkit action's program, is not installed";
    const NetConf root(conf);
    const std::string registry = "registry:" + conf;

    const Result alone = AsUser({"set", registry, "regshare", "comment=by the administrator"});
    EXPECT_EQ(alone.status, 1) << alone.err;
    EXPECT_NE(alone.err.find("only the administrator may open it"), std::string::npos) << alone.err;
    EXPECT_NE(alone.err.find("give --as-admin"), std::string::npos) << alone.err;
    EXPECT_EQ(root.GetParm("regshare", "comment"), std::nullopt);

    const Result admin = AsUser({"set", "--as-admin", registry, "regshare", "comment=by the administrator"});
    ASSERT_EQ(admin.status, 0) << admin.err;
    EXPECT_EQ(root.GetParm("regshare", "comment"), std::optional<std::string>("by the administrator"));
    EXPECT_EQ(root.GetParm("regshare", "path"), std::optional<std::string>("/srv/regshare"));
}

// The reading commands on a registry of root's: without --as-admin the plain user's net is refused and
// the message says what to give; with it, net runs through the elevation and the share is read.
TEST_F(AsAdminTest, APlainUserReadsARootOnlyRegistryWithAsAdminOnly) {
    const std::string conf = RootsRegistry();
    if (conf.empty()) GTEST_SKIP() << "Samba's /usr/bin/net, the polkit action's program, is not installed";
    const std::string registry = "registry:" + conf;
    struct Case {
        std::vector<std::string> command;
        const char* reads;  // on standard output, with --as-admin (check prints nothing of a sound file)
    };
    const Case cases[] = {
        {{"list", registry}, "regshare\t/srv/regshare"},
        {{"show", registry, "regshare"}, "path = /srv/regshare"},
        {{"get", registry, "regshare", "path"}, "/srv/regshare\n"},
        {{"list", "--with-registry", conf}, "regshare\t/srv/regshare"},
        {{"check", registry}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command[0] + " " + c.command[1]);
        const Result alone = AsUser(c.command);
        EXPECT_EQ(alone.status, 1) << alone.err;
        EXPECT_NE(alone.err.find("only the administrator may open it"), std::string::npos) << alone.err;
        EXPECT_NE(alone.err.find("give --as-admin"), std::string::npos) << alone.err;
        EXPECT_EQ(alone.out.find("/srv/regshare"), std::string::npos) << alone.out;

        std::vector<std::string> elevated = c.command;
        elevated.insert(elevated.begin() + 1, "--as-admin");
        const Result admin = AsUser(elevated);
        EXPECT_EQ(admin.status, 0) << admin.err;
        EXPECT_EQ(admin.err.find("only the administrator may open it"), std::string::npos) << admin.err;
        EXPECT_NE(admin.out.find(c.reads), std::string::npos) << admin.out << admin.err;
    }
    // A file of the user's own takes no --as-admin to be read: only the registry does.
    const Result plain = AsUser({"show", "--as-admin", file_, "data"});
    EXPECT_EQ(plain.status, 2) << plain.err;
    EXPECT_NE(plain.err.find("only on Samba's registry"), std::string::npos) << plain.err;
}

} // namespace
} // namespace vellicor::integration
