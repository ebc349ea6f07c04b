#pragma once
// The server's form of a file picked on this workstation, as the file buttons enter it.
#include <string>

namespace vellicor {

// The picked path without its drive or network share and with "/" separators; on this platform a
// path under a network mount (cifs, smb3, nfs, nfs4, fuse.sshfs in the mount table) also loses the
// mount point, so a file picked on the mounted share of the server names its path there.
std::string ServerFormOfPickedFile(const std::string& pickedPath,
                                   const std::string& mountTable = "/proc/self/mounts");

} // namespace vellicor
