#pragma once
// What the administrator helper checks before it writes anything as root. Each check returns an empty
// string when it passes, else the one line the helper prints.
#include <string>
#include <sys/types.h>
#include <vector>

#include "SambaConfigFile.h"

namespace vellicor::helper {

// The user who asked pkexec to run the helper, from PKEXEC_UID as pkexec sets it: digits only.
bool ParseCallerUid(const char* text, uid_t& uid);

// Reads the working copy at path: a regular file, not a symbolic link, owned by caller.
std::string ReadCallerSource(const std::string& path, uid_t caller, std::string& bytes);

// The file path names once every symbolic link in it is resolved; its folder must exist. The file
// itself may be absent.
std::string ResolveTarget(const std::string& path, std::string& resolved);

// The CONFIGFILE line of `smbd -b` output (SambaConfigFile.h, shared with the window).
using vellicor::ConfigFileFromBuildInfo;

// The folders a target may lie in, symbolic links resolved: the compiled-in ones that exist and the
// folder of the configuration file the installed smbd reports. Never "/".
std::vector<std::string> AllowedFolders();

// Whether resolved (already free of links) is one of folders' files or lies below one of them.
bool LiesInside(const std::string& resolved, const std::vector<std::string>& folders);

} // namespace vellicor::helper
