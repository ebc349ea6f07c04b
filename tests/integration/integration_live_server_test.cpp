// End to end with a real server: Debian's smbd on 127.0.0.1 with a private configuration (LiveSmbd.h).
// vellicor-conf adds a share with --reload and smbclient lists it; a rename with --reload follows.
// The window's own rename and save against the same kind of server is ui_services_live_server.
#include <gtest/gtest.h>

#include <string>

#include "LiveSmbd.h"
#include "integration_Process.h"

namespace vellicor::integration {
namespace {

using testfiles::WriteBytes;

class LiveServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = live_smbd::MissingTool(); !missing.empty()) GTEST_SKIP() << missing;
        if (!server_.Prepare()) GTEST_SKIP() << "no free port on 127.0.0.1";
        conf_ = (folder_.Path() / "smb.conf").string();
        WriteBytes(conf_, server_.GlobalSection());
        if (!server_.Start(conf_)) {
            ASSERT_FALSE(server_.NoAnswer()) << "smbd runs on 127.0.0.1:" << server_.Port() << " but lists no share: "
                                             << server_.Output();
            GTEST_SKIP() << "smbd did not start on 127.0.0.1:" << server_.Port() << ": " << server_.Output();
        }
    }

    // Nothing the server started outlives the test: smbd's on-demand helpers end with it.
    void TearDown() override {
        server_.Stop();
        const std::vector<processes::Found> left = server_.Remaining();
        EXPECT_TRUE(left.empty()) << "still running:\n" << processes::Describe(left);
    }

    Result Conf(const std::vector<std::string>& args) { return integration::Conf(args, (folder_.Path() / "tmp").string()); }

    TempFolder folder_;
    live_smbd::Server server_{folder_.Path()};
    std::string conf_;
};

TEST_F(LiveServerTest, AnAddedShareIsListedAndARenameFollows) {
    ASSERT_TRUE(server_.Lists("data", false));
    const std::string share = (folder_.Path() / "share").string();
    const Result added = Conf({"add", "--reload", conf_, "data", "path=" + share, "guest ok=yes", "comment=Vellicor data"});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_TRUE(server_.Lists("data", true)) << server_.Listing();

    const Result renamed = Conf({"rename", "--reload", conf_, "data", "archive"});
    ASSERT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_TRUE(server_.Lists("archive", true)) << server_.Listing();
    EXPECT_TRUE(server_.Lists("data", false)) << server_.Listing();
}

TEST_F(LiveServerTest, AReloadOfAServerThatStoppedIsAWarningAndTheFileIsWritten) {
    server_.Stop();
    const Result r = Conf({"set", "--reload", conf_, "global", "comment=stopped"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("smbd is not running"), std::string::npos) << r.err;
    EXPECT_NE(ReadBytes(conf_).find("comment = stopped"), std::string::npos);
}

} // namespace
} // namespace vellicor::integration
