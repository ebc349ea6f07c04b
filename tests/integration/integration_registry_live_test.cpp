// End to end with a real server reading Samba's registry: Debian's smbd on 127.0.0.1 with a private
// configuration that includes the registry of its own state folder (LiveSmbd.h). A share added with
// `vellicor-conf add registry:CONF ... --reload` is served, as smbclient lists it.
#include <gtest/gtest.h>

#include <string>

#include "LiveSmbd.h"
#include "NetConf.h"
#include "integration_Process.h"

namespace vellicor::integration {
namespace {

TEST(RegistryLiveServerTest, AShareAddedToTheRegistryIsServed) {
    if (const std::string missing = live_smbd::MissingTool(); !missing.empty()) GTEST_SKIP() << missing;
    if (LocateNet().empty()) GTEST_SKIP() << "net is not installed (Debian package samba-common-bin)";
    TempFolder folder;
    live_smbd::Server server(folder.Path());
    if (!server.Prepare()) GTEST_SKIP() << "no free port on 127.0.0.1";
    const std::string conf = (folder.Path() / "smb.conf").string();
    testfiles::WriteBytes(conf, server.GlobalSection() + "   include = registry\n");
    if (!server.Start(conf)) {
        ASSERT_FALSE(server.NoAnswer()) << "smbd runs but lists no share: " << server.Output();
        GTEST_SKIP() << "smbd did not start on 127.0.0.1:" << server.Port() << ": " << server.Output();
    }
    EXPECT_TRUE(server.Lists("regdata", false)) << server.Listing();
    const std::string share = (folder.Path() / "share").string();
    const Result added = Conf({"add", "--reload", "registry:" + conf, "regdata", "path=" + share,
                               "comment=From the registry"},
                              (folder.Path() / "tmp").string());
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_TRUE(server.Lists("regdata", true)) << server.Listing();
    EXPECT_NE(server.Listing().find("From the registry"), std::string::npos) << server.Listing();

    server.Stop();
    const std::vector<processes::Found> left = server.Remaining();
    EXPECT_TRUE(left.empty()) << "still running:\n" << processes::Describe(left);
}

} // namespace
} // namespace vellicor::integration
