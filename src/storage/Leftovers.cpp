#include "Leftovers.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vellicor {
namespace {

// Field 22 of /proc/<pid>/stat: the start time in clock ticks since boot; empty when unknown.
std::string StartTimeOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')'); // the command name may hold blanks and parentheses
    if (close == std::string::npos) return {};
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && (fields >> field); ++i)
        if (i == 22) return field;
    return {};
}

constexpr int SlotCount = 64;
constexpr size_t PathSize = 4096;
char slots[SlotCount][PathSize];
std::atomic<bool> used[SlotCount];

// Files first, then the folders they were in.
void RemoveRegistered(int signal) {
    for (bool folders : {false, true}) {
        for (int i = SlotCount - 1; i >= 0; --i) {
            if (!used[i].load()) continue;
            struct stat st;
            if (::lstat(slots[i], &st) != 0 || S_ISDIR(st.st_mode) != folders) continue;
            if (folders)
                ::rmdir(slots[i]);
            else
                ::unlink(slots[i]);
        }
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

const std::string& OwnMark() {
    static const std::string mark = std::to_string(::getpid()) + "-" + StartTimeOf(::getpid());
    return mark;
}

bool MarkIsLive(const std::string& mark) {
    const size_t dash = mark.find('-');
    if (dash == std::string::npos || dash == 0 || mark.find_first_not_of("0123456789-") != std::string::npos)
        return true;
    const long pid = std::stol(mark.substr(0, dash));
    if (!std::filesystem::exists("/proc/self/stat")) return true; // no way to tell: keep it
    const std::string start = StartTimeOf(pid);
    return !start.empty() && start == mark.substr(dash + 1);
}

void RemoveLeftoversOfGoneOwners(const std::string& folder, const std::string& prefix) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // "<pid>-<start>-" follows the prefix.
        const size_t pidEnd = name.find('-', prefix.size());
        const size_t startEnd = pidEnd == std::string::npos ? pidEnd : name.find('-', pidEnd + 1);
        if (startEnd == std::string::npos || pidEnd == prefix.size() || startEnd == pidEnd + 1) continue;
        const std::string mark = name.substr(prefix.size(), startEnd - prefix.size());
        if (mark == OwnMark() || MarkIsLive(mark)) continue;
        std::error_code ignored;
        std::filesystem::remove_all(it->path(), ignored);
    }
}

int RemoveOnSignal(const std::string& path) {
    if (path.size() >= PathSize) return -1;
    for (int i = 0; i < SlotCount; ++i) {
        if (used[i].load()) continue;
        std::memcpy(slots[i], path.c_str(), path.size() + 1);
        used[i].store(true);
        return i;
    }
    return -1;
}

void ForgetOnSignal(int slot) {
    if (slot >= 0 && slot < SlotCount) used[slot].store(false);
}

void InstallLeftoverCleanup() {
    struct sigaction action {};
    action.sa_handler = RemoveRegistered;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

} // namespace vellicor
