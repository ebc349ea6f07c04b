#include "TargetLock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "LockFilePlace.h"

namespace vellicor {

bool ParseLockWaitSeconds(const std::string& Text, std::chrono::seconds& Wait) {
    if (Text.empty() || Text.size() > 9 || Text.find_first_not_of("0123456789") != std::string::npos) return false;
    Wait = std::chrono::seconds(std::stoul(Text));
    return true;
}

using lockfile::Descriptor;
using lockfile::LockPlace;
using lockfile::NamesOpenFile;

namespace {

bool TryLock(int fd, const std::string& File) {
    for (;;) {
        struct flock request {};
        request.l_type = F_WRLCK;
        request.l_whence = SEEK_SET;  // the whole file
        if (::fcntl(fd, F_OFD_SETLK, &request) == 0) return true;
        if (errno == EAGAIN || errno == EACCES) return false;
        if (errno != EINTR) throw Error("cannot lock " + File + ": " + std::strerror(errno));
    }
}

std::string TimedOutText(const std::string& File, const std::optional<LockHolder>& holder) {
    const std::string who = holder ? DescribeHolder(*holder) : std::string();
    return File + " is being saved by another program" + (who.empty() ? "" : " (" + who + ")") +
           "; try again later, or wait longer with --wait SECONDS";
}

} // namespace

TargetLock::TargetLock(const std::string& File, std::chrono::milliseconds Wait) : TargetLock(File, Wait, {}) {}

TargetLock::TargetLock(const std::string& File, std::chrono::milliseconds Wait, std::stop_token Cancel) : file_(File) {
    if (!Take(Wait, Cancel)) ThrowTimedOut();
}

TargetLock::TargetLock(int FolderFd, const std::string& Name, const std::string& Shown, std::chrono::milliseconds Wait)
    : file_(Shown) {
    Descriptor folder(::fcntl(FolderFd, F_DUPFD_CLOEXEC, 0));
    if (folder.Get() < 0) throw Error("cannot lock " + Shown + ": " + std::strerror(errno));
    const auto slash = Shown.rfind('/');
    const std::string shownFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : Shown.substr(0, slash);
    if (!Take(lockfile::PlaceIn(std::move(folder), Name, shownFolder, Shown), Wait, {})) ThrowTimedOut();
}

void TargetLock::ThrowTimedOut() {
    const std::string text = TimedOutText(file_, HolderOfLockOn(fd_));
    Close();
    throw LockTimedOut(text);
}

std::unique_ptr<TargetLock> TargetLock::TryTake(const std::string& File) {
    std::unique_ptr<TargetLock> lock(new TargetLock(File, Untaken{}));
    if (lock->Take(std::chrono::milliseconds(0), {})) return lock;
    return nullptr;
}

bool TargetLock::Take(std::chrono::milliseconds Wait, const std::stop_token& Cancel) {
    return Take(lockfile::PlaceOf(file_), Wait, Cancel);
}

bool TargetLock::Take(LockPlace place, std::chrono::milliseconds Wait, const std::stop_token& Cancel) {
    using namespace std::chrono;
    lockFile_ = place.path;
    name_ = place.name;
    const auto start = steady_clock::now();
    milliseconds pause{1};
    for (;;) {
        Descriptor fd = lockfile::OpenLockFile(place, file_);
        while (!TryLock(fd.Get(), file_)) {
            if (Cancel.stop_requested()) throw LockWaitCancelled("the wait for the lock of " + file_ + " was cancelled");
            milliseconds next = pause;
            if (Wait != NoLimit) {
                const auto waited = duration_cast<milliseconds>(steady_clock::now() - start);
                if (waited >= Wait) {
                    fd_ = fd.Release();  // for the look at its holder
                    folder_ = place.folder.Release();
                    return false;
                }
                next = std::min(pause, Wait - waited);
            }
            std::this_thread::sleep_for(next);
            pause = std::min(pause * 2, milliseconds(20));
        }
        // The holder before removes the lock file as it lets go: a lock on a file no longer named so
        // is no one's, and the one to take is the lock file there now.
        if (NamesOpenFile(place.folder.Get(), place.name, fd.Get())) {
            fd_ = fd.Release();
            folder_ = place.folder.Release();
            held_ = true;
            rootsFolder_ = place.rootsFolder;
            return true;
        }
    }
}

// The holder removes the lock file while it still holds it, so that none is left behind and a taker that
// opened it meanwhile sees it gone and takes the next one; a user who may not write the folder leaves it.
void TargetLock::Close() {
    if (held_ && NamesOpenFile(folder_, name_, fd_)) ::unlinkat(folder_, name_.c_str(), 0);
    if (held_ && rootsFolder_) lockfile::RemoveUnheldLockFiles(folder_);
    held_ = false;
    if (fd_ >= 0) ::close(fd_);  // closing the open file releases its lock
    if (folder_ >= 0) ::close(folder_);
    fd_ = folder_ = -1;
}

TargetLock::~TargetLock() { Close(); }

bool TargetLock::Covers(const std::string& File) const {
    if (File == file_) return true;
    try {
        const LockPlace place = lockfile::PlaceOf(File);
        return NamesOpenFile(place.folder.Get(), place.name, fd_);
    } catch (const Error&) {
        return false;
    }
}

bool MayLock(const std::string& File) {
    try {
        TargetLock::TryTake(File);  // null: held by another now, but this process could open it
        return true;
    } catch (const Error&) {
        return false;
    }
}

std::optional<LockHolder> HolderOfLock(const std::string& File) {
    try {
        const LockPlace place = lockfile::PlaceOf(File);
        const Descriptor fd(::openat(place.folder.Get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat lock {};
        if (fd.Get() < 0 || ::fstat(fd.Get(), &lock) != 0 || !S_ISREG(lock.st_mode)) return std::nullopt;
        return HolderOfLockOn(fd.Get());
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace vellicor
