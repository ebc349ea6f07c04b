#include "LockFilePlace.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "Error.h"
#include "FileIo.h"

namespace vellicor::lockfile {

namespace {

constexpr const char* kRootLockFolder = "/run/vellicor";

// No one but root may create, remove or rename a file in the folder.
bool RootsAlone(const struct stat& folder) {
    return folder.st_uid == 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A short name that stands for a file name of any length and bytes (64-bit FNV-1a).
std::string HashOf(const std::string& name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

// The root-only folder of the locks of root's files, made when it is not there yet.
Descriptor OpenRootLockFolder(const std::string& File) {
    if (::mkdir(kRootLockFolder, 0700) != 0 && errno != EEXIST)
        throw Error("cannot lock " + File + ": cannot create " + kRootLockFolder + ": " + std::strerror(errno));
    Descriptor folder(::open(kRootLockFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (folder.Get() < 0 || ::fstat(folder.Get(), &status) != 0)
        throw Error("cannot lock " + File + ": cannot open " + kRootLockFolder + ": " + std::strerror(errno));
    if (status.st_uid != 0 || (status.st_mode & 077) != 0)
        throw Error("cannot lock " + File + ": " + kRootLockFolder + " is not root's alone");
    return folder;
}

bool OwnedByAReplacer(const LockPlace& place, const struct stat& lock) {
    return place.anyOwner || std::find(place.owners.begin(), place.owners.end(), lock.st_uid) != place.owners.end();
}

bool Grants(const LockPlace& place, const struct stat& lock) {
    const bool owner = OwnedByAReplacer(place, lock);
    const mode_t granted = lock.st_mode & 0777;
    return owner && (granted & ~place.mode) == 0 && ((granted & 0070) == 0 || lock.st_gid == place.group);
}

} // namespace

LockPlace PlaceOf(const std::string& File) {
    // The file's own links once; the folder's links resolved, then the folder opened once.
    const std::string real = FollowLinks(File);
    const auto slash = real.rfind('/');
    const std::string name = slash == std::string::npos ? real : real.substr(slash + 1);
    const std::string shownFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : real.substr(0, slash);
    char* resolved = ::realpath(shownFolder.c_str(), nullptr);
    if (!resolved) throw Error("cannot lock " + File + ": its folder " + shownFolder + ": " + std::strerror(errno));
    const std::string folderPath = resolved;
    std::free(resolved);
    Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0)
        throw Error("cannot lock " + File + ": cannot open its folder " + folderPath + ": " + std::strerror(errno));
    return PlaceIn(std::move(folder), name, folderPath, File);
}

LockPlace PlaceIn(Descriptor folder, const std::string& name, const std::string& folderPath, const std::string& File) {
    struct stat folderStatus {};
    if (::fstat(folder.Get(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode))
        throw Error("cannot lock " + File + ": cannot examine its folder " + folderPath + ": " + std::strerror(errno));
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throw Error("cannot lock " + File + ": it names no file of its folder");

    LockPlace place;
    if (RootsAlone(folderStatus)) {
        if (::geteuid() != 0)
            throw Error("cannot lock " + File + ": its folder " + folderPath +
                        " is root's alone, so only the administrator takes its lock");
        place.folder = OpenRootLockFolder(File);
        // The folder and the name, not the file's inode: a save replaces the file by a rename.
        place.name = std::to_string(major(folderStatus.st_dev)) + "-" + std::to_string(minor(folderStatus.st_dev)) +
                     "-" + std::to_string(folderStatus.st_ino) + "-" + HashOf(name) + ".lock";
        place.path = std::string(kRootLockFolder) + "/" + place.name;
        place.owners = {0};
        place.rootsFolder = true;
        return place;
    }

    place.folder = std::move(folder);
    // A name too long to take the dot and the suffix stands for itself by its hash.
    place.name = "." + (name.size() + 6 > NAME_MAX ? HashOf(name) : name) + ".lock";
    place.path = (folderPath == "/" ? "" : folderPath) + "/" + place.name;
    struct stat target {};
    if (::fstatat(place.folder.Get(), name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
        // Those who may write the file, and no one else, may open its lock.
        place.owner = target.st_uid;
        place.group = target.st_gid;
        place.mode = 0600 | ((target.st_mode & S_IWGRP) ? 0060 : 0) | ((target.st_mode & S_IWOTH) ? 0006 : 0);
        place.owners = {0, target.st_uid, folderStatus.st_uid};
    } else {
        place.owner = ::geteuid();
        place.group = ::getegid();
        place.owners = {0, folderStatus.st_uid};
    }
    // Whoever may replace the file may have made it: in a folder without the sticky bit, those who may
    // write the folder (group writers are not told apart from others here). Root then gives it to the
    // file's owner.
    place.anyOwner = (folderStatus.st_mode & S_ISVTX) == 0 && (folderStatus.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (::geteuid() != 0) place.owners.push_back(::geteuid());
    return place;
}

Descriptor OpenLockFile(const LockPlace& place, const std::string& File) {
    const bool root = ::geteuid() == 0;
    const int dir = place.folder.Get();
    const char* name = place.name.c_str();
    // Each round that finds the lock file gone or replaced meanwhile tries again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // O_NONBLOCK: a named pipe planted as the lock file does not stop the open.
        Descriptor fd(::openat(dir, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.Get() < 0 && errno == ENOENT) {
            fd = Descriptor(::openat(dir, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, place.mode));
            if (fd.Get() < 0 && errno == EEXIST) continue;
            if (fd.Get() < 0)
                throw Error("cannot lock " + File + ": cannot create " + place.path + ": " + std::strerror(errno));
            // The file's owner and group, for its group's writers; the mode the umask may have narrowed.
            const bool owned = ::fchown(fd.Get(), root ? place.owner : static_cast<uid_t>(-1), place.group) == 0;
            if (!owned && root)
                throw Error("cannot lock " + File + ": cannot give " + place.path + " its owner: " + std::strerror(errno));
            if (::fchmod(fd.Get(), owned ? place.mode : 0600) != 0)
                throw Error("cannot lock " + File + ": cannot set the mode of " + place.path + ": " + std::strerror(errno));
            return fd;
        }
        if (fd.Get() < 0 && errno == ELOOP && root) {
            ::unlinkat(dir, name, 0);  // a symbolic link where the lock file belongs
            continue;
        }
        if (fd.Get() < 0)
            throw Error("cannot lock " + File + ": cannot open " + place.path + ": " + std::strerror(errno));
        struct stat lock {};
        if (::fstat(fd.Get(), &lock) != 0)
            throw Error("cannot lock " + File + ": cannot examine " + place.path + ": " + std::strerror(errno));
        if (S_ISREG(lock.st_mode) && lock.st_nlink == 0) continue;  // its holder let go and removed it
        if (!S_ISREG(lock.st_mode) || lock.st_nlink != 1) {
            if (root && !S_ISDIR(lock.st_mode) && ::unlinkat(dir, name, 0) == 0) continue;
            throw Error("cannot lock " + File + ": " + place.path + " is not a plain lock file; remove it");
        }
        if (Grants(place, lock)) return fd;
        // One that a stranger made goes, with any lock held through it; one of the file's own users is
        // put right in place, which does not disturb its holder. A user puts right only their own.
        if (root && !OwnedByAReplacer(place, lock)) {
            if (::unlinkat(dir, name, 0) == 0) continue;
        } else if (root) {
            if (::fchown(fd.Get(), place.owner, place.group) == 0 && ::fchmod(fd.Get(), place.mode) == 0) return fd;
        } else if (lock.st_uid == ::geteuid()) {
            if (::fchmod(fd.Get(), lock.st_gid == place.group ? place.mode : 0600) == 0) return fd;
        }
        throw Error("cannot lock " + File + ": its lock file " + place.path + " belongs to user " +
                    std::to_string(lock.st_uid) + ", who may not replace the file; its owner or the administrator "
                    "must remove it");
    }
    throw Error("cannot lock " + File + ": " + place.path + " keeps being replaced");
}

bool NamesOpenFile(int folder, const std::string& name, int fd) {
    struct stat named {}, open {};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void RemoveUnheldLockFiles(int rootsFolder) {
    const int listed = ::dup(rootsFolder);
    DIR* folder = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!folder) {
        if (listed >= 0) ::close(listed);
        return;
    }
    const std::time_t made = std::time(nullptr) - 60;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".lock") != 0) continue;
        const Descriptor fd(::openat(rootsFolder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (fd.Get() < 0 || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_mtime > made)
            continue;
        struct flock request {};
        request.l_type = F_WRLCK;
        request.l_whence = SEEK_SET;
        if (::fcntl(fd.Get(), F_OFD_SETLK, &request) == 0 && NamesOpenFile(rootsFolder, name, fd.Get()))
            ::unlinkat(rootsFolder, name.c_str(), 0);
    }
    ::closedir(folder);
}

} // namespace vellicor::lockfile
