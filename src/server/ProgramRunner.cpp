#include "ProgramRunner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Leftovers.h"

extern char** environ;

namespace vellicor {
namespace {

using Clock = std::chrono::steady_clock;

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int Get() const { return fd_; }
    bool Open() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Close-on-exec from the start, so a program another thread starts meanwhile inherits neither end.
int MakePipe(Fd& readEnd, Fd& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
    readEnd.Reset(ends[0]);
    writeEnd.Reset(ends[1]);
    return 0;
}

class SpawnSetup {
public:
    SpawnSetup() {
        okActions_ = ::posix_spawn_file_actions_init(&actions_) == 0;
        okAttributes_ = ::posix_spawnattr_init(&attributes_) == 0;
    }
    ~SpawnSetup() {
        if (okActions_) ::posix_spawn_file_actions_destroy(&actions_);
        if (okAttributes_) ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The child reads input (/dev/null when empty), writes into the two pipes (its standard output into /dev/null without
    // one: outFd -1), starts with default signal handling and an
    // empty signal mask whatever the caller blocks, and leads its own process group so a time-out can
    // kill what it started too.
    int Prepare(int outFd, int errFd, const std::string& input) {
        if (!okActions_ || !okAttributes_) return ENOMEM;
        int rc = ::posix_spawn_file_actions_addopen(&actions_, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
        if (!rc)
            rc = outFd < 0 ? ::posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0)
                           : ::posix_spawn_file_actions_adddup2(&actions_, outFd, 1);
        if (!rc) rc = ::posix_spawn_file_actions_adddup2(&actions_, errFd, 2);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        if (!rc) rc = ::posix_spawnattr_setsigmask(&attributes_, &none);
        if (!rc) rc = ::posix_spawnattr_setsigdefault(&attributes_, &all);
        if (!rc) rc = ::posix_spawnattr_setpgroup(&attributes_, 0);
        if (!rc)
            rc = ::posix_spawnattr_setflags(&attributes_,
                                            POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        return rc;
    }

    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool okActions_ = false, okAttributes_ = false;
};

// Reads what is there; closes the descriptor at its end or on a read error.
void Drain(Fd& fd, std::string& into) {
    char buffer[65536];
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got > 0) {
        into.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        fd.Close();
    }
}

int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

enum class Ended { Done, Deadline, Stopped };

// Collects both streams at once, so neither pipe fills up while the other is read, until both end, the
// deadline passes, or stopFd (when open) becomes readable.
Ended Collect(Fd& out, Fd& err, RunResult& result, Clock::time_point deadline, const Fd& stopFd) {
    while (out.Open() || err.Open()) {
        pollfd fds[3];
        Fd* owners[2];
        std::string* intos[2];
        nfds_t count = 0;
        auto watch = [&](Fd& fd, std::string& into) {
            if (!fd.Open()) return;
            fds[count] = pollfd{fd.Get(), POLLIN, 0};
            owners[count] = &fd;
            intos[count++] = &into;
        };
        watch(out, result.out);
        watch(err, result.err);
        const nfds_t streams = count;
        if (stopFd.Open()) fds[count++] = pollfd{stopFd.Get(), POLLIN, 0};
        const int timeout = MillisecondsUntil(deadline);
        if (timeout == 0) return Ended::Deadline;
        const int ready = ::poll(fds, count, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Ended::Deadline;
        if (count > streams && fds[streams].revents) return Ended::Stopped;
        for (nfds_t i = 0; i < streams; ++i)
            if (fds[i].revents) Drain(*owners[i], *intos[i]);
    }
    return Ended::Done;
}

// Waits for the child after both its streams ended (a program may close them and keep running), and
// leaves it unreaped: until it is reaped its process id, and so its group's, is given to no other
// process. Done when it exited.
Ended AwaitExit(pid_t pid, Clock::time_point deadline, const std::stop_token& stop) {
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        siginfo_t info{};
        const int done = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (done == 0 && info.si_pid == pid) return Ended::Done;
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return Ended::Done;  // reaped elsewhere (SIGCHLD ignored): nothing is left to wait for
        if (stop.stop_requested()) return Ended::Stopped;
        if (Clock::now() >= deadline) return Ended::Deadline;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
}

void Reap(pid_t pid, int& status) {
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            status = -1;
            return;
        }
    }
}

// A signal that ends this process kills the child's group too; it must not come between the child's
// start and that record, so the signals wait meanwhile.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&ending, signal);
        held_ = ::pthread_sigmask(SIG_BLOCK, &ending, &previous_) == 0;
    }
    ~EndingSignalsHeld() {
        if (held_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t previous_{};
    bool held_ = false;
};

} // namespace

RunResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    return RunProgramWith(argv, limit, RunOutput::Both);
}

RunResult RunProgramUnlessStopped(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                                  std::stop_token stop) {
    return RunProgramWith(argv, limit, RunOutput::Both, std::move(stop));
}

RunResult RunProgramWith(const std::vector<std::string>& argv, std::chrono::milliseconds limit, RunOutput output,
                         std::stop_token stop) {
    return RunProgramFrom(argv, {}, limit, output, std::move(stop));
}

RunResult RunProgramReading(const std::vector<std::string>& argv, const std::string& input,
                            std::chrono::milliseconds limit) {
    return RunProgramFrom(argv, input, limit, RunOutput::Both, {});
}

RunResult RunProgramFrom(const std::vector<std::string>& argv, const std::string& input, std::chrono::milliseconds limit,
                         RunOutput output, std::stop_token stop) {
    RunResult result;
    if (argv.empty() || argv[0].empty()) {
        result.startError = EINVAL;
        return result;
    }
    const Clock::time_point deadline = Clock::now() + limit;

    Fd outRead, outWrite, errRead, errWrite;
    SpawnSetup setup;
    int rc = output == RunOutput::Both ? MakePipe(outRead, outWrite) : 0;
    if (!rc) rc = MakePipe(errRead, errWrite);
    if (!rc) rc = setup.Prepare(outWrite.Get(), errWrite.Get(), input);
    // A stop wakes the wait below through a pipe of its own.
    Fd stopRead, stopWrite;
    if (!rc && stop.stop_possible()) rc = MakePipe(stopRead, stopWrite);
    if (rc) {
        result.startError = rc;
        return result;
    }
    if (stop.stop_requested()) {
        result.cancelled = true;
        return result;
    }
    const std::stop_callback wake(stop, [&stopWrite] {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(stopWrite.Get(), &byte, 1);
    });

    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const bool byPath = argv[0].find('/') != std::string::npos;
    int groupSlot = -1;
    {
        const EndingSignalsHeld held;
        BeginChildStart();
        rc = byPath ? ::posix_spawn(&pid, args[0], setup.Actions(), setup.Attributes(), args.data(), environ)
                    : ::posix_spawnp(&pid, args[0], setup.Actions(), setup.Attributes(), args.data(), environ);
        if (!rc) groupSlot = KillOnSignal(pid);  // the child leads its own group
        EndChildStart();  // a signal that came meanwhile now finds the group
    }
    outWrite.Close();
    errWrite.Close();
    if (rc) {
        result.startError = rc;
        return result;
    }
    result.started = true;

    int status = 0;
    Ended ended = Collect(outRead, errRead, result, deadline, stopRead);
    if (ended == Ended::Done) ended = AwaitExit(pid, deadline, stop);
    if (ended != Ended::Done) {
        (ended == Ended::Stopped ? result.cancelled : result.timedOut) = true;
        ::kill(-pid, SIGKILL);  // with whatever it started
        ::kill(pid, SIGKILL);
    }
    ForgetKillOnSignal(groupSlot);
    Reap(pid, status);
    if (status != -1 && WIFEXITED(status) && ended == Ended::Done) result.exitCode = WEXITSTATUS(status);
    if (status != -1 && WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
    return result;
}

std::string DescribeFailure(const RunResult& result, std::chrono::milliseconds limit) {
    if (result.cancelled) return "cancelled";
    if (!result.started) return std::strerror(result.startError ? result.startError : EINVAL);
    if (result.timedOut) return "timed out after " + std::to_string(limit.count()) + " ms";
    if (result.termSignal) return std::string("killed by signal ") + ::strsignal(result.termSignal);
    if (result.exitCode == 0) return {};
    if (result.exitCode < 0) return "its exit status is unknown";
    std::string text = "exit code " + std::to_string(result.exitCode);
    // The last line of stderr is where a program says what went wrong.
    std::string_view err = result.err;
    while (!err.empty() && (err.back() == '\n' || err.back() == '\r' || err.back() == ' ')) err.remove_suffix(1);
    const size_t lineStart = err.find_last_of('\n');
    if (lineStart != std::string_view::npos) err.remove_prefix(lineStart + 1);
    if (!err.empty()) text.append(": ").append(err.substr(0, 200));
    return text;
}

} // namespace vellicor
