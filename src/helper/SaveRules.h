#pragma once
// What the administrator helper checks before it writes anything as root. Each check returns an empty
// string when it passes, else the one line the helper prints.
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

#include "SambaConfigFile.h"
#include "TargetLock.h"

namespace vellicor::helper {

// The user who asked pkexec to run the helper, from PKEXEC_UID as pkexec sets it: digits only.
bool ParseCallerUid(const char* text, uid_t& uid);

// Reads the working copy at path with caller's rights (opened as caller, with caller's groups): a
// regular file, not a symbolic link, owned by caller, on a file system of files (not /proc, /sys and
// the like), of 16 MB at most.
std::string ReadCallerSource(const std::string& path, uid_t caller, std::string& bytes);

// path with its folder's symbolic links resolved and its own name kept as it is (a link there is the
// helper's to judge, relative to the folder it opened); the folder must exist.
std::string ResolveTarget(const std::string& path, std::string& resolved);

// --wait SECONDS, how long the helper waits for the target's lock (TargetLock.h, shared with vellicor-conf).
inline bool ParseWaitSeconds(const std::string& text, std::chrono::seconds& wait) {
    return ParseLockWaitSeconds(text, wait);
}

// The CONFIGFILE line of `smbd -b` output (SambaConfigFile.h, shared with the window).
using vellicor::ConfigFileFromBuildInfo;

// Of the candidate folders (their links already resolved), the ones a target may lie in: absolute, never
// "/" (a CONFIGFILE in "/" would otherwise open every file of the system), each once.
std::vector<std::string> UsableFolders(const std::vector<std::string>& candidates);

// The folders a target may lie in, symbolic links resolved: the compiled-in ones that exist and the
// folder of the configuration file the installed smbd reports. Never "/".
std::vector<std::string> AllowedFolders();

// Where a resolved target lies: below Top, through the subfolders Below (in order), named Name.
struct TargetPlace {
    std::string Top;
    std::vector<std::string> Below;
    std::string Name;
};

// Whether resolved is a file of one of folders or below one of them; never through "." or "..".
bool LocateInside(const std::string& resolved, const std::vector<std::string>& folders, TargetPlace& place);

// Whether the helper may write in a folder of this mode and owner on the way to a target: Samba's folder
// itself, else only a folder that root owns and no group or other user may write (anyone who could write
// in it could swap what root is about to write). Empty when it may, else why not, naming shown.
std::string FolderRefusal(mode_t mode, uid_t owner, bool sambaFolder, const std::string& shown);

} // namespace vellicor::helper
