/*
 * Lists the attribute names of one descriptor, then reads each value and sets it on the other, one
 * name at a time. Both readers ask for a size first and then fetch into a buffer of that size. On
 * failure they leave errno as the failing call set it, and CopyFileAttributes takes its result
 * from there.
 */
#include "FileAttributes.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/xattr.h>
#include <vector>

namespace vellicor {
namespace {

// A list that grew between the size query and the read is asked for again.
bool ReadNames(int fd, std::string& names) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) return false;
        names.resize(static_cast<size_t>(size));
        // A zero size must not reach the second call: it would be one more size query, whose
        // answer could exceed the buffer.
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

bool ReadValue(int fd, const char* name, std::vector<char>& value) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

} // namespace

int CopyFileAttributes(int from, int to) {
    std::string names;
    if (!ReadNames(from, names)) return errno == ENOTSUP ? 0 : errno;  // no attributes on this file system
    std::vector<char> value;
    // Each name ends with a zero byte: for "user.a\0user.b\0" at goes 0, 7 and then 14, the size,
    // which ends the loop.
    for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        const char* name = names.c_str() + at;
        const bool accessList = std::strcmp(name, "system.posix_acl_access") == 0;
        if (!ReadValue(from, name, value)) {
            if (accessList) return errno;
            continue;
        }
        if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0 && accessList) return errno;
    }
    return 0;
}

} // namespace vellicor
