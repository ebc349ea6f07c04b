#include "DocumentFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "FileIo.h"
#include "IoError.h"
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
    std::string bytes;
    ByteReader reader(fd);
    for (int c = reader.Peek(); c >= 0; c = reader.Peek()) {
        reader.Skip();
        bytes += static_cast<char>(c);
    }
    const int error = reader.ErrorNumber();
    ::close(fd);
    if (error) ThrowIoError(error);
    return bytes;
}

StagingFile::StagingFile() : path_(WorkFolder() + ".vellicor-out-XXXXXX") {
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) ThrowIoError(errno);
    ::close(fd);
}

StagingFile::~StagingFile() { ::unlink(path_.c_str()); }

} // namespace vellicor
