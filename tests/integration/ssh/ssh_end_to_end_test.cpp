// SPDX-License-Identifier: GPL-3.0-or-later
// vellicor-conf on a file of another machine, end to end: Debian's sshd on 127.0.0.1 (LiveSshd.h),
// started once for the whole program, logs the test's user in with a generated key, and the remote
// side is this build's vellicor-conf. Every run must leave no ssh master connection behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../integration_Process.h"
#include "LiveSmbd.h"
#include "LiveSshd.h"
#include "Sha256.h"

namespace vellicor::integration {
namespace {

using testfiles::WriteBytes;

const std::string Original = "# the server's own comment\n[global]\n   workgroup = WG\n\n[data]\n   path = /srv/data\n";

class SshEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (FindTestparm().empty()) {
            why_ = "testparm is not installed";
            return;
        }
        folder_ = std::make_unique<testfiles::TempFolder>("vellicor-ssh");
        const std::filesystem::path root = folder_->Path();
        for (const char* sub : {"sshd", "remote-tmp", "local-cache", "local-tmp", "srv/a b", "bin"})
            std::filesystem::create_directories(root / sub);
        // A stand-in for the remote sudo, first on the sessions' PATH: it asks for a password while
        // the file sudo-asks exists, else runs the command after "-n --" as sudo -n would.
        WriteBytes(root / "bin/sudo", "#!/bin/sh\nif [ -e \"" + (root / "sudo-asks").string() +
                                          "\" ]; then echo 'sudo: a password is required' >&2; exit 1; fi\n"
                                          "[ \"$1\" = -n ] && [ \"$2\" = -- ] || exit 64\nshift 2\nexec \"$@\"\n");
        std::filesystem::permissions(root / "bin/sudo", std::filesystem::perms::owner_all);
        server_ = std::make_unique<live_sshd::Server>(root / "sshd");
        // The remote side's catalogue cache is the user's own, as for the other tests of vellicor-conf;
        // the local one is private: it holds a folder per host and port, and the port is new each time.
        if (!server_->Start({"TMPDIR=" + (root / "remote-tmp").string(),
                             "PATH=" + (root / "bin").string() + ":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"})) {
            why_ = "sshd cannot start here: " + server_->Why();
            return;
        }
        ::setenv("VELLICOR_SSH_COMMAND", server_->SshCommand().c_str(), 1);
        ::setenv("VELLICOR_REMOTE_CONF", VELLICOR_CONF, 1);
        ::setenv("XDG_CACHE_HOME", (root / "local-cache").string().c_str(), 1);
    }
    static void TearDownTestSuite() {
        server_.reset();
        folder_.reset();
    }

    void SetUp() override {
        if (!why_.empty()) GTEST_SKIP() << why_;
        server_->TrustHostKey(true);
        file_ = (Root() / "srv/a b/it's smb.conf").string();
        WriteBytes(file_, Original);
        for (const auto& entry : std::filesystem::directory_iterator(Root() / "srv/a b"))
            if (entry.path() != file_) std::filesystem::remove(entry.path());
    }

    // No master connection, and no session on the server, outlives the run that opened it.
    void TearDown() override {
        if (!why_.empty()) return;
        const std::vector<processes::Found> masters = processes::LeftNaming(LocalTmp());
        EXPECT_TRUE(masters.empty()) << "still running:\n" << processes::Describe(masters);
        for (int i = 0; i < 100 && !server_->Sessions().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(server_->Sessions().empty()) << "sshd still serves a session";
    }

    static std::filesystem::path Root() { return folder_->Path(); }
    static std::string LocalTmp() { return (Root() / "local-tmp").string(); }
    std::string Url() const { return "ssh://127.0.0.1:" + std::to_string(server_->Port()) + file_; }
    Result Conf(const std::vector<std::string>& args) { return integration::Conf(args, LocalTmp(), 60); }
    std::vector<std::string> Backups() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Root() / "srv/a b"))
            if (entry.path() != file_) names.push_back(entry.path().filename().string());
        return names;
    }

    static inline std::string why_;
    static inline std::unique_ptr<testfiles::TempFolder> folder_;
    static inline std::unique_ptr<live_sshd::Server> server_;
    std::string file_;
};

TEST_F(SshEndToEnd, SetShowAndAddWorkOnTheRemoteFileAndKeepItsBackup) {
    const Result set = Conf({"set", Url(), "data", "comment=set from afar"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(ReadBytes(file_), Original + "   comment = set from afar\n");
    EXPECT_EQ(Backups(), std::vector<std::string>{"it's smb.conf.~1~"});
    EXPECT_EQ(ReadBytes((Root() / "srv/a b/it's smb.conf.~1~").string()), Original);

    const Result shown = Conf({"show", Url(), "data"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("comment = set from afar\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("path = /srv/data\n"), std::string::npos) << shown.out;

    const Result added = Conf({"add", Url(), "new share", "path=/srv/new"});
    ASSERT_EQ(added.status, 0) << added.err;
    const Result listed = Conf({"list", Url()});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("new share\t/srv/new"), std::string::npos) << listed.out;
    EXPECT_EQ(ReadBytes(file_).rfind(Original, 0), 0u) << "the lines before the edit changed";

    const Result checked = Conf({"check", Url()});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
}

// The remote file changes between this run's read and its save: the save is refused there, under the
// remote lock, and the other program's change stays. The remote program changes the file just
// before the replace starts, as another administrator would.
TEST_F(SshEndToEnd, AFileChangedSinceTheReadIsNotOverwritten) {
    const std::string changer = (Root() / "changing-conf").string();
    WriteBytes(changer, "#!/bin/sh\nprintf '# changed meanwhile\\n' >> \"" + file_ + "\"\nexec " VELLICOR_CONF " \"$@\"\n");
    std::filesystem::permissions(changer, std::filesystem::perms::owner_all);
    ::setenv("VELLICOR_REMOTE_CONF", changer.c_str(), 1);
    const Result r = Conf({"set", Url(), "data", "comment=lost"});
    ::setenv("VELLICOR_REMOTE_CONF", VELLICOR_CONF, 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(Url() + " was changed by another program since it was read; nothing was written"),
              std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(file_), Original + "# changed meanwhile\n");
    EXPECT_TRUE(Backups().empty());
}

TEST_F(SshEndToEnd, ATestparmRefusalThereLeavesTheFileAsItWas) {
    const Result r = Conf({"set", Url(), "data", "copy=nosuch"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(file_ + ": Unable to copy service - source not found: nosuch\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot write " + Url() + ": Samba's testparm cannot load the result, so " + file_ +
                         " was not written; give --force to write it anyway"),
              std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(file_), Original);
    EXPECT_TRUE(Backups().empty());
}

TEST_F(SshEndToEnd, AnUnknownHostKeyIsRefusedNamingTheFix) {
    server_->TrustHostKey(false);
    const Result r = Conf({"set", Url(), "data", "comment=never"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("host key of 127.0.0.1:" + std::to_string(server_->Port()) + " is not known"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ssh-keyscan -p " + std::to_string(server_->Port()) + " 127.0.0.1"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(file_), Original);
    EXPECT_EQ(ReadBytes(server_->KnownHosts()), "") << "the key was accepted";
}

// --as-admin saves through sudo -n on the remote machine; a sudo that wants a password is said so.
TEST_F(SshEndToEnd, AsAdminGoesThroughSudoWhichMustNotAskForAPassword) {
    const Result saved = Conf({"set", "--as-admin", Url(), "data", "comment=as root"});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(ReadBytes(file_), Original + "   comment = as root\n");

    WriteBytes(Root() / "sudo-asks", "");
    const Result asked = Conf({"set", "--as-admin", Url(), "data", "comment=never"});
    std::filesystem::remove(Root() / "sudo-asks");
    EXPECT_EQ(asked.status, 1);
    EXPECT_NE(asked.err.find("sudo on 127.0.0.1:" + std::to_string(server_->Port()) + " asks for a password"),
              std::string::npos) << asked.err;
    EXPECT_EQ(ReadBytes(file_), Original + "   comment = as root\n");
}

TEST_F(SshEndToEnd, AMissingFileOrSectionIsNamedAsTheUserNamedIt) {
    const Result r = Conf({"show", Url() + ".missing"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read " + Url() + ".missing: No such file or directory"), std::string::npos) << r.err;
    // A message about the file names it as the user did, not by its copy here.
    const Result section = Conf({"set", Url(), "nosuch", "comment=x"});
    EXPECT_EQ(section.status, 1);
    EXPECT_NE(section.err.find("does not exist in " + Url() + "\n"), std::string::npos) << section.err;
}

// The read limit holds for a remote file too: it is refused without being fetched whole.
TEST_F(SshEndToEnd, ARemoteFileOverTheReadLimitIsRefused) {
    WriteBytes(file_, Original + std::string(1 << 20, '#') + "\n");
    const Result r = Conf({"show", "--max-size", "1", Url()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read " + Url() + ": file too large (over 1 MB)"), std::string::npos) << r.err;
}

// --reload reaches the smbd of the remote machine that reads the file: a share added is listed.
TEST_F(SshEndToEnd, AReloadMakesTheRemoteSmbdServeTheEdit) {
    if (const std::string missing = live_smbd::MissingTool(); !missing.empty()) GTEST_SKIP() << missing;
    const testfiles::TempFolder smbdFolder("vellicor-ssh-smbd");
    live_smbd::Server smbd(smbdFolder.Path());
    if (!smbd.Prepare()) GTEST_SKIP() << "no free port on 127.0.0.1";
    file_ = (smbdFolder.Path() / "smb.conf").string();
    WriteBytes(file_, smbd.GlobalSection());
    if (!smbd.Start(file_)) {
        ASSERT_FALSE(smbd.NoAnswer()) << "smbd runs but lists no share: " << smbd.Output();
        GTEST_SKIP() << "smbd did not start: " << smbd.Output();
    }
    ASSERT_TRUE(smbd.Lists("afar", false));
    const std::string share = (smbdFolder.Path() / "share").string();
    const Result r = Conf({"add", "--reload", Url(), "afar", "path=" + share});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(smbd.Lists("afar", true)) << smbd.Listing();
    smbd.Stop();
    const std::vector<processes::Found> left = smbd.Remaining();
    EXPECT_TRUE(left.empty()) << "still running:\n" << processes::Describe(left);
}

} // namespace
} // namespace vellicor::integration
