#include "Leftovers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vellicor {
namespace {

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The pid of a mark's first part: digits only and within what a pid can be; names planted with any
// other number are no marks (they must not stop a run, nor be taken for a gone owner).
bool ParsePid(std::string_view digits, pid_t& pid) {
    if (!AllDigits(digits) || digits.size() > 10) return false;
    long long value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    if (value <= 0 || value > 0x7fffffff) return false;
    pid = static_cast<pid_t>(value);
    return true;
}

// Splits "<pid>-<start>" into its two parts; false when it is not one.
bool SplitMark(std::string_view mark, pid_t& pid, std::string_view& start) {
    const size_t dash = mark.find('-');
    if (dash == std::string_view::npos || !ParsePid(mark.substr(0, dash), pid)) return false;
    start = mark.substr(dash + 1);
    return AllDigits(start) && start.size() <= 20;
}

struct StartTime {
    OwnerState state = OwnerState::Unknown;  // Gone: no such process; Live: start holds its start time
    std::string start;
};

// Field 22 of <procFolder>/<pid>/stat: the start time in clock ticks since boot. A process that ended
// before or during the read is gone; one whose file cannot be read otherwise cannot be told.
StartTime StartTimeOf(pid_t pid, const std::string& procFolder) {
    const std::string path = procFolder + "/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {errno == ENOENT || errno == ESRCH ? OwnerState::Gone : OwnerState::Unknown, {}};
    char buffer[1024];
    size_t used = 0;
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer + used, sizeof buffer - 1 - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        used += static_cast<size_t>(got);
        if (used == sizeof buffer - 1) break;
    }
    ::close(fd);
    if (error) return {error == ESRCH || error == ENOENT ? OwnerState::Gone : OwnerState::Unknown, {}};
    const std::string_view stat(buffer, used);
    const size_t close = stat.rfind(')');  // the command name may hold blanks and parentheses
    if (close == std::string_view::npos) return {OwnerState::Unknown, {}};
    std::string_view rest = stat.substr(close + 1);
    for (int field = 3;; ++field) {
        const size_t begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos) return {OwnerState::Unknown, {}};
        rest.remove_prefix(begin);
        const size_t end = std::min(rest.find_first_of(" \n"), rest.size());
        if (field == 22) {
            if (!AllDigits(rest.substr(0, end))) return {OwnerState::Unknown, {}};
            return {OwnerState::Live, std::string(rest.substr(0, end))};
        }
        rest.remove_prefix(end);
    }
}

// Removes name in the folder fd holds, whatever it is; a folder with what is in it. Works relative to
// descriptors and follows no link, so what it removes cannot be moved elsewhere meanwhile; errors (an
// entry another run removed first) leave the rest as it is.
void RemoveEntry(int folderFd, const char* name, int depth) noexcept {
    if (::unlinkat(folderFd, name, 0) == 0 || (errno != EISDIR && errno != EPERM) || depth > 64) return;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        RemoveEntry(fd, entry->d_name, depth + 1);
    }
    ::closedir(folder);
    ::unlinkat(folderFd, name, AT_REMOVEDIR);
}

enum SlotState : int { Free, Filling, Taken };

constexpr int SlotCount = 64;
constexpr size_t PathSize = 4096;
char slots[SlotCount][PathSize];
std::atomic<int> slotStates[SlotCount];

constexpr int GroupCount = 16;
std::atomic<pid_t> groups[GroupCount];

// Children being started whose groups are not recorded yet, and the ending signal that came meanwhile.
std::atomic<int> childStarts{0};
std::atomic<int> deferredSignal{0};

// Children first, so none runs on once its files are gone; then files, then the folders they were in.
void RemoveRegistered(int signal) {
    const int savedErrno = errno;
    // Another thread may be between a child's start and its record: its EndChildStart raises the
    // signal again once the group is known. (The signal is stored before the count is read, and the
    // count dropped before the signal is read, so one of the two always sees the other.)
    deferredSignal.store(signal);
    if (childStarts.load() > 0) {
        errno = savedErrno;
        return;
    }
    for (auto& group : groups)
        if (const pid_t id = group.load(); id > 0) ::kill(-id, SIGKILL);
    for (bool folders : {false, true}) {
        for (int i = SlotCount - 1; i >= 0; --i) {
            if (slotStates[i].load() != Taken) continue;
            struct stat st;
            if (::lstat(slots[i], &st) != 0 || S_ISDIR(st.st_mode) != folders) continue;
            if (folders)
                ::rmdir(slots[i]);
            else
                ::unlink(slots[i]);
        }
    }
    errno = savedErrno;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

const std::string& OwnMark() {
    static const std::string mark = std::to_string(::getpid()) + "-" + StartTimeOf(::getpid(), "/proc").start;
    return mark;
}

OwnerState OwnerOf(const std::string& mark, const std::string& procFolder) {
    pid_t pid = 0;
    std::string_view start;
    if (!SplitMark(mark, pid, start)) return OwnerState::Unknown;
    // Without the listing itself, a missing entry says nothing of the process.
    if (::access((procFolder + "/self").c_str(), F_OK) != 0) return OwnerState::Unknown;
    const StartTime found = StartTimeOf(pid, procFolder);
    if (found.state != OwnerState::Live) return found.state;
    return found.start == start ? OwnerState::Live : OwnerState::Gone;
}

bool MarkIsLive(const std::string& mark) { return OwnerOf(mark) != OwnerState::Gone; }

void RemoveTree(const std::string& folder, const std::string& name) noexcept {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    RemoveEntry(fd, name.c_str(), 0);
    ::close(fd);
}

void RemoveLeftoversOfGoneOwners(const std::string& folder, const std::string& prefix) noexcept {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return;
    }
    try {
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view name = entry->d_name;
            if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
            // "<pid>-<start>-" follows the prefix.
            const size_t pidEnd = name.find('-', prefix.size());
            const size_t startEnd = pidEnd == std::string_view::npos ? pidEnd : name.find('-', pidEnd + 1);
            if (startEnd == std::string_view::npos) continue;
            const std::string mark(name.substr(prefix.size(), startEnd - prefix.size()));
            if (mark == OwnMark() || OwnerOf(mark) != OwnerState::Gone) continue;
            // What this user's runs made belongs to this user; another user's entry of such a name is
            // not ours to judge, even for root (whose runs see every process, where others may not).
            struct stat info {};
            if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != ::geteuid()) continue;
            RemoveEntry(fd, entry->d_name, 0);
        }
    } catch (...) {
        // Only memory can run out here; what was not looked at is looked at by the next run.
    }
    ::closedir(entries);
}

int RemoveOnSignal(const std::string& path) {
    if (path.size() >= PathSize) return -1;
    for (int i = 0; i < SlotCount; ++i) {
        int expected = Free;
        if (!slotStates[i].compare_exchange_strong(expected, Filling)) continue;
        std::memcpy(slots[i], path.c_str(), path.size() + 1);
        slotStates[i].store(Taken);
        return i;
    }
    return -1;
}

void ForgetOnSignal(int slot) {
    if (slot >= 0 && slot < SlotCount) slotStates[slot].store(Free);
}

int KillOnSignal(pid_t processGroup) {
    if (processGroup <= 0) return -1;
    for (int i = 0; i < GroupCount; ++i) {
        pid_t expected = 0;
        if (groups[i].compare_exchange_strong(expected, processGroup)) return i;
    }
    return -1;
}

void ForgetKillOnSignal(int slot) {
    if (slot >= 0 && slot < GroupCount) groups[slot].store(0);
}

void BeginChildStart() { childStarts.fetch_add(1); }

void EndChildStart() {
    if (childStarts.fetch_sub(1) != 1) return;
    if (const int signal = deferredSignal.load()) ::raise(signal);
}

void InstallLeftoverCleanup() {
    struct sigaction action {};
    action.sa_handler = RemoveRegistered;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

} // namespace vellicor
