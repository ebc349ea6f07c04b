// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Debian's sshd on 127.0.0.1, on a free port, with a host key, a client key, its sshd_config and an
// ssh_config for the client all generated into a given folder: no system service and no ~/.ssh is
// touched. Clients reach it with SshCommand() (ssh -F the private ssh_config), which knows only that
// config's known hosts and key. Sessions log in as the user running the test. Stop ends sshd and
// every process it started (one per connection, and what those run), found as its descendants: sshd
// starts them in sessions of their own, out of reach of its process group.
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "LiveSmbd.h"
#include "ProgramRunner.h"
#include "TestProcesses.h"

namespace live_sshd {

inline std::string FindSshProgram(const std::string& name) {
    for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"})
        if (::access((folder + name).c_str(), X_OK) == 0) return folder + name;
    return {};
}

inline const std::string kSshd = FindSshProgram("sshd");  // absolute: sshd re-executes itself
inline const std::string kSsh = FindSshProgram("ssh");
inline const std::string kSshKeygen = FindSshProgram("ssh-keygen");

// The processes whose parent is pid, and theirs, from /proc.
inline std::vector<pid_t> Descendants(pid_t pid) {
    std::vector<pid_t> found{pid};
    for (std::size_t next = 0; next < found.size(); ++next) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const std::string stat = vellicor::processes::CommandLineOf(entry.path() / "stat");
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            // "pid (name) state ppid ..."
            const std::size_t ppidAt = stat.find(' ', close + 2);
            if (ppidAt != std::string::npos && std::atol(stat.c_str() + ppidAt + 1) == found[next])
                found.push_back(static_cast<pid_t>(std::atol(name.c_str())));
        }
    }
    found.erase(found.begin());
    return found;
}

class Server {
public:
    explicit Server(std::filesystem::path root) : root_(std::move(root)) {}
    ~Server() { Stop(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Makes the keys and configs and starts sshd; SessionEnvironment's "NAME=value" entries are set in
    // every session it gives (the private cache and temporary folders of a test). False, with Why()
    // saying what is missing or what sshd said, when it does not listen within a few seconds.
    bool Start(const std::vector<std::string>& SessionEnvironment = {}) {
        if (kSshd.empty() || kSsh.empty() || kSshKeygen.empty()) return Refuse("OpenSSH's sshd, ssh or ssh-keygen is not installed");
        // sshd run by root needs its privilege separation folder, which the system's service makes at
        // its start; an empty folder of root's, left for it.
        if (::geteuid() == 0) {
            std::error_code error;
            std::filesystem::create_directories("/run/sshd", error);
        }
        port_ = live_smbd::FreePort();
        if (port_ == 0) return Refuse("no free port");
        for (const char* key : {"host_key", "client_key"}) {
            const vellicor::RunResult made = vellicor::RunProgram(
                {kSshKeygen, "-q", "-t", "ed25519", "-N", "", "-C", key, "-f", Path(key)}, std::chrono::seconds(20));
            if (!made.Succeeded()) return Refuse(std::string("ssh-keygen could not make a key: ") + made.err);
        }
        std::filesystem::copy_file(Path("client_key.pub"), Path("authorized_keys"));
        const passwd* user = ::getpwuid(::geteuid());
        if (!user) return Refuse("the running user has no name");
        user_ = user->pw_name;
        std::ofstream(Path("sshd_config")) << "Port " << port_ << "\nListenAddress 127.0.0.1\n"
                                           << "HostKey " << Path("host_key") << "\n"
                                           << "AuthorizedKeysFile " << Path("authorized_keys") << "\n"
                                           << "PidFile " << Path("sshd.pid") << "\n"
                                           << "AllowUsers " << user_ << "\n"
                                           << "StrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                                           << "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n"
                                           << "PrintMotd no\nPrintLastLog no\nLogLevel ERROR\n"
                                           << (SessionEnvironment.empty() ? "" : "SetEnv") << Joined(SessionEnvironment)
                                           << "\n";
        std::ofstream(Path("ssh_config")) << "Host *\n  IdentityFile " << Path("client_key") << "\n"
                                          << "  IdentitiesOnly yes\n  IdentityAgent none\n"
                                          << "  UserKnownHostsFile " << Path("known_hosts") << "\n"
                                          << "  GlobalKnownHostsFile /dev/null\n  UpdateHostKeys no\n"
                                          << "  LogLevel ERROR\n";
        TrustHostKey(true);
        const std::string out = Path("sshd.out");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            const std::string config = Path("sshd_config");
            ::execl(kSshd.c_str(), kSshd.c_str(), "-D", "-e", "-f", config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Listens()) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return Refuse("sshd did not start: " + Output());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Stop();
        return Refuse("sshd did not listen within 10 seconds: " + Output());
    }

    // Puts the host's key in the client's known hosts, or leaves them empty (an unknown host).
    void TrustHostKey(bool trusted) const {
        std::ifstream in(Path("host_key.pub"));
        const std::string key{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::ofstream(Path("known_hosts"), std::ios::trunc) << (trusted ? "[127.0.0.1]:" + std::to_string(port_) + " " + key : "");
    }

    // What VELLICOR_SSH_COMMAND (or GIT_SSH_COMMAND, or ansible's ssh) is given to reach this server.
    std::string SshCommand() const { return kSsh + " -F '" + Path("ssh_config") + "'"; }
    std::string SshConfig() const { return Path("ssh_config"); }
    std::string ClientKey() const { return Path("client_key"); }
    std::string KnownHosts() const { return Path("known_hosts"); }
    int Port() const { return port_; }
    const std::string& User() const { return user_; }
    const std::string& Why() const { return why_; }

    std::string Output() const {
        std::ifstream in(Path("sshd.out"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // What sshd started that still runs: its connections and their sessions.
    std::vector<pid_t> Sessions() const { return pid_ > 0 ? Descendants(pid_) : std::vector<pid_t>{}; }

    void Stop() {
        if (pid_ <= 0) return;
        const std::vector<pid_t> sessions = Descendants(pid_);
        ::kill(-pid_, SIGTERM);
        for (const pid_t session : sessions) ::kill(session, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        for (const pid_t session : sessions)
            if (!vellicor::processes::EndsWithin(session, std::chrono::milliseconds(2000))) ::kill(session, SIGKILL);
        pid_ = -1;
    }

private:
    std::string Path(const char* name) const { return (root_ / name).string(); }
    bool Refuse(std::string why) {
        why_ = std::move(why);
        return false;
    }
    static std::string Joined(const std::vector<std::string>& entries) {
        std::string line;
        for (const std::string& entry : entries) line += " \"" + entry + "\"";
        return line;
    }
    bool Listens() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return connected;
    }

    std::filesystem::path root_;
    std::string user_, why_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace live_sshd
