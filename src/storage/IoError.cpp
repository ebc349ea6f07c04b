/*
 * Many system error numbers share one short text, which ThrowIoError throws as an Error; errno
 * itself is not read here, so the number must be passed in.
 */
#include "IoError.h"

#include <cerrno>

#include "Error.h"

namespace vellicor {

std::string IoErrorText(int errorNumber) {
    switch (errorNumber) {
    case ENOENT:
        return "File not found";
    case ENAMETOOLONG:
    case EINVAL:
    case ENOTDIR:
    case ELOOP:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR:
    case ETXTBSY:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "Disk full";
    default:
        // EIO, 5 on Linux, gives "I/O error 5"; zero is no special case and gives "I/O error 0".
        return "I/O error " + std::to_string(errorNumber);
    }
}

void ThrowIoError(int errorNumber) { throw Error(IoErrorText(errorNumber)); }

} // namespace vellicor
