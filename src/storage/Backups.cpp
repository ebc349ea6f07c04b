#include "Backups.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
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

// The room for the whole file is taken at once: growing by doubling would hold the file's bytes up to
// three times over while it grows.
int ReadAll(int fd, std::string& bytes) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) bytes.reserve(static_cast<size_t>(status.st_size));
    ByteReader reader(fd);
    for (std::string_view block = reader.NextBlock(); !block.empty(); block = reader.NextBlock()) bytes.append(block);
    return reader.ErrorNumber();
}

// Whether a backup holds exactly these bytes (false when it cannot be read), compared as it is read:
// a second copy of a large file is not made for it.
bool Holds(const FolderFile& file, const std::string& entry, std::string_view bytes) {
    const int fd = ::openat(file.Fd(), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    bool same = ::fstat(fd, &status) == 0 && static_cast<size_t>(status.st_size) == bytes.size();
    size_t at = 0;
    if (same) {
        ByteReader reader(fd);
        for (std::string_view block = reader.NextBlock(); same && !block.empty(); block = reader.NextBlock()) {
            same = bytes.substr(at, block.size()) == block;
            at += block.size();
        }
        same = same && !reader.ErrorNumber() && at == bytes.size();
    }
    ::close(fd);
    return same;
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

// Writes bytes to a new backup named entry with the owner, mode, attributes and time of the open file
// in, through a temporary file, so the name holds the whole backup or nothing; 0 or the error number.
int WriteBackup(const FolderFile& file, int in, const struct stat& original, const std::string& bytes,
                const std::string& entry) {
    const std::string prefix = "." + file.Name() + ".backup-";
    RemoveLeftoversOfGoneOwners(file.DescriptorPath(), prefix);
    std::string temporary;
    const int out = CreateTemporaryAt(file, prefix + OwnMark() + "-", temporary);
    if (out < 0) return errno;
    const int slot = RemoveOnSignal(file.DescriptorPath() + "/" + temporary);
    // Made 0600, so no one else reads it before it has the original's owner and access list; the mode
    // follows the owner, as a change of owner clears it.
    if (::fchown(out, original.st_uid, original.st_gid) != 0) {
    }
    int error = ::fchmod(out, original.st_mode & 07777) == 0 ? 0 : errno;
    if (!error) error = CopyFileAttributes(in, out);
    if (!error) {
        ByteWriter writer(out);
        writer.Write(bytes);
        if (!writer.Flush()) error = writer.ErrorNumber();
    }
    const struct timespec times[2] = {original.st_atim, original.st_mtim};
    if (!error && ::futimens(out, times) != 0) error = errno;
    if (!error && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && !error) error = errno;
    if (!error) error = RenameNoReplace(file.Fd(), temporary, entry);
    if (error) ::unlinkat(file.Fd(), temporary.c_str(), 0);
    ForgetOnSignal(slot);
    if (!error) ::fsync(file.Fd());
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

BackupResult KeepBackupAt(const FolderFile& File, int Keep) {
    const int in = ::openat(File.Fd(), File.Name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        if (errno == ENOENT) return {};
        if (errno == ELOOP) return {"", File.ShownPath() + " is a symbolic link by now"};
        return {"", IoErrorText(errno)};
    }
    struct stat original {};
    std::string bytes;
    int error = ::fstat(in, &original) != 0 ? errno : 0;
    if (!error && !S_ISREG(original.st_mode)) {
        ::close(in);
        return {"", "not a regular file"};
    }
    if (!error) error = ReadAll(in, bytes);
    if (error) {
        ::close(in);
        return {"", IoErrorText(error)};
    }

    std::vector<Numbered> names = NumberedNames(File);
    const auto newest = std::find_if(names.begin(), names.end(), [](const Numbered& n) { return n.regular; });
    // The newest backup holds these bytes already: another copy would only push older history out.
    if (newest != names.end() && Holds(File, newest->entry, bytes)) {
        ::close(in);
        return {};
    }
    // Every numbered name counts, whatever is at it, so the new number is free.
    const std::string digits = names.empty() ? "1" : NextDigits(names.front().digits);
    if (digits.size() > LastNumberDigits) {
        ::close(in);
        return {"", "the numbered backups beside it have reached the highest number, " +
                        File.PathOf(names.front().entry) + "; move the highest ones away to keep backups again"};
    }
    BackupResult result;
    const std::string entry = File.Name() + ".~" + digits + "~";
    error = WriteBackup(File, in, original, bytes, entry);
    ::close(in);
    if (error) return {"", IoErrorText(error)};
    result.Path = File.PathOf(entry);

    // The oldest go only once the new one is safe; one that cannot be removed does no harm. The very
    // oldest stays: it is the file as it was before the first save changed it.
    std::vector<Numbered> regular;
    regular.push_back({entry, digits, true});
    for (Numbered& name : names)
        if (name.regular) regular.push_back(std::move(name));
    for (std::size_t i = static_cast<std::size_t>(std::max(Keep, 1)); i + 1 < regular.size(); ++i)
        ::unlinkat(File.Fd(), regular[i].entry.c_str(), 0);
    return result;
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
