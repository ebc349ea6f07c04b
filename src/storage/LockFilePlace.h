#pragma once
// Where the lock of a file lies, and its lock file opened (or made) there with the owner and mode that
// let only those who may replace the file open it. TargetLock's own parts; see TargetLock.h.
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vellicor::lockfile {

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Where the lock of a file lies and what its lock file may look like.
struct LockPlace {
    Descriptor folder;          // the folder that holds the lock file
    std::string name;           // the lock file's name in it
    std::string path;           // folder and name, for messages
    uid_t owner = 0;            // a new lock file's owner and group
    gid_t group = 0;
    mode_t mode = 0600;         // the most a lock file may grant
    std::vector<uid_t> owners;  // who may own one that is there
    bool anyOwner = false;      // anyone may: anyone may replace the file
    bool rootsFolder = false;   // in /run/vellicor
};

// The place of File's lock: its folder opened once (the file's own links followed once). Throws Error
// naming File when the folder cannot be opened, or for another user than root when it is root's alone.
LockPlace PlaceOf(const std::string& File);

// The lock file of place, opened for reading and writing (which a write lock needs), made when it is not
// there. A lock file of the wrong kind, owner or mode is put right, or removed and made again, where
// this process may; else Error naming File and the lock file.
Descriptor OpenLockFile(const LockPlace& place, const std::string& File);

// The same for the file name in folder, opened by the caller (whose links it has resolved); folderPath
// names the folder and File the file in messages.
LockPlace PlaceIn(Descriptor folder, const std::string& name, const std::string& folderPath, const std::string& File);

// Whether name in folder is the file open as fd.
bool NamesOpenFile(int folder, const std::string& name, int fd);

// Removes the lock files in the root-only folder that no one holds and that were made more than a minute
// ago: those a killed holder left, of files that may be long gone. Each is taken before it goes, as a
// holder removes its own, so a taker that opened it meanwhile takes the next one.
void RemoveUnheldLockFiles(int rootsFolder);

} // namespace vellicor::lockfile
