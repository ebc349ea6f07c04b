#pragma once
// What tells that a file changed on disk since it was read: another inode (a file renamed into its
// place), size, modification or status-change time.
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace vellicor {

struct FileSignature {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    // Two signatures of missing files are equal; a missing and an existing one are not.
    bool operator==(const FileSignature& o) const;
};

FileSignature SignatureOf(const struct stat& info);
// The signature of the file at path; that of a missing file when it cannot be stat'ed.
FileSignature SignatureOf(const std::string& path);

} // namespace vellicor
