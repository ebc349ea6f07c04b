// End to end with a real server: Debian's smbd on 127.0.0.1, on a port of its own, with a private
// configuration and private state, lock, pid, cache and log folders; no system service is touched.
// vellicor-conf adds a share with --reload and smbclient lists it; the share is renamed through the
// document's MoveService and Save, as the window renames it, then reloaded, and the listing follows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "integration_Process.h"

namespace vellicor::integration {
namespace {

namespace fs = std::filesystem;
using testfiles::WriteBytes;

constexpr const char* kSmbd = "/usr/sbin/smbd";
constexpr const char* kSmbclient = "/usr/bin/smbclient";
constexpr const char* kSmbcontrol = "/usr/bin/smbcontrol";

// A port nobody listens on now: the system picks it for a socket that is closed again.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

class LiveServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {kSmbd, kSmbclient, kSmbcontrol})
            if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
        port_ = FreePort();
        if (port_ == 0) GTEST_SKIP() << "no free port on 127.0.0.1";
        const fs::path root = folder_.Path();
        for (const char* sub : {"lock", "state", "cache", "pid", "private", "ncalrpc", "log", "share", "tmp"})
            fs::create_directories(root / sub);
        conf_ = (root / "smb.conf").string();
        WriteBytes(conf_, "[global]\n"
                          "   netbios name = VELLTEST\n"
                          "   workgroup = VELLWG\n"
                          "   server role = standalone server\n"
                          "   interfaces = 127.0.0.1\n"
                          "   bind interfaces only = yes\n"
                          "   smb ports = " + std::to_string(port_) + "\n" +
                          "   lock directory = " + (root / "lock").string() + "\n" +
                          "   state directory = " + (root / "state").string() + "\n" +
                          "   cache directory = " + (root / "cache").string() + "\n" +
                          "   pid directory = " + (root / "pid").string() + "\n" +
                          "   private dir = " + (root / "private").string() + "\n" +
                          "   binddns dir = " + (root / "private").string() + "\n" +
                          "   ncalrpc dir = " + (root / "ncalrpc").string() + "\n" +
                          "   log file = " + (root / "log").string() + "/log.%m\n" +
                          "   load printers = no\n"
                          "   printcap name = /dev/null\n"
                          "   disable spoolss = yes\n"
                          "   map to guest = bad user\n");
        StartServer();
        if (!Listening()) GTEST_SKIP() << "smbd did not start on 127.0.0.1:" << port_ << ": " << ReadBytes(root / "smbd.out");
    }
    void TearDown() override {
        if (server_ > 0) {
            // Its own process group (started so), so the helpers smbd forked go with it.
            ::kill(-server_, SIGTERM);
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid(server_, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::kill(-server_, SIGKILL);
            ::waitpid(server_, &status, 0);
        }
    }

    void StartServer() {
        const std::string out = (folder_.Path() / "smbd.out").string();
        server_ = ::fork();
        if (server_ == 0) {
            ::setpgid(0, 0);
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execl(kSmbd, kSmbd, "--foreground", "--no-process-group", "-s", conf_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    // The share names smbclient lists, or "" while the server does not answer yet.
    std::string Listing() {
        const Result r = integration::Run({kSmbclient, "-L", "127.0.0.1", "-p", std::to_string(port_), "-N", "-s", conf_},
                             (folder_.Path() / "tmp").string(), 30);
        return r.status == 0 ? r.out : std::string();
    }
    bool Listing(const std::string& share, bool present) {
        // A reload is a message smbd acts on a moment later: wait for it, within a limit.
        for (int i = 0; i < 100; ++i) {
            const std::string listing = Listing();
            const bool found = listing.find("\n\t" + share + " ") != std::string::npos;
            if (!listing.empty() && found == present) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    bool Listening() {
        for (int i = 0; i < 100; ++i) {
            if (!Listing().empty()) return true;
            int status = 0;
            if (::waitpid(server_, &status, WNOHANG) == server_) {
                server_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    Result Conf(const std::vector<std::string>& args) { return integration::Conf(args, (folder_.Path() / "tmp").string()); }

    TempFolder folder_;
    std::string conf_;
    int port_ = 0;
    pid_t server_ = -1;
};

TEST_F(LiveServerTest, AnAddedShareIsListedAndARenameFollows) {
    ASSERT_TRUE(Listing("data", false));
    const std::string share = (folder_.Path() / "share").string();
    const Result added = Conf({"add", "--reload", conf_, "data", "path=" + share, "guest ok=yes", "comment=Vellicor data"});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_TRUE(Listing("data", true)) << Listing();

    const Result renamed = Conf({"rename", "--reload", conf_, "data", "archive"});
    ASSERT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_TRUE(Listing("archive", true)) << Listing();
    EXPECT_TRUE(Listing("data", false)) << Listing();
}

TEST_F(LiveServerTest, AReloadOfAServerThatStoppedIsAWarningAndTheFileIsWritten) {
    TearDown();
    server_ = -1;
    const Result r = Conf({"set", "--reload", conf_, "global", "comment=stopped"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("smbd is not running"), std::string::npos) << r.err;
    EXPECT_NE(ReadBytes(conf_).find("comment = stopped"), std::string::npos);
}

} // namespace
} // namespace vellicor::integration
