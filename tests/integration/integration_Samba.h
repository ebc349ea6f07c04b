#pragma once
// Samba's reading of a file as testparm prints it, vellicor-conf's reading as "show" prints it, both
// brought to one form, and many runs of the two programs at once.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "integration_Process.h"

namespace vellicor::integration {

// section as testparm prints it -> parameter -> value.
using SambaView = std::map<std::string, std::map<std::string, std::string>>;

// The sections and values of "testparm -s [-v]" output (parameters are tab-indented "key = value").
inline SambaView ParseTestparmView(const std::string& output) {
    SambaView view;
    std::string section;
    for (const std::string& line : SplitLines(output)) {
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            view[section];
        } else if (const auto equals = line.find(" = "); !line.empty() && line[0] == '\t' && equals != std::string::npos) {
            view[section][line.substr(1, equals - 1)] = line.substr(equals + 3);
        } else if (!line.empty() && line[0] == '\t' && line.size() >= 3 && line.compare(line.size() - 2, 2, " =") == 0) {
            view[section][line.substr(1, line.size() - 3)] = "";  // an empty value, should the blank go
        }
    }
    return view;
}

// A share's value in "testparm -s -v" output: testparm prints a share's parameter only where it
// differs from the global section's, which -v prints whole.
inline std::string SambaValue(const SambaView& view, const std::string& section, const std::string& parameter) {
    if (const auto share = view.find(section); share != view.end())
        if (const auto value = share->second.find(parameter); value != share->second.end()) return value->second;
    if (const auto global = view.find("global"); global != view.end())
        if (const auto value = global->second.find(parameter); value != global->second.end()) return value->second;
    return "(not printed)";
}

// "key = value" lines of vellicor-conf show; a text show leaves out is empty.
inline std::map<std::string, std::string> ParseShow(const std::string& output) {
    std::map<std::string, std::string> values;
    for (const std::string& line : SplitLines(output))
        if (const auto equals = line.find(" = "); equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 3);
    return values;
}

inline std::string ShowValue(const std::map<std::string, std::string>& show, const std::string& parameter) {
    const auto value = show.find(parameter);
    return value == show.end() ? std::string() : value->second;
}

inline std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One form for both programs: flags as yes/no ("Yes", "no"), with a flag's third word "auto";
// masks as four or more octal digits ("0755", "755", "00755"); any other text as it is.
inline std::string Normalized(const std::string& parameter, const std::string& value) {
    const std::string lower = Lower(value);
    if (lower == "yes" || lower == "no" || lower == "auto") return lower;
    if (parameter == "create mask" && !value.empty() &&
        value.find_first_not_of("01234567") == std::string::npos) {
        char octal[32];
        std::snprintf(octal, sizeof octal, "%04lo", std::strtoul(value.c_str(), nullptr, 8));
        return octal;
    }
    return value;
}

// The lines of old and new as a "diff" of the removed ("< ") and added ("> ") lines with their
// numbers, from a longest common subsequence; for messages.
inline std::string LineDiff(const std::string& oldText, const std::string& newText) {
    const std::vector<std::string> a = SplitLines(oldText), b = SplitLines(newText);
    std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::string diff;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i, ++j;
        } else if (j < b.size() && (i == a.size() || common[i][j + 1] >= common[i + 1][j])) {
            diff += "> " + std::to_string(j + 1) + ": " + b[j] + "\n";
            ++j;
        } else {
            diff += "< " + std::to_string(i + 1) + ": " + a[i] + "\n";
            ++i;
        }
    }
    return diff;
}

// Runs the commands, up to parallel at a time, each with TMPDIR as Run gives it and killed after
// timeLimit seconds (status -1); the results in the order given. posix_spawn, as a fork of a large
// test program under the address sanitizer costs more than the run itself.
inline std::vector<Result> RunAll(const std::vector<std::vector<std::string>>& commands, const std::string& tmpDir,
                                  unsigned parallel = std::max(2u, std::thread::hardware_concurrency()),
                                  unsigned timeLimit = 120) {
    TempFolder capture;
    std::vector<Result> results(commands.size());
    auto file = [&](size_t index, const char* stream) {
        return (capture.Path() / (std::to_string(index) + stream)).string();
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("TMPDIR=", 0) != 0) environment.push_back(*entry);
    if (!tmpDir.empty()) environment.push_back("TMPDIR=" + tmpDir);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    struct Running {
        size_t index;
        std::chrono::steady_clock::time_point deadline;
    };
    std::map<pid_t, Running> running;
    size_t next = 0;
    while (next < commands.size() || !running.empty()) {
        while (next < commands.size() && running.size() < parallel) {
            const std::string out = file(next, ".out"), err = file(next, ".err");
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            std::vector<char*> argv;
            for (const std::string& arg : commands[next]) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            pid_t child = 0;
            const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
            posix_spawn_file_actions_destroy(&actions);
            if (error != 0) {
                results[next].err = "cannot start " + commands[next].front();
                ++next;
                continue;
            }
            running[child] = {next++, std::chrono::steady_clock::now() + std::chrono::seconds(timeLimit)};
        }
        int status = 0;
        const pid_t child = waitpid(-1, &status, WNOHANG);
        if (child < 0) break;
        if (child == 0) {
            const auto now = std::chrono::steady_clock::now();
            for (const auto& [pid, run] : running)
                if (now > run.deadline) kill(pid, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const auto found = running.find(child);
        if (found == running.end()) continue;
        const size_t index = found->second.index;
        running.erase(found);
        results[index].status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        results[index].out = ReadBytes(file(index, ".out"));
        results[index].err = ReadBytes(file(index, ".err"));
        std::filesystem::remove(file(index, ".out"));
        std::filesystem::remove(file(index, ".err"));
    }
    return results;
}

} // namespace vellicor::integration
