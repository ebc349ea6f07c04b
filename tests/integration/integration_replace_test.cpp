// vellicor-conf replace FILE --expect SHA256: the new bytes from standard input go through the whole
// save path, only over the content the caller read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Sha256.h"
#include "integration_Process.h"

namespace vellicor::integration {
namespace {

using testfiles::WriteBytes;

// The two texts differ only in the path of [data], so comparing the whole file with either one
// shows which of them is on disk.
const std::string Before = "[global]\n   workgroup = WG\n\n[data]\n   path = /srv/data\n";
const std::string After = "[global]\n   workgroup = WG\n\n[data]\n   path = /srv/other\n";

class ReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test's body from running, so no test goes on with an empty
        // file_.
        if (FindTestparm().empty()) GTEST_SKIP() << "testparm is not installed";
        file_ = (folder_.Path() / "smb.conf").string();
        WriteBytes(file_, Before);
        std::filesystem::create_directories(folder_.Path() / "tmp");
    }
    // replace with Input as its standard input.
    Result Replace(const std::string& input, const std::vector<std::string>& args) {
        const std::string inputFile = (folder_.Path() / "input").string();
        WriteBytes(inputFile, input);
        // The shell takes the first word after the script as $0 and the rest as "$@", so it runs
        // VELLICOR_CONF with replace, file_ and args, blanks intact. Because of exec, the status
        // is the program's own.
        std::vector<std::string> full = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < \"$VELLICOR_TEST_INPUT\"", VELLICOR_CONF,
                                         "replace", file_};
        full.insert(full.end(), args.begin(), args.end());
        ::setenv("VELLICOR_TEST_INPUT", inputFile.c_str(), 1);
        // The child inherits the variable, so it must be set before this call.
        return processes::Run(full, (folder_.Path() / "tmp").string(), 60);
    }
    bool HasBackup() const { return std::filesystem::exists(file_ + ".~1~"); }

    TempFolder folder_;
    std::string file_;
};

TEST_F(ReplaceTest, TheContentReadIsReplacedAndKeptAsABackup) {
    const Result r = Replace(After, {"--expect", Sha256Hex(Before)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(file_), After);
    EXPECT_EQ(ReadBytes(file_ + ".~1~"), Before);
}

TEST_F(ReplaceTest, AnotherContentOnDiskIsLeftAndSaidSo) {
    // This is the hash of a text that was never on disk, as if the file had changed after the
    // caller read it.
    const Result r = Replace(After, {"--expect", Sha256Hex(Before + "# read before a change\n")});
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find(file_ + " was changed by another program since it was read; nothing was written"),
              std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(file_), Before);
    EXPECT_FALSE(HasBackup());
}

TEST_F(ReplaceTest, ContentTestparmCannotLoadIsNotWrittenUnlessForced) {
    // The hash given is the right one, so the refusal comes from the content alone.
    const std::string refused = "[global]\n   security = share\n";
    const Result r = Replace(refused, {"--expect", Sha256Hex(Before)});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("was not written"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(file_), Before);
    EXPECT_FALSE(HasBackup());

    // The hash of Before still fits here because the refused call left the file as it was.
    const Result forced = Replace(refused, {"--expect", Sha256Hex(Before), "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(ReadBytes(file_), refused);
}

TEST_F(ReplaceTest, AnExpectThatIsNoHashIsAUsageError) {
    // The empty list is the case of no --expect at all.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--expect", "abc"}, std::vector<std::string>{}}) {
        const Result r = Replace(After, args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(ReadBytes(file_), Before);
    }
}

} // namespace
} // namespace vellicor::integration
