#pragma once
// Another program holding the save lock of a file: vellicor-lock-holder, started (as this user, or
// through setpriv as another) and ended by the test; the lock goes when the child is let go.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace vellicor::test {

class LockHolderChild {
public:
    // Starts Prefix (empty, or a program such as setpriv with its options) then the holder on File, which
    // waits at most Wait for the lock, and returns once the child holds it or has given up; what it said
    // (its error) is in Said().
    explicit LockHolderChild(const std::string& File, std::chrono::milliseconds Wait = std::chrono::seconds(10),
                             const std::vector<std::string>& Prefix = {}) {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0) return;
        if (::pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            return;
        }
        std::vector<std::string> args = Prefix;
        args.push_back(VELLICOR_LOCK_HOLDER);
        args.push_back(File);
        args.push_back(std::to_string(Wait.count()));
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_adddup2(&actions, output[1], 2);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        release_ = input[1];
        // Everything it says, until "locked" or its end; ten seconds at most.
        pollfd ready{output[0], POLLIN, 0};
        char buffer[512];
        while (pid_ > 0 && said_.find("locked\n") == std::string::npos && ::poll(&ready, 1, 10000) > 0) {
            const ssize_t got = ::read(output[0], buffer, sizeof buffer);
            if (got <= 0) break;
            said_.append(buffer, static_cast<size_t>(got));
        }
        ::close(output[0]);
        held_ = said_.find("locked\n") != std::string::npos;
    }
    ~LockHolderChild() { Release(); }
    LockHolderChild(const LockHolderChild&) = delete;
    LockHolderChild& operator=(const LockHolderChild&) = delete;

    // Ends the child, and with it its lock.
    void Release() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ <= 0) return;
        // It ends at once when its input closes; one that does not is ended after five seconds.
        pid_t ended = 0;
        for (int round = 0; round < 500 && (ended = ::waitpid(pid_, nullptr, WNOHANG)) == 0; ++round) ::usleep(10000);
        if (ended == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    bool Held() const { return held_; }
    pid_t Pid() const { return pid_; }
    const std::string& Said() const { return said_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
    std::string said_;
};

} // namespace vellicor::test
