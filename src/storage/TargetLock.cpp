#include "TargetLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "FileIo.h"

namespace vellicor {

std::string LockFolderOf(const std::string& File) {
    const std::string real = FollowLinks(File);
    const auto slash = real.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : real.substr(0, slash);
}

TargetLock::TargetLock(const std::string& File) : folder_(LockFolderOf(File)) {
    fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw Error("cannot lock the folder " + folder_ + ": " + std::strerror(errno));
    int result;
    do result = ::flock(fd_, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd_);
        throw Error("cannot lock the folder " + folder_ + ": " + std::strerror(error));
    }
}

TargetLock::~TargetLock() { ::close(fd_); }  // closing releases the lock

bool TargetLock::Covers(const std::string& File) const {
    struct stat mine {}, theirs {};
    return ::fstat(fd_, &mine) == 0 && ::stat(LockFolderOf(File).c_str(), &theirs) == 0 &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

} // namespace vellicor
