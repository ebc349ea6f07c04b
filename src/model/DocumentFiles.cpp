#include "DocumentFiles.h"

#include "Leftovers.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "FileIo.h"
#include "IoError.h"
#include "ReadLimit.h"
#include "WorkingCopy.h"

namespace vellicor {

std::optional<std::string> ReadFileBytes(const std::string& Path) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        ThrowIoError(errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw Error(Path + " is " + NonRegularKind(status.st_mode) + ", not a regular file");
    }
    // Read in blocks straight into the result: a file of many megabytes is one allocation. The room
    // for one block more lets the read that finds the end come without growing the buffer.
    std::string bytes;
    bytes.reserve(static_cast<size_t>(status.st_size) + 65536);
    int error = 0;
    for (;;) {
        size_t used = bytes.size();
        if (bytes.capacity() - used < 65536) bytes.reserve(2 * bytes.capacity() + 65536);
        bytes.resize(bytes.capacity());
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR) {
            bytes.resize(used);
            continue;
        }
        if (got < 0) error = errno;
        used += got > 0 ? static_cast<size_t>(got) : 0;
        bytes.resize(used);
        if (got <= 0) break;
    }
    ::close(fd);
    if (error) ThrowIoError(error);
    return bytes;
}

std::string ReadSourceBytes(const std::string& Path) {
    // As the copy into a working copy refuses a source: it looks before it opens.
    struct stat status {};
    if (::stat(Path.c_str(), &status) != 0) ThrowIoError(errno);
    if (!S_ISREG(status.st_mode)) ThrowNotRegular(Path, status.st_mode);
    RefuseOversizedFile(Path);
    std::optional<std::string> bytes = ReadFileBytes(Path);
    if (!bytes) ThrowIoError(ENOENT);
    return std::move(*bytes);
}

StagingFile::StagingFile() : path_(WorkFolder() + ".vellicor-out-XXXXXX") {
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) ThrowIoError(errno);
    ::close(fd);
    slot_ = RemoveOnSignal(path_);  // a SIGTERM or SIGHUP before the end removes it too
}

StagingFile::~StagingFile() {
    ::unlink(path_.c_str());
    ForgetOnSignal(slot_);
}

} // namespace vellicor
