#pragma once
// Saving a file the user may not write: the administrator helper, started through pkexec, copies a
// working copy the user prepared over the target. Nothing else in the program runs as root.
#include <chrono>
#include <string>
#include <vector>

namespace vellicor {

enum class AdministratorSaveStatus {
    Saved,
    NoElevation,   // pkexec (or the helper) is not installed
    Cancelled,     // the user dismissed the authentication
    NotAuthorized, // the authentication failed or polkit said no
    Refused,       // the helper refused the file (not in the Samba folder, not a regular file, ...)
    Failed,        // anything else: a time-out, a usage error
};

struct AdministratorSaveResult {
    AdministratorSaveStatus Status = AdministratorSaveStatus::Failed;
    std::string Message; // one line for the user; empty when saved
    bool Saved() const { return Status == AdministratorSaveStatus::Saved; }
};

struct AdministratorSaveOptions {
    // What gives the helper administrator rights; the helper's path and arguments follow it. Tests put a
    // stand-in here that runs the helper directly.
    std::vector<std::string> Elevation{"/usr/bin/pkexec"};
    // Empty: FindSaveHelper(the running program's folder).
    std::string Helper;
    // Long, as a person answers the authentication dialog meanwhile.
    std::chrono::milliseconds Limit{std::chrono::minutes(10)};
};

// The helper for a program in programFolder: the installed one (programFolder/../libexec/vellicor/), else
// the one of the build tree (programFolder/../helper/, beside src/cli and src/app). Empty when neither is.
std::string FindSaveHelper(const std::string& programFolder);

// The folder of the running program; empty when the system does not say.
std::string RunningProgramFolder();

// Copies bytesFile (the exact bytes to write, a regular file of the calling user) over target as root.
// target is left as it was unless Saved.
AdministratorSaveResult CopyOutAsAdministrator(const std::string& bytesFile, const std::string& target,
                                               const AdministratorSaveOptions& options = {});

// The same for bytes in memory: writes them to a private temporary file first and removes it after.
AdministratorSaveResult SaveAsAdministrator(const std::string& bytes, const std::string& target,
                                            const AdministratorSaveOptions& options = {});

// Whether the user's own save can replace target: the file (through its links) is writable or absent,
// and its folder is writable, as the replacement creates a temporary file there.
bool CanWriteDirectly(const std::string& target);

} // namespace vellicor
