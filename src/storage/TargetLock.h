#pragma once
// The advisory lock every save of a file takes, for its whole read-check-write: an open-file-description
// lock (fcntl F_OFD_SETLK) on a lock file that only those who may replace the file can open.
//
// Where the lock file lies:
// - beside the file, ".NAME.lock", when the file's folder is not root's alone: whoever may write that
//   folder may replace the file anyway (in a sticky folder, the file's owner; a lock file a stranger
//   made there is not trusted). It is made with the file's owner and group, readable and
//   writable by those who may write the file (mode 0600, plus group or others where the file has them).
// - in the root-only folder /run/vellicor when the folder is root's alone (owned by root, not writable by
//   group or others, as /etc/samba): only root, and so only the administrator helper, takes that lock.
//   It is named after the folder's device and inode and the file's name, which a replacement of the file
//   by rename keeps.
// The file's own symbolic links are followed once (FollowLinks) and its folder is opened once; every
// taker resolves it the same way, so two takers of one file meet on one lock file. The holder removes
// the lock file as it lets go, so none stays behind; a taker that finds its lock file gone once it has
// the lock takes the one named so now. One a killed holder left is used again, and in /run/vellicor
// removed by a later root save.
#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Error.h"
#include "LockHolder.h"

namespace vellicor {

namespace lockfile {
struct LockPlace;
}

// The wait for a lock ran out while another program held it; what() names the holder where it can.
class LockTimedOut : public Error {
public:
    using Error::Error;
};

// A lock wait as `--wait SECONDS` gives it: digits only, at most 999999999 (0: no wait at all). The one
// rule for the command line and the administrator helper it passes the wait on to.
bool ParseLockWaitSeconds(const std::string& Text, std::chrono::seconds& Wait);

// The wait for a lock ended because the caller asked it to stop.
class LockWaitCancelled : public Error {
public:
    using Error::Error;
};

class TargetLock {
public:
    static constexpr std::chrono::milliseconds DefaultWait{std::chrono::seconds(10)};
    // A wait that ends only when the lock is granted or the wait is cancelled.
    static constexpr std::chrono::milliseconds NoLimit = std::chrono::milliseconds::max();

    // Takes the lock of File, waiting at most Wait while another holds it. Throws Error naming File
    // when the lock file cannot be opened, LockTimedOut when the wait ends: "FILE is being saved by
    // another program (pid N, PROGRAM); ...", LockWaitCancelled when Cancel is requested meanwhile.
    explicit TargetLock(const std::string& File, std::chrono::milliseconds Wait = DefaultWait);
    TargetLock(const std::string& File, std::chrono::milliseconds Wait, std::stop_token Cancel);
    // The same lock for the file Name in the folder FolderFd that the caller opened (the administrator
    // helper opens it without following links); the lock keeps a duplicate of FolderFd. Shown names the
    // file in messages, and is the name Covers knows it by.
    TargetLock(int FolderFd, const std::string& Name, const std::string& Shown, std::chrono::milliseconds Wait);
    // The lock of File when it is free now; null when another holds it (who, it does not look for).
    // Throws Error as the constructor does when the lock file cannot be opened.
    static std::unique_ptr<TargetLock> TryTake(const std::string& File);
    ~TargetLock();
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;

    // True when this lock is the one a save of File takes: File is the name it was taken for, or File's
    // lock file is this one. The name alone decides for the file it was taken for, so a link changed in
    // between does not make one operation take a second lock (two such runs would wait for each other).
    bool Covers(const std::string& File) const;

    const std::string& LockFile() const { return lockFile_; }

private:
    struct Untaken {};
    TargetLock(const std::string& File, Untaken) : file_(File) {}
    // Takes the lock, waiting at most Wait; false when the wait ran out (fd_ then open, not held).
    bool Take(std::chrono::milliseconds Wait, const std::stop_token& Cancel);
    bool Take(lockfile::LockPlace place, std::chrono::milliseconds Wait, const std::stop_token& Cancel);
    [[noreturn]] void ThrowTimedOut();
    void Close();

    std::string file_;
    std::string lockFile_;
    int fd_ = -1;
    int folder_ = -1;   // the lock file's folder, opened once
    std::string name_;  // the lock file's name in it
    bool held_ = false;
    bool rootsFolder_ = false;  // the lock file lies in /run/vellicor
};

// Whether this process can take the lock of File (now or once its holder lets go): root always; another
// user when the lock lies beside the file (the folder is not root's alone) and its lock file opens for
// it, or can be made.
bool MayLock(const std::string& File);

// The process holding File's lock now; none when no one holds it (or the lock file cannot be opened).
std::optional<LockHolder> HolderOfLock(const std::string& File);

} // namespace vellicor
