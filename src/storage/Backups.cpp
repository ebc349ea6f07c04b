#include "Backups.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "FileAttributes.h"
#include "FileIo.h"
#include "IoError.h"
#include "Leftovers.h"

namespace vellicor {
namespace {

constexpr size_t LastNumberDigits = 18;  // of LastBackupNumber

// A numbered name in the folder: its digits, compared as numbers of any length are.
struct Numbered {
    std::string entry;
    std::string digits;
    bool regular = false;  // a regular file, not a folder, link or pipe in a backup's name
};

bool Higher(const Numbered& a, const Numbered& b) {
    if (a.digits.size() != b.digits.size()) return a.digits.size() > b.digits.size();
    return a.digits > b.digits;
}

std::int64_t NumberOf(const std::string& digits) {
    if (digits.size() > LastNumberDigits) return LastBackupNumber + 1;
    std::int64_t number = 0;
    for (char c : digits) number = number * 10 + (c - '0');
    return number;
}

// The digits of "<name>.~N~", or empty when entry is no backup of name.
std::string DigitsOf(const std::string& entry, const std::string& name) {
    const std::string prefix = name + ".~";
    if (entry.size() < prefix.size() + 2 || entry.compare(0, prefix.size(), prefix) != 0 || entry.back() != '~')
        return {};
    std::string digits = entry.substr(prefix.size(), entry.size() - prefix.size() - 1);
    if (digits.front() == '0' || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return digits;
}

// Every numbered name of the file in the folder, highest first; empty when the folder cannot be read.
std::vector<Numbered> NumberedNames(const FolderFile& file) {
    std::vector<Numbered> names;
    const int fd = ::dup(file.Fd());
    if (fd < 0) return names;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return names;
    }
    ::rewinddir(folder);
    while (const dirent* entry = ::readdir(folder)) {
        std::string digits = DigitsOf(entry->d_name, file.Name());
        if (digits.empty()) continue;
        struct stat status {};
        const bool regular = ::fstatat(file.Fd(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                             S_ISREG(status.st_mode);
        names.push_back({entry->d_name, std::move(digits), regular});
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end(), Higher);
    return names;
}

std::string NextDigits(std::string digits) {
    for (auto c = digits.rbegin(); c != digits.rend(); ++c) {
        if (*c != '9') {
            ++*c;
            return digits;
        }
        *c = '0';
    }
    return "1" + digits;
}

// Whether a backup holds exactly the bytes of the open file in (false when either cannot be read),
// compared block by block as both are read: no copy of a large file is held for it.
bool Holds(const FolderFile& file, const std::string& entry, int in) {
    const int fd = ::openat(file.Fd(), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat backup {}, original {};
    bool same = ::fstat(fd, &backup) == 0 && ::fstat(in, &original) == 0 && backup.st_size == original.st_size &&
                ::lseek(in, 0, SEEK_SET) == 0;
    if (same) {
        auto ours = std::make_unique<ByteReader>(in), theirs = std::make_unique<ByteReader>(fd);
        std::string_view a = ours->NextBlock(), b = theirs->NextBlock();
        while (same && !a.empty() && !b.empty()) {
            const size_t n = std::min(a.size(), b.size());
            same = a.substr(0, n) == b.substr(0, n);
            a.remove_prefix(n);
            b.remove_prefix(n);
            if (a.empty()) a = ours->NextBlock();
            if (b.empty()) b = theirs->NextBlock();
        }
        same = same && a.empty() && b.empty() && !ours->ErrorNumber() && !theirs->ErrorNumber();
    }
    ::close(fd);
    return same;
}

// The bytes of in, from its start, onto out.
int CopyBytes(int in, int out) {
    if (::lseek(in, 0, SEEK_SET) != 0) return errno;
    auto reader = std::make_unique<ByteReader>(in);
    auto writer = std::make_unique<ByteWriter>(out);
    for (std::string_view block = reader->NextBlock(); !block.empty(); block = reader->NextBlock()) writer->Write(block);
    if (reader->ErrorNumber()) return reader->ErrorNumber();
    return writer->Flush() ? 0 : writer->ErrorNumber();
}

// Puts the temporary file at the backup's name, never over an entry that is there.
int RenameNoReplace(int folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a link fails on an existing name as well.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return errno;
    ::unlinkat(folder, from.c_str(), 0);
    return 0;
}

// Writes the bytes of in to the temporary file out, with the owner, mode, attributes and time of in;
// 0 or the error number.
int WriteBackup(int in, int out, const struct stat& original) {
    // Made 0600, so no one else reads it before it has the original's owner and access list; the mode
    // follows the owner, as a change of owner clears it.
    if (::fchown(out, original.st_uid, original.st_gid) != 0) {
    }
    int error = ::fchmod(out, original.st_mode & 07777) == 0 ? 0 : errno;
    if (!error) error = CopyFileAttributes(in, out);
    if (!error) error = CopyBytes(in, out);
    const struct timespec times[2] = {original.st_atim, original.st_mtim};
    if (!error && ::futimens(out, times) != 0) error = errno;
    if (!error && ::fsync(out) != 0) error = errno;
    return error;
}

} // namespace

std::vector<BackupFile> ListBackupsAt(const FolderFile& File) {
    std::vector<BackupFile> backups;
    for (const Numbered& name : NumberedNames(File)) {
        if (!name.regular) continue;
        struct stat status {};
        if (::fstatat(File.Fd(), name.entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        backups.push_back({File.PathOf(name.entry), NumberOf(name.digits), status.st_mtim.tv_sec});
    }
    return backups;
}

BackupResult KeepBackupAt(const FolderFile& File, int Keep) { return PreparedBackup(File, Keep).Keep(); }

PreparedBackup::PreparedBackup(const FolderFile& File, int Keep) : file_(File), keep_(Keep) {
    const int in = ::openat(File.Fd(), File.Name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        if (errno == ELOOP) result_.Failure = File.ShownPath() + " is a symbolic link by now";
        else if (errno != ENOENT) result_.Failure = IoErrorText(errno);
        return;
    }
    struct stat original {};
    int error = ::fstat(in, &original) != 0 ? errno : 0;
    if (!error && !S_ISREG(original.st_mode)) {
        ::close(in);
        result_.Failure = "not a regular file";
        return;
    }
    const std::vector<Numbered> names = NumberedNames(File);
    const auto newest = std::find_if(names.begin(), names.end(), [](const Numbered& n) { return n.regular; });
    // The newest backup holds these bytes already: another copy would only push older history out.
    if (!error && newest != names.end() && Holds(File, newest->entry, in)) {
        ::close(in);
        return;
    }
    const std::string prefix = "." + File.Name() + ".backup-";
    if (!error) {
        RemoveLeftoversOfGoneOwners(File.DescriptorPath(), prefix);
        const int out = CreateTemporaryAt(File, prefix + OwnMark() + "-", temporary_);
        if (out < 0) {
            error = errno;
            temporary_.clear();
        } else {
            slot_ = RemoveOnSignal(File.DescriptorPath() + "/" + temporary_);
            error = WriteBackup(in, out, original);
            if (::close(out) != 0 && !error) error = errno;
        }
    }
    ::close(in);
    if (error) {
        Discard();
        result_.Failure = IoErrorText(error);
    }
}

PreparedBackup::~PreparedBackup() { Discard(); }

void PreparedBackup::Discard() {
    if (temporary_.empty()) return;
    ::unlinkat(file_.Fd(), temporary_.c_str(), 0);
    ForgetOnSignal(slot_);
    temporary_.clear();
}

BackupResult PreparedBackup::Keep() {
    if (temporary_.empty()) return result_;
    // Every numbered name counts, whatever is at it, so the new number is free.
    std::vector<Numbered> names = NumberedNames(file_);
    const std::string digits = names.empty() ? "1" : NextDigits(names.front().digits);
    if (digits.size() > LastNumberDigits) {
        Discard();
        return {"", "the numbered backups beside it have reached the highest number, " +
                        file_.PathOf(names.front().entry) + "; move the highest ones away to keep backups again"};
    }
    const std::string entry = file_.Name() + ".~" + digits + "~";
    if (const int error = RenameNoReplace(file_.Fd(), temporary_, entry)) {
        Discard();
        return {"", IoErrorText(error)};
    }
    ForgetOnSignal(slot_);
    temporary_.clear();
    ::fsync(file_.Fd());

    // The oldest go only once the new one is safe; one that cannot be removed does no harm. The very
    // oldest stays: it is the file as it was before the first save changed it.
    std::vector<Numbered> regular;
    regular.push_back({entry, digits, true});
    for (Numbered& name : names)
        if (name.regular) regular.push_back(std::move(name));
    for (std::size_t i = static_cast<std::size_t>(std::max(keep_, 1)); i + 1 < regular.size(); ++i)
        ::unlinkat(file_.Fd(), regular[i].entry.c_str(), 0);
    return {file_.PathOf(entry), ""};
}

std::vector<BackupFile> ListBackups(const std::string& File) {
    try {
        int error = 0;
        const std::optional<FolderFile> file = FolderFile::OpenOrError(File, error);
        return file ? ListBackupsAt(*file) : std::vector<BackupFile>{};
    } catch (const Error&) {
        return {};
    }
}

BackupResult KeepBackup(const std::string& File, int Keep) {
    try {
        int error = 0;
        const std::optional<FolderFile> file = FolderFile::OpenOrError(File, error);
        if (!file) return error == ENOENT ? BackupResult{} : BackupResult{"", IoErrorText(error)};
        return KeepBackupAt(*file, Keep);
    } catch (const Error& refused) {
        return {"", refused.what()};
    }
}

} // namespace vellicor
