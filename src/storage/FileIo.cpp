/*
 * Moves bytes between descriptors and fixed buffers, repeating calls that a signal interrupted.
 * The first error is kept, and after it neither stream touches its descriptor again. ReplaceFile
 * turns a path into an open folder and a name, and ReplaceFileAt does the writing and renaming.
 */
#include "FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "FolderFile.h"

namespace vellicor {

bool ByteReader::Fill() {
    if (error_) return false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error_ = errno;
        // Zero is the end of the file and leaves error_ at 0, which tells it from a failure.
        if (got <= 0) return false;
        len_ = static_cast<size_t>(got);
        return true;
    }
}

void ByteWriter::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // With 65530 bytes buffered, a write of 10 copies 6, flushes, and puts the other 4 at the
        // start.
        if (len_ == sizeof buffer_) Flush();
        const size_t n = std::min(bytes.size(), sizeof buffer_ - len_);
        std::memcpy(buffer_ + len_, bytes.data(), n);
        len_ += n;
        bytes.remove_prefix(n);
    }
}

bool ByteWriter::Flush() {
    size_t done = 0;
    // One write may take only part: if 60 of 100 bytes went out, the next starts at byte 60.
    while (!error_ && done < len_) {
        const ssize_t put = ::write(fd_, buffer_ + done, len_ - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) error_ = errno;
        else done += static_cast<size_t>(put);
    }
    // Emptied after a failure too, so that Put and Write do not run past the buffer's end.
    len_ = 0;
    return error_ == 0;
}

std::string FollowLinks(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path current = path;
    // The limit ends a circle of links; the path reached by then is returned, with no error.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error))) break;
        const fs::path target = fs::read_symlink(current, error);
        if (error) break;
        // A relative target counts from the link's own folder: /a/b pointing to c gives /a/c.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current.string();
}

std::string NonRegularKind(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

std::string TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

void ThrowNotRegular(const std::string& path, mode_t mode) {
    throw Error(path + " is " + NonRegularKind(mode) + ", not a regular file; it is left as it is");
}

int ReplaceFile(const std::string& path, bool ownerOnly, const std::function<int(ByteWriter&)>& produce,
                const std::function<int()>& beforeRename) {
    int error = 0;
    const std::optional<FolderFile> file = FolderFile::OpenOrError(path, error);
    return file ? ReplaceFileAt(*file, ownerOnly, produce, beforeRename) : error;
}

int ReplaceFileWith(const std::string& path, std::string_view Bytes) {
    return ReplaceFile(path, true, [&](ByteWriter& out) {
        out.Write(Bytes);
        return out.Flush() ? 0 : out.ErrorNumber();
    });
}

} // namespace vellicor
