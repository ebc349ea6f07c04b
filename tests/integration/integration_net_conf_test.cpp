// Samba's registry through NetConf against a configuration of the test's own: what each call stores
// is what `net conf` and testparm (with include = registry) read back, and what net refuses comes back
// as an error with net's reason, the registry unchanged.
#include <gtest/gtest.h>

#include <string>

#include "NetConf.h"
#include "PrivateRegistry.h"
#include "RegistryStore.h"
#include "RegistryWrite.h"
#include "SambaPrograms.h"
#include "integration_Samba.h"

namespace vellicor::integration {
namespace {

class NetConfTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (LocateNet().empty()) GTEST_SKIP() << "net is not installed (Debian package samba-common-bin)";
        testparm = FindTestparm();
        if (testparm.empty()) GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
    }
    // Without -v testparm leaves out parameters at their default, so look up only values that
    // differ from it: at() throws on a key that was not printed. The exit status is dropped, which
    // is why callers first check that the share is there.
    SambaView Samba() {
        return ParseTestparmView(integration::Run({testparm, "-s", registry.Configuration()}, "").out);
    }

    std::string testparm;
    testfiles::PrivateRegistry registry;
};

TEST_F(NetConfTest, WhatIsStoredIsWhatSambaReads) {
    const NetConf net(registry.Configuration());
    EXPECT_EQ(net.List(), "");
    EXPECT_TRUE(net.ListShares().empty());

    net.AddShare("data", "/srv/data");
    net.SetParm("data", "comment", "Data for all");
    net.SetParm("data", "writeable", "yes");  // a synonym, stored under its primary name
    net.SetParm("global", "server string", "Registry server");
    // The comparison depends on order: global comes first although data was stored before it.
    EXPECT_EQ(net.ListShares(), (std::vector<std::string>{"global", "data"}));
    EXPECT_EQ(net.GetParm("data", "comment"), "Data for all");
    // writeable is the inverse of read only, so the "yes" stored above comes back as "no". Asking
    // for DATA also shows that share names match whatever their case.
    EXPECT_EQ(net.GetParm("DATA", "read only"), "no");
    // A parameter that was never stored gives nullopt, not Samba's default for it.
    EXPECT_EQ(net.GetParm("data", "browseable"), std::nullopt);
    EXPECT_NE(net.ShowShare("data").find("\tcomment = Data for all\n"), std::string::npos);

    const SambaView samba = Samba();
    ASSERT_TRUE(samba.count("data")) << net.List();
    EXPECT_EQ(samba.at("data").at("path"), "/srv/data");
    EXPECT_EQ(samba.at("data").at("comment"), "Data for all");
    EXPECT_EQ(samba.at("data").at("read only"), "No");
    EXPECT_EQ(samba.at("global").at("server string"), "Registry server");

    net.DelParm("data", "comment");
    EXPECT_EQ(net.GetParm("data", "comment"), std::nullopt);
    net.DelShare("data");
    // global stays because its server string is still stored; deleting a share touches no other
    // section. Only Drop empties the listing.
    EXPECT_EQ(net.ListShares(), (std::vector<std::string>{"global"}));
    net.Drop();
    EXPECT_EQ(net.List(), "");
}

TEST_F(NetConfTest, AnImportReplacesOneShareOrTheWhole) {
    const NetConf net(registry.Configuration());
    net.AddShare("old", "/srv/old");
    const std::string file = registry.Folder() / "import.conf";
    testfiles::WriteBytes(file, "[one]\n   path = /srv/one\n[two]\n   path = /srv/two\n   read only = no\n");

    // With a section name only [two] is taken from the file and old survives. The call without a
    // name, below, replaces everything, so old goes and one arrives.
    net.Import(file, "two");
    EXPECT_EQ(net.ListShares(), (std::vector<std::string>{"old", "two"}));
    net.Import(file);
    EXPECT_EQ(net.ListShares(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(net.GetParm("two", "read only"), "no");
}

TEST_F(NetConfTest, RefusalsCarryNetsReasonAndChangeNothing) {
    const NetConf net(registry.Configuration());
    net.AddShare("data", "/srv/data");
    const std::string before = net.List();
    struct Refusal {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; the NetConf
        // comes in as the argument.
        void (*call)(const NetConf&);
        const char* reason;  // in the message
    };
    const Refusal refusals[] = {
        {"a value Samba refuses", [](const NetConf& n) { n.SetParm("data", "read only", "maybe"); }, "maybe"},
        {"an unknown parameter", [](const NetConf& n) { n.SetParm("data", "bogus parm", "1"); }, "bogus parm"},
        {"a global parameter in a share", [](const NetConf& n) { n.SetParm("data", "workgroup", "W"); }, "workgroup"},
        {"a name taken", [](const NetConf& n) { n.AddShare("data", "/srv/other"); }, "already exists"},
        {"a relative path", [](const NetConf& n) { n.AddShare("rel", "srv/rel"); }, "not an absolute path"},
        {"no such share", [](const NetConf& n) { n.DelShare("missing"); }, "SBC_ERR_NO_SUCH_SERVICE"},
        {"showing no such share", [](const NetConf& n) { (void)n.ShowShare("missing"); }, "SBC_ERR_NO_SUCH_SERVICE"},
    };
    for (const Refusal& refusal : refusals) {
        try {
            refusal.call(net);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << refusal.what << ": not refused";
        } catch (const NetConfError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(refusal.reason), std::string::npos) << refusal.what << ": " << message;
            EXPECT_NE(message.find(registry.Configuration()), std::string::npos) << refusal.what << ": " << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << refusal.what << ": " << message;
        }
        // Compared after each row, so a refusal that had already written something is reported
        // under its own name.
        EXPECT_EQ(net.List(), before) << refusal.what;
    }
}

TEST_F(NetConfTest, AConfigurationNetCannotLoadIsNeverGivenToIt) {
    // net would go on with its built-in settings: the system's registry.
    int runs = 0;
    NetConfOptions watched;
    // Counts the starts of net and passes them on to the real runner. The lambda holds runs by
    // reference, so the counter has to outlive every NetConf built from these options.
    watched.Runner = [&](const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
        ++runs;
        return RunProgram(argv, limit);
    };
    // One path does not exist; the other exists but is a folder, so a mere test for existence
    // would let it through.
    for (const std::string& configuration : {(registry.Folder() / "missing.conf").string(), registry.Folder().string()})
        EXPECT_THROW(NetConf(configuration, watched).List(), NetConfError) << configuration;
    // The exceptions alone would not prove the point, since net could have run before they were
    // thrown.
    EXPECT_EQ(runs, 0);

    // A file that goes after the look: net's "Can't load" is a failure, not an empty registry.
    const samba::StandInsOnPath standIns;
    NetConfOptions saysCannotLoad;
    // The script's only command is an echo that succeeds, so the failure has to be recognised from
    // the text on stderr rather than from an exit status.
    saysCannotLoad.Net = standIns.Add("net", "echo \"Can't load $2 - run testparm to debug it\" >&2\n");
    EXPECT_THROW(NetConf(registry.Configuration(), saysCannotLoad).List(), NetConfError);
}

TEST_F(NetConfTest, ARegistryWhoseFolderTestparmCannotTellKeepsNoBackupElsewhere) {
    // net reads the [global] lines before the refused value and changes the test's registry; testparm
    // refuses the whole file, so the state folder is unknown rather than Samba's default.
    registry.Rewrite(registry.FolderLines() + "   include = registry\n[files]\n   read only = maybe\n");
    std::string why;
    EXPECT_EQ(RegistryStateFolder(registry.Configuration(), why), std::nullopt);
    EXPECT_NE(why.find("value is not boolean"), std::string::npos) << why;

    RegistryWriteOptions forced;
    forced.Force = true;  // the check refuses the file too
    // The callback returns the whole text to store, here what it was handed plus a new [data]
    // section. The write goes through without a backup: the folder stays empty and the reason is
    // left in Backup.Failure.
    const RegistryWriteResult result =
        WriteRegistry(registry.Configuration(), forced, [](const std::string&, const std::string& withGlobals) {
            return withGlobals + "[data]\n\tpath = /srv/data\n";
        });
    EXPECT_EQ(result.Outcome, RegistryWriteOutcome::Written);
    EXPECT_EQ(result.StateFolder, "");
    EXPECT_NE(result.Backup.Failure.find("cannot tell where the registry"), std::string::npos) << result.Backup.Failure;
    EXPECT_EQ(NetConf(registry.Configuration()).GetParm("data", "path"), "/srv/data");

    // With a file testparm reads, the folder is the configuration's own, and the backup goes there.
    registry.Rewrite(registry.FolderLines() + "   include = registry\n");
    EXPECT_EQ(RegistryStateFolder(registry.Configuration(), why), registry.StateFolder());
}

TEST_F(NetConfTest, AMissingNetOrAStuckOneIsSaidSo) {
    NetConfOptions missing;
    missing.Net = (registry.Folder() / "no-net").string();
    EXPECT_THROW(NetConf(registry.Configuration(), missing), NetConfError);

    const samba::StandInsOnPath standIns;
    NetConfOptions stuck;
    // exec puts sleep in the place of the shell, so stopping the process stops the sleep itself.
    // Its 30 seconds are far beyond the 200 ms limit, so only the time limit can end the call
    // early.
    stuck.Net = standIns.Add("net", "exec sleep 30\n");
    stuck.Limit = std::chrono::milliseconds(200);
    try {
        (void)NetConf(registry.Configuration(), stuck).List();
        ADD_FAILURE() << "a net that runs past its time was not stopped";
    } catch (const NetConfError& error) {
        EXPECT_NE(std::string(error.what()).find("timed out"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace vellicor::integration
