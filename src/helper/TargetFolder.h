#pragma once
// The target's folder opened once, below the folder of the Samba configuration, so that nothing the
// helper does after its checks goes through a path another user could change.
#include <string>
#include <sys/types.h>
#include <vector>

namespace vellicor::helper {

// The folder that holds the target, open, and the target's name in it.
struct OpenedTarget {
    int Folder = -1;   // the caller's to close
    std::string Name;  // a plain name in Folder
    std::string Shown; // the resolved path, for messages and the lock
};

// Opens the folder of target beneath one of allowed: the allowed folder once, then each folder below it
// with openat2 (no symbolic links, never above the folder it starts from), each held to FolderRefusal.
// A target that is a symbolic link root owns is followed, the same way, to a file that must also lie
// there. Empty when opened, else the one line the helper prints.
std::string OpenTargetFolder(const std::string& target, const std::vector<std::string>& allowed, OpenedTarget& opened);

} // namespace vellicor::helper
