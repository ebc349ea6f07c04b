#pragma once
// A server file opened to be shown (the log, the username map, the printcap). Its name comes from the
// configuration file, which may be anyone's: as root, the name must not make the window show a file
// through a symbolic link, read a device without end, or wait on a pipe. So the file is opened
// without following a link at its end and without waiting, must be a regular file, and is shown only
// when the user who started the program (the one behind sudo or pkexec, when run so) may read it.
#include <cstdint>
#include <string>
#include <sys/types.h>

class ShownFile {
public:
    // Throws vellicor::Error: the platform's text for a file that cannot be opened (a symbolic link
    // gives its own), one that is no regular file, and "File access denied" for one the user may not read.
    explicit ShownFile(const std::string& path);
    ~ShownFile();
    ShownFile(const ShownFile&) = delete;
    ShownFile& operator=(const ShownFile&) = delete;

    std::uintmax_t Size() const { return size_; }
    ino_t Inode() const { return inode_; }
    dev_t Device() const { return device_; }
    // Up to count bytes from offset on (fewer at the end of the file). Throws vellicor::Error.
    std::string Read(std::uintmax_t offset, std::uintmax_t count) const;

private:
    int fd_ = -1;
    std::uintmax_t size_ = 0;
    ino_t inode_ = 0;
    dev_t device_ = 0;
};

// True when the name is a regular file itself, not a symbolic link to one.
bool IsShownFileName(const std::string& path);
