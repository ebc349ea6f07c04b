/*
 * Takes signatures from stat results and compares them field by field, times down to the
 * nanosecond.
 */
#include "FileSignature.h"

namespace vellicor {

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool FileSignature::operator==(const FileSignature& o) const {
    if (exists != o.exists) return false;
    if (!exists) return true;
    return device == o.device && inode == o.inode && size == o.size && SameTime(modified, o.modified) &&
           SameTime(changed, o.changed);
}

FileSignature SignatureOf(const struct stat& info) {
    FileSignature signature;
    signature.exists = true;
    signature.device = info.st_dev;
    signature.inode = info.st_ino;
    signature.size = info.st_size;
    signature.modified = info.st_mtim;
    // Also moves when only the mode or owner changes, or when a program sets the modification time
    // back.
    signature.changed = info.st_ctim;
    return signature;
}

FileSignature SignatureOf(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so the signature is that of the target, not of the link.
    if (::stat(path.c_str(), &info) != 0) return FileSignature{};
    return SignatureOf(info);
}

} // namespace vellicor
