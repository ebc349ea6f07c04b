// Reloading smbd: which file is the server's, which command reaches which server, and how failures read.
// Stand-in smbd and smbcontrol scripts take the place of the real ones, so no server is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "SambaReload.h"
#include "TestFiles.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

// Checks which command a Samba reload runs and how its failures read, by driving ReloadCommand and
// ReloadSamba with shell scripts written to a temporary folder. SetUp puts those scripts in
// options_, which the tests pass on, some after replacing one entry. The smbcontrol and pkexec
// scripts write their arguments to the files args and elevated, so a test learns the route taken
// by reading one file and checking that the other does not exist.
class SambaReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = folder_.Path() / "etc" / "smb.conf";
        fs::create_directories(server_.parent_path());
        WriteBytes(server_, "[global]\n");
        fs::create_symlink(server_, folder_.Path() / "link.conf");
        other_ = folder_.Path() / "private.conf";
        WriteBytes(other_, "[global]\n");
        // ServerConfigurationFile has to pick the path out of the CONFIGFILE line and pass over
        // the "Paths:" heading before it.
        options_.Smbd = Script("smbd", "echo 'Paths:'\necho '   CONFIGFILE: " + server_.string() + "'\n");
        options_.Smbcontrol = Script("smbcontrol", "echo \"$@\" > " + (folder_.Path() / "args").string() + "\n");
        // This script records its words but does not run them, so on the elevated route the args
        // file stays absent.
        options_.Elevation = {Script("pkexec", "echo \"$@\" > " + (folder_.Path() / "elevated").string() + "\n")};
        options_.Helper = "/opt/vellicor/vellicor-save-helper";
    }
    // Returns the path to use as a command. The execute permission is needed because the kernel
    // refuses to start a file without it. FailuresReadAsOneLine reuses one name, so a later body
    // has to replace the earlier one.
    std::string Script(const std::string& name, const std::string& body) {
        const fs::path path = folder_.Path() / name;
        WriteBytes(path, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    // echo joins its arguments with single blanks and ends with a newline, so expected texts end
    // in "\n" and cannot show where one word stops.
    std::string Ran(const char* what) { return ReadBytes(folder_.Path() / what); }

    testfiles::TempFolder folder_{"vellicor-reload"};
    fs::path server_, other_;
    ReloadOptions options_;
};

TEST_F(SambaReloadTest, TheServersFileIsWhatSmbdReportsThroughLinks) {
    EXPECT_EQ(ServerConfigurationFile(options_), server_.string());
    EXPECT_TRUE(IsServerConfiguration(server_.string(), options_));
    EXPECT_TRUE(IsServerConfiguration((folder_.Path() / "link.conf").string(), options_));
    // Both files hold the same bytes, so the answer has to come from the path and not from the
    // contents.
    EXPECT_FALSE(IsServerConfiguration(other_.string(), options_));

    // An smbd that says nothing useful, or none at all: Debian's place.
    for (const std::string& smbd : {Script("mute-smbd", "exit 1\n"), (folder_.Path() / "absent").string()}) {
        options_.Smbd = smbd;
        EXPECT_EQ(ServerConfigurationFile(options_), "/etc/samba/smb.conf") << smbd;
    }
}

TEST_F(SambaReloadTest, EachFileReachesItsOwnServer) {
    EXPECT_EQ(ReloadCommand(server_.string(), options_),
              (std::vector<std::string>{options_.Smbcontrol, "smbd", "reload-config"}));
    // "-s" with the path makes smbcontrol use that configuration, and so reach the smbd that runs
    // with it.
    EXPECT_EQ(ReloadCommand(other_.string(), options_),
              (std::vector<std::string>{options_.Smbcontrol, "-s", other_.string(), "smbd", "reload-config"}));
    options_.Smbcontrol = (folder_.Path() / "absent").string();
    // An empty command means that there is no program to run; ReloadSamba turns it into a message.
    EXPECT_TRUE(ReloadCommand(server_.string(), options_).empty());
    const ReloadResult result = ReloadSamba(server_.string(), options_);
    EXPECT_FALSE(result.Reloaded);
    EXPECT_NE(result.Message.find("smbcontrol is not installed"), std::string::npos) << result.Message;
}

TEST_F(SambaReloadTest, AnotherFileIsReloadedByTheUserWithItsConfiguration) {
    const ReloadResult result = ReloadSamba(other_.string(), options_);
    EXPECT_TRUE(result.Reloaded) << result.Message;
    EXPECT_EQ(Ran("args"), "-s " + other_.string() + " smbd reload-config\n");
    EXPECT_FALSE(fs::exists(folder_.Path() / "elevated"));
}

TEST_F(SambaReloadTest, TheServersFileGoesThroughTheHelperUnlessRoot) {
    const ReloadResult result = ReloadSamba(server_.string(), options_);
    EXPECT_TRUE(result.Reloaded) << result.Message;
    // Root needs no helper and runs smbcontrol itself, so the expected file depends on who runs
    // the test.
    if (::geteuid() == 0) {
        EXPECT_EQ(Ran("args"), "smbd reload-config\n");
        EXPECT_FALSE(fs::exists(folder_.Path() / "elevated"));
    } else {
        EXPECT_EQ(Ran("elevated"), options_.Helper + " --reload\n");
        EXPECT_FALSE(fs::exists(folder_.Path() / "args"));
    }
}

TEST_F(SambaReloadTest, FailuresReadAsOneLine) {
    struct Case {
        const char* name;
        std::string smbcontrol;
        const char* says;
    };
    const Case cases[] = {
        {"not running", "echo \"Can't find pid for destination 'smbd'\" >&2\nexit 1\n", "smbd is not running"},
        {"other failure", "echo 'no such message type' >&2\nexit 1\n", "no such message type"},
        {"silent failure", "exit 4\n", "exit code 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the script from SetUp. The reload below uses other_, which takes the direct
        // route for any user, so this script's failure is the one reported.
        options_.Smbcontrol = Script("smbcontrol", c.smbcontrol);
        const ReloadResult result = ReloadSamba(other_.string(), options_);
        EXPECT_FALSE(result.Reloaded);
        EXPECT_NE(result.Message.find(c.says), std::string::npos) << result.Message;
        // The scripts' echo ends its text with a newline, which must not reach the message.
        EXPECT_EQ(result.Message.find('\n'), std::string::npos) << result.Message;
    }
}

TEST(LocateSmbcontrol, AnAbsolutePathMustBeAProgram) {
    // A path that does not exist gives an empty string and is not replaced by an smbcontrol found
    // elsewhere.
    EXPECT_EQ(LocateSmbcontrol("/nonexistent/smbcontrol"), "");
    if (::access("/usr/bin/smbcontrol", X_OK) == 0) { EXPECT_FALSE(LocateSmbcontrol().empty()); }
}

} // namespace
} // namespace vellicor
