// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The processes a test starts and looks for: those of this machine whose command line holds a given
// text (a test's private configuration file, say), and whether one process still runs, so that
// nothing a test started outlives it.
#include <fcntl.h>
#include <unistd.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vellicor::processes {

struct Found {
    pid_t pid;
    std::string commandLine;  // its arguments joined by blanks
};

// The bytes of /proc/PID/cmdline; empty once the process is gone. Read with read(2): a file stream
// throws when the process ends between the open and the read (ESRCH).
inline std::string CommandLineOf(const std::filesystem::path& file) {
    std::string bytes;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return bytes;
}

// Every process (other than this one) whose arguments, joined by blanks, contain text.
inline std::vector<Found> Naming(const std::string& text) {
    std::vector<Found> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
        if (pid == ::getpid()) continue;
        std::string line = CommandLineOf(entry.path() / "cmdline");
        for (char& c : line)
            if (c == '\0') c = ' ';
        if (line.find(text) != std::string::npos) found.push_back({pid, line});
    }
    return found;
}

// Naming(text) once a process that was just sent a signal has had a moment to go; empty when none is left.
inline std::vector<Found> LeftNaming(const std::string& text,
                                     std::chrono::milliseconds patience = std::chrono::milliseconds(3000)) {
    const auto end = std::chrono::steady_clock::now() + patience;
    std::vector<Found> left = Naming(text);
    while (!left.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        left = Naming(text);
    }
    return left;
}

// Whether the process runs: it exists and is no zombie (one killed whose parent has not yet reaped it).
inline bool Running(pid_t pid) {
    const std::string stat = CommandLineOf("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

// Whether the process has stopped running within patience.
inline bool EndsWithin(pid_t pid, std::chrono::milliseconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (Running(pid)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// One line per process, for a failure's message.
inline std::string Describe(const std::vector<Found>& found) {
    std::string text;
    for (const Found& process : found) text += std::to_string(process.pid) + ": " + process.commandLine + "\n";
    return text;
}

} // namespace vellicor::processes
