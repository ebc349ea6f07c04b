#pragma once
// Debian's smbd on 127.0.0.1, on a port of its own, with a private configuration and private state,
// lock, pid, cache and log folders under a given folder: no system service is touched. Used by the
// end-to-end tests of the command line and of the window, which skip when it cannot start. Stop ends
// smbd and every process it started, the on-demand RPC helpers (samba-dcerpcd, rpcd_*) included.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "SambaPrograms.h"
#include "TestProcesses.h"
#include "ProgramRunner.h"

namespace live_smbd {

inline const std::string kSmbd = vellicor::samba::FindProgram("smbd");
inline const std::string kSmbclient = vellicor::samba::FindProgram("smbclient");
inline const std::string kSmbcontrol = vellicor::samba::FindProgram("smbcontrol");

// Which of the server's programs is missing; empty when all are there.
inline std::string MissingTool() {
    for (const auto& [name, tool] : {std::pair{"smbd", &kSmbd}, std::pair{"smbclient", &kSmbclient}, std::pair{"smbcontrol", &kSmbcontrol}})
        if (tool->empty()) return std::string(name) + " is not installed";
    return {};
}

// A port nobody listens on now: the system picks it for a socket that is closed again.
inline int FreePort() {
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

class Server {
public:
    explicit Server(std::filesystem::path root) : root_(std::move(root)) {}
    ~Server() { Stop(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // The [global] section a private server needs; shares follow it in the file.
    std::string GlobalSection() const {
        const auto folder = [this](const char* sub) { return (root_ / sub).string(); };
        return "[global]\n"
               "   netbios name = VELLTEST\n"
               "   workgroup = VELLWG\n"
               "   server role = standalone server\n"
               "   interfaces = 127.0.0.1\n"
               "   bind interfaces only = yes\n"
               "   smb ports = " + std::to_string(port_) + "\n" +
               "   lock directory = " + folder("lock") + "\n" +
               "   state directory = " + folder("state") + "\n" +
               "   cache directory = " + folder("cache") + "\n" +
               "   pid directory = " + folder("pid") + "\n" +
               "   private dir = " + folder("private") + "\n" +
               "   binddns dir = " + folder("private") + "\n" +
               "   ncalrpc dir = " + folder("ncalrpc") + "\n" +
               "   log file = " + folder("log") + "/log.%m\n" +
               "   load printers = no\n"
               "   printcap name = /dev/null\n"
               "   disable spoolss = yes\n"
               "   map to guest = bad user\n";
    }

    // Picks the port and makes the folders; call before GlobalSection. False: no free port.
    bool Prepare() {
        port_ = FreePort();
        for (const char* sub : {"lock", "state", "cache", "pid", "private", "ncalrpc", "log", "share", "tmp"})
            std::filesystem::create_directories(root_ / sub);
        return port_ != 0;
    }

    // Starts smbd on configuration and waits until it answers. False, with Output() saying why, when not.
    bool Start(const std::string& configuration) {
        configuration_ = configuration;
        const std::string out = (root_ / "smbd.out").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);  // its own process group, so the helpers smbd forks go with it
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execl(kSmbd.c_str(), kSmbd.c_str(), "--foreground", "--no-process-group", "-s", configuration_.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            if (!Listing().empty()) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        noAnswer_ = true;
        return false;
    }
    // After a Start that failed: smbd runs but never listed its shares within the limit. That is a
    // fault of the server under test, not a missing tool: the test fails rather than skips.
    bool NoAnswer() const { return noAnswer_; }

    void Stop() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        EndHelpers();
    }

    // What still runs with this server's configuration on its command line; empty once Stop is done.
    std::vector<vellicor::processes::Found> Remaining() const {
        return configuration_.empty() ? std::vector<vellicor::processes::Found>{}
                                      : vellicor::processes::Naming(configuration_);
    }

    // The share list smbclient prints, or "" while the server does not answer.
    std::string Listing() const {
        const vellicor::RunResult r = vellicor::RunProgram(
            {kSmbclient, "-L", "127.0.0.1", "-p", std::to_string(port_), "-N", "-s", configuration_},
            std::chrono::seconds(30));
        return r.Succeeded() ? r.out : std::string();
    }
    // Whether the listing comes to show share (present) or not within a limit: a reload is a message
    // smbd acts on a moment later.
    bool Lists(const std::string& share, bool present) const {
        for (int i = 0; i < 100; ++i) {
            const std::string listing = Listing();
            const bool found = listing.find("\n\t" + share + " ") != std::string::npos;
            if (!listing.empty() && found == present) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string Output() const {
        std::ifstream in(root_ / "smbd.out", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    int Port() const { return port_; }
    const std::filesystem::path& Root() const { return root_; }

private:
    // smbd starts samba-dcerpcd and its rpcd_* workers on demand in a session of their own, out of
    // reach of the process group: they are found by the configuration they were given.
    void EndHelpers() {
        if (configuration_.empty()) return;
        for (const int signal : {SIGTERM, SIGKILL}) {
            const std::vector<vellicor::processes::Found> left = vellicor::processes::Naming(configuration_);
            if (left.empty()) return;
            for (const vellicor::processes::Found& process : left) ::kill(process.pid, signal);
            vellicor::processes::LeftNaming(configuration_, std::chrono::milliseconds(3000));
        }
    }

    std::filesystem::path root_;
    std::string configuration_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool noAnswer_ = false;
};

} // namespace live_smbd
