/*
 * Walks an absolute path from its first component down, checking each prefix with lstat, and
 * starts over on the resolved target of a link.
 */
#include "SafeFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vellicor {
namespace {

bool NoOneElseCanChange(const std::string& path, int depth) {
    if (path.empty() || path.front() != '/' || depth > 8) return false;
    const uid_t self = ::geteuid();
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        struct stat info {};
        // A missing part ends the walk with true; any other failure refuses.
        if (::lstat(part.c_str(), &info) != 0) return errno == ENOENT;
        if (info.st_uid != self && info.st_uid != 0) return false;
        if (S_ISLNK(info.st_mode)) {
            char real[PATH_MAX];
            if (!::realpath(part.c_str(), real) || !NoOneElseCanChange(real, depth + 1)) return false;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) return true;
        // Write permission for group or others passes just with the sticky bit: 1777 is accepted,
        // 0777 refused.
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) && !(info.st_mode & S_ISVTX)) return false;
    }
    return true;
}

} // namespace

bool NoOneElseCanChange(const std::string& path) { return NoOneElseCanChange(path, 0); }

} // namespace vellicor
