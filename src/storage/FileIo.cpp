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
#include "Leftovers.h"

namespace vellicor {

bool ByteReader::Fill() {
    if (error_) return false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error_ = errno;
        if (got <= 0) return false;
        len_ = static_cast<size_t>(got);
        return true;
    }
}

void ByteWriter::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (len_ == sizeof buffer_) Flush();
        const size_t n = std::min(bytes.size(), sizeof buffer_ - len_);
        std::memcpy(buffer_ + len_, bytes.data(), n);
        len_ += n;
        bytes.remove_prefix(n);
    }
}

bool ByteWriter::Flush() {
    size_t done = 0;
    while (!error_ && done < len_) {
        const ssize_t put = ::write(fd_, buffer_ + done, len_ - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) error_ = errno;
        else done += static_cast<size_t>(put);
    }
    len_ = 0;
    return error_ == 0;
}

std::string FollowLinks(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error))) break;
        const fs::path target = fs::read_symlink(current, error);
        if (error) break;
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

namespace {

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return; // the file is in place; only its durability is not promised
    ::fsync(fd);
    ::close(fd);
}

mode_t DefaultFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

int ReplaceFile(const std::string& path, bool ownerOnly, const std::function<int(ByteWriter&)>& produce,
                const std::function<int()>& beforeRename) {
    const std::string target = FollowLinks(path);
    if (target.empty()) return ENOENT;
    mode_t mode = ownerOnly ? 0600 : DefaultFileMode();
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        // A rename would put a regular file where the pipe, device or socket was.
        if (S_ISDIR(existing.st_mode)) return EISDIR;
        if (!S_ISREG(existing.st_mode)) return EPERM;
        if (::access(target.c_str(), W_OK) != 0) return errno;
        mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return errno;
    }

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // Named with this process's mark, so a save of the target after a killed run removes what that
    // run left, and a run ended by a signal removes its own.
    const std::string prefix = "." + name + ".tmp-";
    RemoveLeftoversOfGoneOwners(folder, prefix);
    std::string temporary = folder + prefix + OwnMark() + "-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return errno;
    const int slot = RemoveOnSignal(temporary);

    int error = 0;
    // The replacement keeps the old file's owner and group where the system allows it (as root); else
    // it belongs to whoever saves it, as with any editor. The mode follows, as a change of owner clears it.
    if (exists && ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    }
    if (::fchmod(fd, mode) != 0) error = errno;
    if (!error) {
        ByteWriter writer(fd);
        error = produce(writer);
        if (!writer.Flush() && !error) error = writer.ErrorNumber();
    }
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && beforeRename) error = beforeRename();
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error) ::unlink(temporary.c_str());
    ForgetOnSignal(slot);
    // The rename is on disk only once the folder is: else a power cut can bring back the old name, or
    // on some file systems an empty file.
    if (!error) SyncFolder(folder.empty() ? "." : folder);
    return error;
}

} // namespace vellicor
