#pragma once
// Network file systems in the mount table: on POSIX they play the part of a Windows drive or share.
#include <string>

namespace vellicor {

// The mount table read from here on (default /proc/self/mounts); tests point it at a file of their own.
void SetMountTable(const std::string& path);

// The mount point of the network file system (cifs, smb3, nfs, nfs4, fuse.sshfs) that holds path,
// without a trailing "/"; empty when the file is local or the table cannot be read.
std::string NetworkMountOf(const std::string& path);

// A picked file's path as the server sees it: a Windows "X:" drive or "\\server\share", or the
// network mount point holding it, taken off, and every backslash turned into "/".
std::string PathOnServer(const std::string& localPath);

} // namespace vellicor
