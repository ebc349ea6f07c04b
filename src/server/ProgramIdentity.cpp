/*
 * Finds a program on PATH and records which file stands behind a path, so that two records can be
 * compared to notice a replacement. IdentifyProgram resolves the path FindOnPath gives and fills a
 * ProgramIdentity, which Fingerprint turns into one line of text. Nothing here runs the program,
 * and absence comes back as an empty string or nullopt.
 */
#include "ProgramIdentity.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vellicor {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

// Path is left out, so the text depends on the file alone, while operator== compares the path too.
std::string ProgramIdentity::Fingerprint() const {
    return std::to_string(Device) + " " + std::to_string(Inode) + " " + std::to_string(Size) + " " +
           std::to_string(ModifiedSeconds) + " " + std::to_string(ModifiedNanoseconds);
}

std::string FindOnPath(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    const char* path = std::getenv("PATH");
    // An unset PATH gets these folders, but one set to an empty string searches none.
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        // "/opt/bin:/bin" yields "/opt/bin" first; then find gives npos, substr takes the whole
        // rest, "/bin", and the loop ends.
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // A relative entry would make the program depend on the folder the user started it in.
        if (folder.starts_with('/')) {
            std::string candidate(folder);
            candidate.append("/").append(name);
            if (IsExecutableFile(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) break;
        folders.remove_prefix(colon + 1);
    }
    return {};
}

std::optional<ProgramIdentity> IdentifyProgram(const std::string& path) {
    char resolved[PATH_MAX];
    if (path.empty() || !::realpath(path.c_str(), resolved)) return std::nullopt;
    struct stat info {};
    if (::stat(resolved, &info) != 0 || !S_ISREG(info.st_mode) || ::access(resolved, X_OK) != 0) return std::nullopt;
    ProgramIdentity identity;
    identity.Path = resolved;
    identity.Device = static_cast<std::uint64_t>(info.st_dev);
    identity.Inode = static_cast<std::uint64_t>(info.st_ino);
    identity.Size = static_cast<std::uint64_t>(info.st_size);
    identity.ModifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    identity.ModifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return identity;
}

} // namespace vellicor
