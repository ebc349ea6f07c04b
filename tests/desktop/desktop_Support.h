#pragma once
// Running the built and the installed programs, and where an installation puts its files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TestFiles.h"

namespace vellicor::desktop {

namespace fs = std::filesystem;
using testfiles::ReadBytes;

inline constexpr std::chrono::milliseconds kLimit{120000};

// A program named without a folder, found on the PATH as a shell would; empty when missing.
inline std::string FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    dirs += ":/usr/bin:/usr/sbin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Runs argv with the window system offscreen and the program's cache and settings in home, so a
// test never touches the user's.
inline RunResult RunQuietly(std::vector<std::string> argv, const fs::path& home) {
    std::vector<std::string> full = {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0",
                                     "HOME=" + home.string(), "XDG_CACHE_HOME=" + (home / "cache").string(),
                                     "XDG_CONFIG_HOME=" + (home / "config").string(),
                                     "XDG_DATA_HOME=" + (home / "data").string(),
                                     "XDG_RUNTIME_DIR=" + home.string(), "TMPDIR=" + home.string()};
    full.insert(full.end(), argv.begin(), argv.end());
    return RunProgram(full, kLimit);
}

// Every distinct match of the first group of pattern in text.
inline std::set<std::string> Matches(const std::string& text, const std::string& pattern) {
    std::set<std::string> found;
    const std::regex expression(pattern, std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1].str());
    return found;
}

// The files an installation puts below its prefix (relative to it), and whether each is a program.
struct InstalledFile {
    std::string path;
    bool program;
};

inline std::vector<InstalledFile> InstalledFiles(bool withWindow) {
    const std::string id = VELLICOR_APP_ID;
    std::vector<InstalledFile> files = {
        {"bin/vellicor-conf", true},
        {"libexec/vellicor/vellicor-save-helper", true},
        {"share/polkit-1/actions/org.vellicor.save-configuration.policy", false},
        {"share/bash-completion/completions/vellicor-conf", false},
        {"share/lintian/overrides/vellicor", false},
    };
    if (!std::string(VELLICOR_MANUAL_FOLDER).empty()) {  // built only where scdoc is installed
        files.push_back({"share/man/man1/vellicor.1.gz", false});
        files.push_back({"share/man/man1/vellicor-conf.1.gz", false});
    }
    if (!withWindow) return files;
    for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"})
        files.push_back({"share/icons/hicolor/" + std::string(size) + "/apps/" + id + ".png", false});
    files.push_back({"share/icons/hicolor/scalable/apps/" + id + ".svg", false});
    files.push_back({"bin/vellicor", true});
    files.push_back({"share/vellicor/Icon32.rcc", false});
    files.push_back({"share/applications/" + id + ".desktop", false});
    files.push_back({"share/metainfo/" + id + ".metainfo.xml", false});
    files.push_back({"share/mime/packages/" + id + ".xml", false});
    return files;
}

} // namespace vellicor::desktop
