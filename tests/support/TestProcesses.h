// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The processes a test starts and looks for: programs run with their output captured or sent away,
// those of this machine whose command line holds a given text (a test's private configuration file,
// say), and whether one process still runs, so that nothing a test started outlives it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TempFolders.h"
#include "TestFiles.h"

namespace vellicor::processes {

// Starts a program with both output streams sent to /dev/null, in the environment of this process where
// each "NAME=value" of setting replaces or adds its variable; -1 when it cannot start. posix_spawn rather
// than fork: the test process is large under ASan, and a fork copies its page tables on each start.
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& setting = {}) {
    const auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment = setting;
    for (char** entry = environ; *entry; ++entry)
        if (std::none_of(setting.begin(), setting.end(),
                         [&](const std::string& set) { return name(set) == name(*entry); }))
            environment.emplace_back(*entry);
    std::vector<char*> envp, argv;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with its own TMPDIR (where vellicor-conf puts its working copy); captures both
// output streams, or sends the standard output to outputTo when given (such as /dev/full). A program
// still running after timeLimit seconds is killed (status -1), so a run that hangs fails its test
// instead of stopping the whole suite.
inline Result Run(const std::vector<std::string>& args, const std::string& tmpDir, unsigned timeLimit = 120,
                  const std::string& outputTo = "") {
    const testfiles::TempFolder capture("vellicor-run");
    const std::string outFile = outputTo.empty() ? (capture.Path() / "out").string() : outputTo;
    const std::string errFile = (capture.Path() / "err").string();
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        if (!tmpDir.empty()) setenv("TMPDIR", tmpDir.c_str(), 1);
        alarm(timeLimit);  // kept across exec; its signal ends the program
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Result result;
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (outputTo.empty()) result.out = testfiles::ReadBytes(outFile);
    result.err = testfiles::ReadBytes(errFile);
    return result;
}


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
