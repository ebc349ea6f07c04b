#include "CatalogueCache.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "CacheRecords.h"
#include "FileIo.h"
#include "SafeFolders.h"

namespace vellicor {
namespace {

// 2: with the words testparm prints for enumeration words (an older file is asked again).
constexpr std::string_view CatalogueFormatNumber = "2";
constexpr std::string_view CatalogueFormat = "vellicor parameter catalogue 2";
constexpr std::string_view IndexFormat = "vellicor testparm index 1";
constexpr std::string_view IndexName = "testparm-index";
// The index stays small: a few testparm programs at most are ever asked on one machine.
constexpr size_t IndexEntries = 8;

// The cache folder must be the running user's own: a folder, not a link, owned by this user, written
// by no one else, reached only through folders no one else may change. Root told of another user's
// folder (sudo -E keeps HOME) would otherwise write where that user's links lead.
int CheckOwnFolder(const std::string& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) ||
        !NoOneElseCanChange(folder))
        return EPERM;
    return 0;
}

// The whole file; nothing when it cannot be read. Cache files are small, so one read of the size suffices.
std::optional<std::string> ReadWhole(const std::string& folder, const std::string& path) {
    if (CheckOwnFolder(folder) != 0) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

// Makes the folder and any missing parents, each 0700 (the cache holds nothing for other users' eyes).
int MakeFolder(const std::string& folder) {
    if (folder.empty()) return ENOENT;
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

int WriteFile(const std::string& folder, const std::string& path, const std::string& bytes) {
    if (!NoOneElseCanChange(folder)) return EPERM;
    if (const int error = MakeFolder(folder)) return error;
    if (const int error = CheckOwnFolder(folder)) return error;
    const auto produce = [&](ByteWriter& writer) {
        writer.Write(bytes);
        return 0;
    };
    int error = ReplaceFile(path, true, produce);
    // A cache file made read-only or odd by someone is ours to throw away.
    if (error == EACCES || error == EPERM || error == EISDIR) {
        if (::unlink(path.c_str()) == 0 || ::rmdir(path.c_str()) == 0) error = ReplaceFile(path, true, produce);
    }
    return error;
}

struct IndexEntry {
    std::string Path, Fingerprint, Version;
};

std::vector<IndexEntry> ReadIndex(const std::string& folder, const std::string& path) {
    std::vector<IndexEntry> entries;
    const std::optional<std::string> bytes = ReadWhole(folder, path);
    if (!bytes) return entries;
    RecordReader reader(*bytes, IndexFormat);
    while (reader.NextIs("program")) {
        const auto program = reader.Next("program");
        const auto fingerprint = reader.Next("identity");
        const auto version = reader.Next("version");
        if (!program || !fingerprint || !version) return {};
        entries.push_back({std::string(*program), std::string(*fingerprint), std::string(*version)});
    }
    if (!reader.AtEnd()) return {};
    return entries;
}

} // namespace

std::string UsersCacheFolder(const char* xdgCacheHome, const char* home) {
    if (xdgCacheHome && xdgCacheHome[0] == '/') return std::string(xdgCacheHome) + "/vellicor";
    if (home && home[0] == '/') return std::string(home) + "/.cache/vellicor";
    return {};
}

std::string DefaultCacheFolder() {
    std::string folder = UsersCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
    if (::geteuid() != 0 || (!folder.empty() && NoOneElseCanChange(folder))) return folder;
    // Root with a user's environment (sudo -E): root's own home, from the user database.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(0, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    folder = UsersCacheFolder(nullptr, found->pw_dir);
    return NoOneElseCanChange(folder) ? folder : std::string();
}

std::string CatalogueCache::FileOf(std::string_view version) const {
    std::string name;
    for (char c : version.substr(0, 100)) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_' || c == '+';
        name += safe ? c : '_';
    }
    if (name.empty()) name = "unknown";
    // Versions that differ only in unsafe characters share a file; the version inside tells them apart.
    // The format's number is in the name too, so that a program of an older format sharing the folder
    // keeps its own file rather than each replacing the other's at every start.
    return folder_ + "/catalogue-" + name + "." + std::string(CatalogueFormatNumber) + ".cache";
}

std::optional<TestparmOutputs> CatalogueCache::Load(std::string_view version) const {
    const std::optional<std::string> bytes = ReadWhole(folder_, FileOf(version));
    if (!bytes) return std::nullopt;
    RecordReader reader(*bytes, CatalogueFormat);
    const auto storedVersion = reader.Next("version");
    const auto parameterList = reader.Next("parameters");
    const auto defaults = reader.Next("defaults");
    const auto enumWords = reader.Next("enumwords");
    if (!storedVersion || !parameterList || !defaults || !enumWords || !reader.AtEnd() || *storedVersion != version)
        return std::nullopt;
    return TestparmOutputs{std::string(*storedVersion), std::string(*parameterList), std::string(*defaults),
                           std::string(*enumWords)};
}

int CatalogueCache::Store(const TestparmOutputs& outputs) const {
    RecordWriter writer(CatalogueFormat);
    writer.Field("version", outputs.Version);
    writer.Field("parameters", outputs.ParameterList);
    writer.Field("defaults", outputs.Defaults);
    writer.Field("enumwords", outputs.EnumWords);
    return WriteFile(folder_, FileOf(outputs.Version), writer.Finish());
}

std::optional<std::string> CatalogueCache::LoadFile(std::string_view name) const {
    return ReadWhole(folder_, folder_ + "/" + std::string(name));
}

int CatalogueCache::StoreFile(std::string_view name, const std::string& bytes) const {
    return WriteFile(folder_, folder_ + "/" + std::string(name), bytes);
}

std::optional<std::string> CatalogueCache::VersionOf(const ProgramIdentity& program) const {
    const std::string fingerprint = program.Fingerprint();
    for (const IndexEntry& entry : ReadIndex(folder_, folder_ + "/" + std::string(IndexName)))
        if (entry.Path == program.Path && entry.Fingerprint == fingerprint) return entry.Version;
    return std::nullopt;
}

int CatalogueCache::Remember(const ProgramIdentity& program, std::string_view version) const {
    const std::string path = folder_ + "/" + std::string(IndexName);
    std::vector<IndexEntry> entries{{program.Path, program.Fingerprint(), std::string(version)}};
    for (IndexEntry& entry : ReadIndex(folder_, path))
        if (entry.Path != program.Path && entries.size() < IndexEntries) entries.push_back(std::move(entry));
    RecordWriter writer(IndexFormat);
    for (const IndexEntry& entry : entries) {
        writer.Field("program", entry.Path);
        writer.Field("identity", entry.Fingerprint);
        writer.Field("version", entry.Version);
    }
    return WriteFile(folder_, path, writer.Finish());
}

} // namespace vellicor
