/*
 * Asks the installed smbd for its build information, takes the path after CONFIGFILE: from it, and
 * falls back to the usual path when no absolute one comes back.
 */
#include "SambaConfigFile.h"

#include <chrono>
#include <cstring>
#include <sstream>
#include <unistd.h>

#include "ProgramRunner.h"

namespace vellicor {

std::string ConfigFileFromBuildInfo(const std::string& buildInfo) {
    std::istringstream lines(buildInfo);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t key = line.find("CONFIGFILE:");
        if (key == std::string::npos) continue;
        const size_t start = line.find_first_not_of(" \t", key + std::strlen("CONFIGFILE:"));
        // The first line with the key decides: when nothing follows it, the result is empty and
        // later lines are not searched.
        if (start == std::string::npos) return {};
        const size_t end = line.find_last_not_of(" \t\r");
        return line.substr(start, end - start + 1);
    }
    return {};
}

std::string InstalledConfigFile() {
    if (::access(kInstalledSmbd, X_OK) != 0) return {};
    // A run that fails or exceeds five seconds counts as no answer.
    const RunResult run = RunProgram({kInstalledSmbd, "-b"}, std::chrono::milliseconds(5000));
    return run.Succeeded() ? ConfigFileFromBuildInfo(run.out) : std::string();
}

std::string SambaConfigurationFile() {
    const std::string reported = InstalledConfigFile();
    return !reported.empty() && reported.front() == '/' ? reported : std::string("/etc/samba/smb.conf");
}

} // namespace vellicor
