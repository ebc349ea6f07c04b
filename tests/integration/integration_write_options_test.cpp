// The options of the writing commands: --as-admin and --reload are theirs alone, and a file the user may
// not replace is left as it was, with a message that names it and the way on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "integration_Process.h"

namespace vellicor::integration {
namespace {

namespace fs = std::filesystem;
using testfiles::WriteBytes;

const std::string kConf = "[global]\n   workgroup = OFFICE\n\n[data]\n   path = /srv/data\n";

TEST(WriteOptionsTest, OnlyTheWritingCommandsTakeThem) {
    TempFolder folder;
    const std::string file = (folder.Path() / "smb.conf").string();
    WriteBytes(file, kConf);
    for (const char* option : {"--as-admin", "--reload"}) {
        SCOPED_TRACE(option);
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"list", file, option}, {"show", file, "data", option}, {"get", file, "data", "path", option}}) {
            const Result r = Conf(command, folder.Path().string());
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_NE(r.err.find(option), std::string::npos) << r.err;
        }
    }
    const Result usage = Conf({"--help"}, folder.Path().string());
    EXPECT_NE(usage.out.find("--as-admin"), std::string::npos);
    EXPECT_NE(usage.out.find("--reload"), std::string::npos);
    EXPECT_NE(usage.out.find("3 FILE was written but Samba was not reloaded"), std::string::npos);
}

// As an ordinary user (the test gives up root for the run) against a file of root's.
TEST(WriteOptionsTest, AFileTheUserMayNotReplaceNamesItAndTheOption) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file an ordinary user cannot write";
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const fs::path tmp = folder.Path() / "tmp";
    fs::create_directory(tmp);
    ASSERT_EQ(::chmod(tmp.c_str(), 01777), 0);
    const std::string file = (folder.Path() / "smb.conf").string();
    WriteBytes(file, kConf);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);

    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"set", file, "data", "comment=x"}, {"add", file, "archive"}, {"delete", file, "data"},
          {"rename", file, "data", "archive"}}) {
        std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=4242", "--regid=4242", "--clear-groups", VELLICOR_CONF};
        argv.insert(argv.end(), command.begin(), command.end());
        const Result r = integration::Run(argv, tmp.string());
        EXPECT_EQ(r.status, 1) << command[0] << ": " << r.err;
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--as-admin"), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(file), kConf);
        EXPECT_FALSE(fs::exists(file + ".~1~"));
    }
}

} // namespace
} // namespace vellicor::integration
