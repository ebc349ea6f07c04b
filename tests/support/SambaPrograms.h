#pragma once
// Samba's programs as the tests find them (on PATH, else where Debian installs them), and stand-ins
// put first on PATH for a test's length, for a program the code looks up by name.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolders.h"
#include "TestFiles.h"

namespace vellicor::samba {

// The program name on PATH or in the usual places; empty when it is not installed.
inline std::string FindProgram(const std::string& name) {
    std::vector<std::string> dirs;
    if (const char* path = std::getenv("PATH")) {
        std::istringstream in(path);
        for (std::string dir; std::getline(in, dir, ':');)
            if (!dir.empty()) dirs.push_back(dir);
    }
    for (const char* dir : {"/usr/bin", "/usr/sbin", "/usr/local/bin", "/bin"}) dirs.push_back(dir);
    for (const std::string& dir : dirs) {
        const std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

inline std::string FindTestparm() { return FindProgram("testparm"); }

// A folder of shell scripts first on PATH while it lives; PATH is as it was afterwards.
class StandInsOnPath {
public:
    StandInsOnPath() {
        if (const char* path = std::getenv("PATH")) {
            hadPath_ = true;
            oldPath_ = path;
        }
        const std::string path = folder_.Path().string() + (hadPath_ ? ":" + oldPath_ : std::string());
        ::setenv("PATH", path.c_str(), 1);
    }
    ~StandInsOnPath() {
        if (hadPath_) ::setenv("PATH", oldPath_.c_str(), 1);
        else ::unsetenv("PATH");
    }
    StandInsOnPath(const StandInsOnPath&) = delete;
    StandInsOnPath& operator=(const StandInsOnPath&) = delete;

    // A program name that runs script with /bin/sh; its path.
    std::string Add(const std::string& name, const std::string& script) const {
        const std::string path = folder_.Write(name, "#!/bin/sh\n" + script);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    // Where the stand-ins are, for files of the test's own.
    std::string Folder() const { return folder_.Path().string(); }

private:
    testfiles::TempFolder folder_{"vellicor-programs"};
    bool hadPath_ = false;
    std::string oldPath_;
};

} // namespace vellicor::samba
