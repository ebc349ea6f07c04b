#pragma once
// The advisory lock every save of a file takes, for its whole read-check-write: an exclusive flock on
// the file's folder. The folder, unlike the file, survives the rename that replaces the file, and
// opening it needs no right to write there (a lock file beside /etc/samba/smb.conf would).
#include <string>

namespace vellicor {

class TargetLock {
public:
    // Waits until the lock on the folder of File (its symbolic links followed) is granted. Throws
    // Error naming the folder when it cannot be opened or locked.
    explicit TargetLock(const std::string& File);
    ~TargetLock();
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;

    // True when this lock is the one a save of File takes: the same folder. (A second lock on it from
    // the same process would wait for ever.)
    bool Covers(const std::string& File) const;

    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    int fd_ = -1;
};

// The folder whose lock guards File: the folder of File's target, "." for a bare name.
std::string LockFolderOf(const std::string& File);

} // namespace vellicor
