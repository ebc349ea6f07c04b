#include "Backups.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileIo.h"
#include "IoError.h"

namespace vellicor {
namespace {

struct Place {
    std::string folder;  // ends in "/", or empty for the current folder
    std::string name;
};

Place PlaceOf(const std::string& file) {
    const std::string real = FollowLinks(file);
    const auto slash = real.rfind('/');
    if (slash == std::string::npos) return {"", real};
    return {real.substr(0, slash + 1), real.substr(slash + 1)};
}

// The N of "<name>.~N~", or 0 when entry is no backup of name.
int NumberOf(const std::string& entry, const std::string& name) {
    const std::string prefix = name + ".~";
    if (entry.size() < prefix.size() + 2 || entry.compare(0, prefix.size(), prefix) != 0 || entry.back() != '~')
        return 0;
    const std::string digits = entry.substr(prefix.size(), entry.size() - prefix.size() - 1);
    if (digits.empty() || digits.size() > 9 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(digits);
}

// Copies the bytes of in to out, 0 or the first error number.
int CopyBytes(int in, int out) {
    ByteReader reader(in);
    ByteWriter writer(out);
    for (std::string_view block = reader.NextBlock(); !block.empty(); block = reader.NextBlock())
        writer.Write(block);
    if (reader.ErrorNumber()) return reader.ErrorNumber();
    return writer.Flush() ? 0 : writer.ErrorNumber();
}

// Writes a new file at path with the content, owner, mode and time of the open file in; 0 or the error.
int WriteBackup(int in, const struct stat& original, const std::string& path) {
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) return errno;
    // Made 0600, so no one else reads it before it has the original's owner; the mode follows the
    // owner, as a change of owner clears it.
    if (::fchown(out, original.st_uid, original.st_gid) != 0) {
    }
    int error = ::fchmod(out, original.st_mode & 07777) == 0 ? 0 : errno;
    if (!error) error = CopyBytes(in, out);
    const struct timespec times[2] = {original.st_atim, original.st_mtim};
    if (!error && ::futimens(out, times) != 0) error = errno;
    if (!error && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && !error) error = errno;
    if (error) ::unlink(path.c_str());
    return error;
}

} // namespace

std::vector<BackupFile> ListBackups(const std::string& File) {
    const Place place = PlaceOf(File);
    std::vector<BackupFile> backups;
    DIR* folder = ::opendir(place.folder.empty() ? "." : place.folder.c_str());
    if (!folder) return backups;
    while (const dirent* entry = ::readdir(folder)) {
        const int number = NumberOf(entry->d_name, place.name);
        if (!number) continue;
        BackupFile backup{place.folder + entry->d_name, number, 0};
        struct stat status {};
        if (::stat(backup.Path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        backup.ModifiedSeconds = status.st_mtim.tv_sec;
        backups.push_back(std::move(backup));
    }
    ::closedir(folder);
    std::sort(backups.begin(), backups.end(), [](const BackupFile& a, const BackupFile& b) { return a.Number > b.Number; });
    return backups;
}

BackupResult KeepBackup(const std::string& File, int Keep) {
    const Place place = PlaceOf(File);
    const std::string real = place.folder + place.name;
    const int in = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return errno == ENOENT ? BackupResult{} : BackupResult{"", IoErrorText(errno)};
    struct stat original {};
    if (::fstat(in, &original) != 0 || !S_ISREG(original.st_mode)) {
        ::close(in);
        return {"", "not a regular file"};
    }
    std::vector<BackupFile> backups = ListBackups(File);
    const int number = backups.empty() ? 1 : backups.front().Number + 1;
    BackupResult result;
    result.Path = real + ".~" + std::to_string(number) + "~";
    const int error = WriteBackup(in, original, result.Path);
    ::close(in);
    if (error) return {"", IoErrorText(error)};
    // The oldest go only once the new one is safe; one that cannot be removed does no harm.
    backups.insert(backups.begin(), BackupFile{result.Path, number, 0});
    for (std::size_t i = static_cast<std::size_t>(std::max(Keep, 1)); i < backups.size(); ++i)
        ::unlink(backups[i].Path.c_str());
    return result;
}

} // namespace vellicor
