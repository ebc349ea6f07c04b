/*
 * Opens a file for display and reads pieces of it, doing its checks on the open descriptor and not
 * on the name, so the file that was checked is the file that is read even if the name is replaced
 * meanwhile. The constructor either passes all the checks or throws, and later reads use the same
 * descriptor.
 */
#include "ShownFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Error.h"
#include "IoError.h"

namespace {

// The user who started the program: the one sudo or pkexec ran it for, when it runs as root for them.
uid_t StartingUser() {
    const uid_t real = ::getuid();
    if (real != 0) return real;
    // Reached only when the real user is root. A value with anything after its digits is passed
    // over: "1000x" stops at the x, and the next variable is tried.
    for (const char* variable : {"PKEXEC_UID", "SUDO_UID"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        char* end = nullptr;
        const unsigned long uid = std::strtoul(value, &end, 10);
        if (end && *end == '\0') return static_cast<uid_t>(uid);
    }
    return real;
}

// Whether the user's own rights (not root's) let them read a file of this status.
bool UserMayRead(uid_t user, const struct stat& status) {
    if (user == 0) return true;
    // For the owner the owner's bit decides alone: a file of mode 0077 is refused to its owner
    // although everyone else may read it.
    if (status.st_uid == user) return status.st_mode & S_IRUSR;
    if (status.st_mode & S_IROTH) return true;
    if (!(status.st_mode & S_IRGRP)) return false;
    const struct passwd* account = ::getpwuid(user);
    if (!account) return false;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // When the room is too small the call fails and sets count to the number needed: for 70 groups
    // the first try fails with 64 places and the second has 70.
    if (::getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0) return false;
    }
    // Cuts off the unused places. They hold zero, which is root's group, and would otherwise match
    // any file of group 0.
    groups.resize(static_cast<std::size_t>(count));
    for (const gid_t group : groups)
        if (group == status.st_gid) return true;
    return false;
}

} // namespace

ShownFile::ShownFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        if (errno == ELOOP) throw vellicor::Error(path + " is a symbolic link; only the file itself is shown");
        vellicor::ThrowIoError(errno);
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        // Saved first because close may change errno. The destructor does not run for a
        // constructor that throws, so each failure below closes the descriptor itself.
        const int error = errno;
        ::close(fd_);
        vellicor::ThrowIoError(error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd_);
        throw vellicor::Error(path + " is not a regular file; it is not shown");
    }
    if (!UserMayRead(StartingUser(), status)) {
        ::close(fd_);
        vellicor::ThrowIoError(EACCES);
    }
    size_ = static_cast<std::uintmax_t>(status.st_size);
    inode_ = status.st_ino;
    device_ = status.st_dev;
}

ShownFile::~ShownFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::string ShownFile::Read(std::uintmax_t offset, std::uintmax_t count) const {
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < count) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof buffer, count - bytes.size()));
        // Reads at an explicit position, so calls do not depend on each other's order. A short
        // read just goes round again: 100000 bytes take at least two turns, 65536 and then 34464.
        const ssize_t got = ::pread(fd_, buffer, want, static_cast<off_t>(offset + bytes.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            vellicor::ThrowIoError(errno);
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

bool IsShownFileName(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}
