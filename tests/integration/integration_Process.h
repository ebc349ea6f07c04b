#pragma once
// Running vellicor-conf and testparm as a user would, and fixture files in a private folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "SambaPrograms.h"
#include "TestFiles.h"

namespace vellicor::integration {

using testfiles::ReadBytes;

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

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

// A private temporary folder for one run or one test.
class TempFolder : public testfiles::TempFolder {
public:
    TempFolder() : testfiles::TempFolder("vellicor-integration") {}
};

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
    TempFolder capture;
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
    if (outputTo.empty()) result.out = ReadBytes(outFile);
    result.err = ReadBytes(errFile);
    return result;
}

// vellicor-conf with the arguments, its working folder in tmpDir.
inline Result Conf(const std::vector<std::string>& args, const std::string& tmpDir, unsigned timeLimit = 120,
                   const std::string& outputTo = "") {
    std::vector<std::string> full = {VELLICOR_CONF};
    full.insert(full.end(), args.begin(), args.end());
    return Run(full, tmpDir, timeLimit, outputTo);
}

using samba::FindTestparm;  // testparm on the PATH or in the usual places; empty when it is not installed

} // namespace vellicor::integration
