#include "FolderFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <fcntl.h>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "FileAttributes.h"
#include "IoError.h"
#include "Leftovers.h"

namespace vellicor {
namespace {

// As many links as the system itself follows in one path.
constexpr int MostLinks = 40;

std::string UserName(uid_t uid) {
    if (const passwd* entry = ::getpwuid(uid)) return entry->pw_name;
    return "uid " + std::to_string(uid);
}

bool TrustedLinkOwner(uid_t owner, std::optional<uid_t> alsoTrusted) {
    return owner == 0 || owner == ::geteuid() || owner == ::getuid() || (alsoTrusted && owner == *alsoTrusted);
}

struct Split {
    std::string folder;  // "." for a bare name
    std::string name;
};

// The names of a path, without the empty ones and ".".
std::deque<std::string> NamesOf(const std::string& path) {
    std::deque<std::string> names;
    for (size_t start = 0; start <= path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        std::string name = path.substr(start, slash - start);
        if (!name.empty() && name != ".") names.push_back(std::move(name));
        start = slash + 1;
    }
    return names;
}

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? buffer : ".";
}

// A descriptor closed with its holder.
struct Descriptor {
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Reset(int opened) {
        const int failure = errno;  // of the open that gave opened, when it failed
        if (fd >= 0) ::close(fd);
        fd = opened;
        errno = failure;
    }
    int fd;
};

Split SplitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

mode_t DefaultFileMode(bool ownerOnly) {
    if (ownerOnly) return 0600;
    // Root's files are read by the daemons that run as other users; its umask is no one's choice here.
    if (::geteuid() == 0) return 0644;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

int CreateTemporaryAt(const FolderFile& folder, const std::string& prefix, std::string& name) {
    thread_local std::mt19937_64 random{std::random_device{}()};  // a background job may save too
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < 8; ++i) name += letters[random() % (sizeof letters - 1)];
        const int fd = ::openat(folder.Fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

FolderFile::FolderFile(int folderFd, std::string name, std::string shownPath)
    : fd_(folderFd), name_(std::move(name)), shownPath_(std::move(shownPath)) {}

FolderFile::~FolderFile() {
    if (fd_ >= 0) ::close(fd_);
}

FolderFile::FolderFile(FolderFile&& other) noexcept
    : fd_(other.fd_), name_(std::move(other.name_)), shownPath_(std::move(other.shownPath_)) {
    other.fd_ = -1;
}

FolderFile& FolderFile::operator=(FolderFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        name_ = std::move(other.name_);
        shownPath_ = std::move(other.shownPath_);
        other.fd_ = -1;
    }
    return *this;
}

std::string FolderFile::PathOf(const std::string& entry) const { return Joined(SplitPath(shownPath_).folder, entry); }

std::string FolderFile::DescriptorPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

std::optional<FolderFile> FolderFile::OpenOrError(const std::string& path, int& error,
                                                  std::optional<uid_t> alsoTrusted) {
    error = 0;
    std::deque<std::string> names = NamesOf(path);
    if (names.empty() || path.back() == '/' || names.back() == "..") {
        error = EISDIR;
        return std::nullopt;
    }
    std::string real = path.front() == '/' ? "/" : CurrentFolder();
    Descriptor folder(::open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    // One name at a time, each relative to the folder before it and never through a link by itself: no
    // one can swap a step for a link once it was looked at, and each link is judged by its owner.
    for (int hops = 0; folder.fd >= 0;) {
        const std::string name = names.front();
        names.pop_front();
        const bool last = names.empty();
        if (name == "..") {
            if (last) break;  // names a folder, not a file
            folder.Reset(::openat(folder.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            real = SplitPath(real).folder;
            continue;
        }
        struct stat status {};
        const bool exists = ::fstatat(folder.fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && !(last && errno == ENOENT)) {
            error = errno;
            return std::nullopt;
        }
        if (exists && S_ISLNK(status.st_mode)) {
            // Followed only when the link is its owner's word that the target is meant: as sudoedit does,
            // so that a link another user planted cannot send this process's write to a file of its choice.
            if (!TrustedLinkOwner(status.st_uid, alsoTrusted))
                throw Error(Joined(real, name) + " is a symbolic link that belongs to " + UserName(status.st_uid) +
                            ", not to root or to you; it is not followed, and nothing was written");
            std::string target(static_cast<size_t>(status.st_size) + 1, '\0');
            const ssize_t length = ::readlinkat(folder.fd, name.c_str(), target.data(), target.size());
            if (++hops > MostLinks || length <= 0 || static_cast<size_t>(length) >= target.size()) {
                error = hops > MostLinks ? ELOOP : length < 0 ? errno : ESTALE;  // ESTALE: changed while read
                return std::nullopt;
            }
            target.resize(static_cast<size_t>(length));
            std::deque<std::string> spliced = NamesOf(target);
            if (last && (spliced.empty() || target.back() == '/' || spliced.back() == "..")) break;
            names.insert(names.begin(), spliced.begin(), spliced.end());
            if (target.front() == '/') {
                folder.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                real = "/";
            }
            continue;
        }
        if (last) {
            // A descriptor that can be synced and listed, of the folder reached.
            const int fd = ::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                error = errno;
                return std::nullopt;
            }
            return FolderFile(fd, name, Joined(real, name));
        }
        folder.Reset(::openat(folder.fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        real = Joined(real, name);
    }
    if (!error) error = folder.fd < 0 ? errno : EISDIR;
    return std::nullopt;
}

FolderFile FolderFile::Open(const std::string& path, std::optional<uid_t> alsoTrusted) {
    int error = 0;
    std::optional<FolderFile> file = OpenOrError(path, error, alsoTrusted);
    if (!file) throw Error("cannot open the folder of " + path + ": " + IoErrorText(error));
    return std::move(*file);
}

std::optional<FileState> ReadFileStateAt(const FolderFile& file, WithBytes bytes) {
    FileState state;
    const int fd = ::openat(file.Fd(), file.Name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        // A link (or what cannot be opened) is still a file of its own identity in the name's place.
        if (errno != ELOOP) ThrowIoError(errno);
        if (::fstatat(file.Fd(), file.Name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return std::nullopt;
            ThrowIoError(errno);
        }
    } else if (::fstat(fd, &status) != 0) {
        const int failure = errno;
        ::close(fd);
        ThrowIoError(failure);
    }
    state.Identity = {status.st_dev, status.st_ino};
    state.Mode = status.st_mode;
    if (fd < 0) return state;
    if (S_ISREG(status.st_mode)) {
        // one allocation, not one for each doubling
        if (bytes == WithBytes::Yes) state.Bytes.reserve(static_cast<size_t>(status.st_size));
        FingerprintBuilder print;
        auto reader = std::make_unique<ByteReader>(fd);
        for (std::string_view block = reader->NextBlock(); !block.empty(); block = reader->NextBlock()) {
            print.Add(block);
            if (bytes == WithBytes::Yes) state.Bytes.append(block);
        }
        if (reader->ErrorNumber()) {
            ::close(fd);
            ThrowIoError(reader->ErrorNumber());
        }
        state.Print = print.Result();
    }
    ::close(fd);
    return state;
}

bool SameVersion(const std::optional<FileState>& a, const std::optional<FileState>& b) {
    if (!a || !b) return !a && !b;
    return a->Identity == b->Identity && (a->Mode & S_IFMT) == (b->Mode & S_IFMT) && a->Print == b->Print;
}

int ReplaceFileAt(const FolderFile& file, bool ownerOnly, const std::function<int(ByteWriter&)>& produce,
                  const std::function<int()>& beforeRename) {
    PreparedReplacement replacement(file, ownerOnly, produce);
    return replacement.ErrorNumber() ? replacement.ErrorNumber() : replacement.Commit(beforeRename);
}

PreparedReplacement::PreparedReplacement(const FolderFile& file, bool ownerOnly,
                                         const std::function<int(ByteWriter&)>& produce)
    : file_(file) {
    const int folder = file.Fd();
    const char* name = file.Name().c_str();
    struct stat existing {};
    const bool exists = ::fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) {
        error_ = errno;
        return;
    }
    // A regular file is opened once, never through a link: its owner, mode and attributes pass to the new
    // one. One that may be written without being read still gives its owner and mode.
    int old = -1;
    if (exists && S_ISREG(existing.st_mode)) {
        old = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (old < 0 && errno != EACCES) {
            error_ = errno;
            return;
        }
        if (old >= 0 && ::fstat(old, &existing) != 0) {
            error_ = errno;
            ::close(old);
            return;
        }
    }
    const auto closeOld = [old] {
        if (old >= 0) ::close(old);
    };
    mode_t mode = DefaultFileMode(ownerOnly);
    if (exists) {
        // A rename would put a regular file where the pipe, device, socket or link was.
        int refusal = 0;
        if (S_ISLNK(existing.st_mode)) refusal = ELOOP;
        else if (S_ISDIR(existing.st_mode)) refusal = EISDIR;
        else if (!S_ISREG(existing.st_mode)) refusal = EPERM;
        else if (::faccessat(folder, name, W_OK, AT_SYMLINK_NOFOLLOW) != 0) refusal = errno;
        if (refusal) {
            closeOld();
            error_ = refusal;
            return;
        }
        mode = existing.st_mode & 07777;
    }

    // Named with this process's mark, so a save of the target after a killed run removes what that
    // run left, and a run ended by a signal removes its own.
    const std::string prefix = "." + file.Name() + ".tmp-";
    RemoveLeftoversOfGoneOwners(file.DescriptorPath(), prefix);
    const int fd = CreateTemporaryAt(file, prefix + OwnMark() + "-", temporary_);
    if (fd < 0) {
        error_ = errno;
        temporary_.clear();
        closeOld();
        return;
    }
    slot_ = RemoveOnSignal(file.DescriptorPath() + "/" + temporary_);

    int error = 0;
    // The replacement keeps the old file's owner and group where the system allows it (as root); else
    // it belongs to whoever saves it, as with any editor. The mode follows, as a change of owner clears it.
    if (exists && ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    }
    if (::fchmod(fd, mode) != 0) error = errno;
    if (!error && old >= 0) error = CopyFileAttributes(old, fd);
    closeOld();
    if (!error) {
        auto writer = std::make_unique<ByteWriter>(fd);
        try {
            error = produce(*writer);
        } catch (...) {
            // A constructor that throws has no destructor to remove the file.
            ::close(fd);
            ::unlinkat(folder, temporary_.c_str(), 0);
            ForgetOnSignal(slot_);
            throw;
        }
        if (!writer->Flush() && !error) error = writer->ErrorNumber();
    }
    // Synced by Sync or Commit: a reader of the new file (a check) need not wait for the disk.
    fd_ = fd;
    error_ = error;
}

PreparedReplacement::~PreparedReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (temporary_.empty()) return;
    ::unlinkat(file_.Fd(), temporary_.c_str(), 0);
    ForgetOnSignal(slot_);
}

int PreparedReplacement::Sync() {
    if (fd_ < 0) return error_;
    if (!error_ && ::fsync(fd_) != 0) error_ = errno;
    if (::close(fd_) != 0 && !error_) error_ = errno;
    fd_ = -1;
    return error_;
}

std::string PreparedReplacement::Path() const { return error_ || temporary_.empty() ? std::string() : file_.PathOf(temporary_); }

int PreparedReplacement::Commit(const std::function<int()>& beforeRename) {
    if (Sync()) return error_;
    const int folder = file_.Fd();
    int error = beforeRename ? beforeRename() : 0;
    if (!error && ::renameat(folder, temporary_.c_str(), folder, file_.Name().c_str()) != 0) error = errno;
    if (error) return error;  // the temporary file goes with this object
    temporary_.clear();
    ForgetOnSignal(slot_);
    // The rename is on disk only once the folder is: else a power cut can bring back the old name, or
    // on some file systems an empty file. The file is in place by then; only its durability is unsure.
    ::fsync(folder);
    return 0;
}

} // namespace vellicor
