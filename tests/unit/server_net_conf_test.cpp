// How NetConf reads net's answers, with a stand-in runner in place of net: the words of a refusal on
// one line, an authentication dismissed or refused under pkexec, a value that is not set, and the
// command line net is given.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "NetConf.h"
#include "TestFiles.h"

namespace vellicor {
namespace {

class NetConfAnswersTest : public ::testing::Test {
protected:
    NetConfAnswersTest() { testfiles::WriteBytes(configuration_, "[global]\n"); }

    // A NetConf whose every run of net is answered with Answer, and noted in ran_.
    NetConf With(RunResult Answer, std::vector<std::string> Elevation = {}) {
        NetConfOptions options;
        options.Net = "/bin/sh";  // any program there is: the runner answers in its place
        options.Elevation = std::move(Elevation);
        options.Runner = [this, Answer](const std::vector<std::string>& argv, std::chrono::milliseconds) {
            ran_.push_back(argv);
            return Answer;
        };
        return NetConf(configuration_, options);
    }
    static RunResult Exited(int code, std::string err = {}, std::string out = {}) {
        RunResult run;
        run.started = true;
        run.exitCode = code;
        run.err = std::move(err);
        run.out = std::move(out);
        return run;
    }
    std::string Refusal(const NetConf& net) {
        try {
            net.SetParm("data", "comment", "x");
        } catch (const NetConfError& error) {
            return error.what();
        }
        return "(not refused)";
    }

    testfiles::TempFolder folder_{"vellicor-netconf"};
    std::string configuration_ = (folder_.Path() / "smb.conf").string();
    std::vector<std::vector<std::string>> ran_;
};

TEST_F(NetConfAnswersTest, NetIsGivenTheConfigurationAndNoShell) {
    With(Exited(0)).SetParm("data", "comment", "a; rm -rf /");
    ASSERT_EQ(ran_.size(), 1u);
    EXPECT_EQ(ran_[0], (std::vector<std::string>{"/bin/sh", "-s", configuration_, "conf", "setparm", "data", "comment",
                                                 "a; rm -rf /"}));
    With(Exited(0), {"/usr/bin/pkexec"}).DelShare("data");
    EXPECT_EQ(ran_[1], (std::vector<std::string>{"/usr/bin/pkexec", "/bin/sh", "-s", configuration_, "conf", "delshare", "data"}));
}

TEST_F(NetConfAnswersTest, EachFailureReadsAsOneLine) {
    struct Case {
        const char* what;
        RunResult run;
        std::vector<std::string> elevation;
        const char* says;
    };
    RunResult timedOut;
    timedOut.started = true;
    timedOut.timedOut = true;
    const Case cases[] = {
        {"net's lines", Exited(255, "Unknown parameter encountered: \"x\"\nInvalid parameter 'x' given.\n"), {},
         "Unknown parameter encountered: \"x\"; Invalid parameter 'x' given."},
        {"a line said twice", Exited(255, "Error: bad\nError: bad\n"), {}, ": Error: bad"},
        {"no access", Exited(255, "Failed to initialize the registry: WERR_ACCESS_DENIED\nCan't load /x - run testparm\n"),
         {}, "only the administrator may open it (net: Failed to initialize the registry: WERR_ACCESS_DENIED)"},
        {"dismissed", Exited(126), {"/usr/bin/pkexec"}, "the authentication was cancelled"},
        {"not authorised", Exited(127), {"/usr/bin/pkexec"}, "no administrator rights were granted"},
        {"silent", Exited(3), {}, "exit code 3"},
        {"past its time", timedOut, {}, "timed out"},
    };
    for (const Case& c : cases) {
        const std::string message = Refusal(With(c.run, c.elevation));
        EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find("refused comment = x in [data]"), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << c.what << ": " << message;
    }
    // 127 is net's own exit code when it runs without pkexec: its words count then.
    EXPECT_EQ(Refusal(With(Exited(127, "net: broken\n"))).find("administrator rights"), std::string::npos);
}

// A registry net may not open for want of rights is told apart from every other refusal, so that a
// front end can offer the administrator path; through an elevation it is not (that path was taken).
TEST_F(NetConfAnswersTest, ARegistryOfRootsIsToldApartUnlessElevated) {
    const RunResult denied = Exited(255, "Failed to initialize the registry: WERR_ACCESS_DENIED\n");
    struct Case {
        const char* what;
        RunResult run;
        std::vector<std::string> elevation;
        bool wantsRights;
    };
    const Case cases[] = {
        {"denied", denied, {}, true},
        {"denied, on stdout", Exited(255, {}, "WERR_ACCESS_DENIED\n"), {}, true},
        {"denied through pkexec", denied, {"/usr/bin/pkexec"}, false},
        {"another refusal", Exited(255, "Invalid parameter 'x' given.\n"), {}, false},
    };
    for (const Case& c : cases) {
        const NetConf net = With(c.run, c.elevation);
        for (const auto& call : std::vector<std::function<void()>>{[&] { (void)net.List(); },
                                                                   [&] { (void)net.GetParm("data", "comment"); },
                                                                   [&] { net.SetParm("data", "comment", "x"); }}) {
            try {
                call();
                ADD_FAILURE() << c.what << ": not refused";
            } catch (const NetConfAccessDenied&) {
                EXPECT_TRUE(c.wantsRights) << c.what;
            } catch (const NetConfError&) {
                EXPECT_FALSE(c.wantsRights) << c.what;
            }
        }
    }
    // The elevation's own no is told apart too: a front end asks again rather than go on through it.
    for (const int said : {126, 127})
        EXPECT_THROW((void)With(Exited(said), {"/usr/bin/pkexec"}).List(), NetConfElevationRefused) << said;
    try {
        (void)With(Exited(127, "net: broken\n")).List();  // net's own 127, run without an elevation
        ADD_FAILURE() << "not refused";
    } catch (const NetConfElevationRefused&) {
        ADD_FAILURE() << "net's own exit code read as the elevation's";
    } catch (const NetConfError&) {
    }
    const NetConfOptions admin = AdministratorNetConf("/opt/stand-in");
    EXPECT_EQ(admin.Elevation, std::vector<std::string>{"/opt/stand-in"});
    EXPECT_EQ(admin.Net, "/usr/bin/net");  // the program the polkit action names, never one from PATH
}

TEST_F(NetConfAnswersTest, AValueNotSetIsNoneAndOtherFailuresThrow) {
    EXPECT_EQ(With(Exited(0, {}, "no\n")).GetParm("data", "read only"), "no");
    EXPECT_EQ(With(Exited(255, "Error: given parameter 'comment' is not set.\n")).GetParm("data", "comment"), std::nullopt);
    EXPECT_THROW(With(Exited(255, "Error getting value 'x': SBC_ERR_NO_SUCH_SERVICE.\n")).GetParm("x", "comment"),
                 NetConfError);
    EXPECT_EQ(With(Exited(0, {}, "global\ndata\n\n")).ListShares(), (std::vector<std::string>{"global", "data"}));
}

} // namespace
} // namespace vellicor
