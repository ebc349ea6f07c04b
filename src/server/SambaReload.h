#pragma once
// Telling a running smbd to read its configuration again: `smbcontrol smbd reload-config`, run without a
// shell and within a time limit, by the user when that can reach the server, else through the
// administrator helper's one other job.
#include <chrono>
#include <string>
#include <vector>

#include "ProgramRunner.h"

namespace vellicor {

struct ReloadOptions {
    // Empty: "smbcontrol" on PATH, else /usr/bin/smbcontrol. Never a name from the configuration file.
    std::string Smbcontrol;
    // The smbd whose CONFIGFILE names the server's file; empty: "smbd" on PATH, else /usr/sbin/smbd.
    std::string Smbd;
    // What gives the helper administrator rights, and the helper (empty: FindSaveHelper), as for a save.
    std::vector<std::string> Elevation{"/usr/bin/pkexec"};
    std::string Helper;
    std::chrono::milliseconds Limit{std::chrono::seconds(15)};
    // Through the helper the limit includes the time a person needs to authenticate.
    std::chrono::milliseconds ElevatedLimit{std::chrono::minutes(10)};
};

struct ReloadResult {
    bool Reloaded = false;
    std::string Message;  // one line for the user when not reloaded ("smbd is not running ...")
};

// The smbcontrol to run for options.Smbcontrol; empty when there is none, and then no reload is offered.
std::string LocateSmbcontrol(const std::string& given = {});

// The configuration file the installed smbd reads: CONFIGFILE of `smbd -b`, else /etc/samba/smb.conf.
std::string ServerConfigurationFile(const ReloadOptions& options = {});

// Whether path (its links resolved) is the file the installed smbd reads.
bool IsServerConfiguration(const std::string& path, const ReloadOptions& options = {});

// The command that reloads the smbd reading configuration: for the server's own file
// `smbcontrol smbd reload-config`; for any other file `smbcontrol -s FILE smbd reload-config`, so that
// smbcontrol finds the pid and lock folders of the smbd started with that file. Empty without smbcontrol.
std::vector<std::string> ReloadCommand(const std::string& configuration, const ReloadOptions& options = {});

// Reloads the smbd that reads configuration. The server's own file, as a user other than root, goes
// through the helper (`vellicor-save-helper --reload`), which runs only the fixed command; any other file is
// reloaded as the user, who started that server.
ReloadResult ReloadSamba(const std::string& configuration, const ReloadOptions& options = {});

} // namespace vellicor
