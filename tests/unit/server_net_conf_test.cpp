// How NetConf reads net's answers, with a stand-in runner in place of net: the words of a refusal on
// one line, an authentication dismissed or refused under pkexec, a value that is not set, and the
// command line net is given.
#include <gtest/gtest.h>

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
        {"no access", Exited(255, "Failed to initialize the registry: WERR_ACCESS_DENIED\n"), {},
         "(only the administrator may use this registry)"},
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

TEST_F(NetConfAnswersTest, AValueNotSetIsNoneAndOtherFailuresThrow) {
    EXPECT_EQ(With(Exited(0, {}, "no\n")).GetParm("data", "read only"), "no");
    EXPECT_EQ(With(Exited(255, "Error: given parameter 'comment' is not set.\n")).GetParm("data", "comment"), std::nullopt);
    EXPECT_THROW(With(Exited(255, "Error getting value 'x': SBC_ERR_NO_SUCH_SERVICE.\n")).GetParm("x", "comment"),
                 NetConfError);
    EXPECT_EQ(With(Exited(0, {}, "global\ndata\n\n")).ListShares(), (std::vector<std::string>{"global", "data"}));
}

} // namespace
} // namespace vellicor
