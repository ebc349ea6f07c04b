#include "SaveRules.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "FileIo.h"
#include "ProgramRunner.h"
#include "SambaConfigFile.h"

namespace vellicor::helper {
namespace {

// Only smbd by its absolute path: the helper runs as root and takes no program name from anyone.
constexpr const char* kSmbd = kInstalledSmbd;

std::string RealFolder(const std::string& folder) {
    char buffer[PATH_MAX];
    if (::realpath(folder.c_str(), buffer) == nullptr) return {};
    return buffer;
}

std::string ReadAll(int fd, std::string& bytes) {
    ByteReader reader(fd);
    for (std::string_view block = reader.NextBlock(); !block.empty(); block = reader.NextBlock())
        bytes.append(block);
    if (reader.ErrorNumber()) return std::string("cannot read the working copy: ") + std::strerror(reader.ErrorNumber());
    return {};
}

} // namespace

bool ParseCallerUid(const char* text, uid_t& uid) {
    if (text == nullptr || *text == '\0' || std::strlen(text) > 10) return false;
    unsigned long long value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    if (value >= static_cast<unsigned long long>(static_cast<uid_t>(-1))) return false;
    uid = static_cast<uid_t>(value);
    return true;
}

std::string ReadCallerSource(const std::string& path, uid_t caller, std::string& bytes) {
    // O_NOFOLLOW: a link would let the caller name a file of someone else; O_NONBLOCK: a FIFO must
    // not hang the helper before fstat refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) return "the working copy " + path + " is a symbolic link";
        return "cannot open the working copy " + path + ": " + std::strerror(errno);
    }
    struct stat info {};
    std::string error;
    if (::fstat(fd, &info) != 0) error = std::string("cannot examine the working copy: ") + std::strerror(errno);
    else if (!S_ISREG(info.st_mode)) error = "the working copy " + path + " is " + NonRegularKind(info.st_mode);
    else if (info.st_uid != caller) error = "the working copy " + path + " does not belong to the calling user";
    if (error.empty()) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        error = ReadAll(fd, bytes);
    }
    ::close(fd);
    return error;
}

std::string ResolveTarget(const std::string& path, std::string& resolved) {
    namespace fs = std::filesystem;
    const fs::path followed = FollowLinks(path);
    const std::string name = followed.filename().string();
    if (name.empty() || name == "." || name == "..") return "the target " + path + " does not name a file";
    const std::string folder = RealFolder(followed.parent_path().string());
    if (folder.empty()) return "the folder of the target " + path + " cannot be found: " + std::strerror(errno);
    resolved = folder == "/" ? "/" + name : folder + "/" + name;
    return {};
}

std::vector<std::string> AllowedFolders() {
    std::vector<std::string> candidates{"/etc/samba"};
#ifdef VELLICOR_HELPER_EXTRA_FOLDER
    // Only the test build of the helper has this: the installed one knows no folder but Samba's.
    candidates.push_back(VELLICOR_HELPER_EXTRA_FOLDER);
#endif
    if (::access(kSmbd, X_OK) == 0) {
        const RunResult run = RunProgram({kSmbd, "-b"}, std::chrono::milliseconds(5000));
        const std::string configFile = run.Succeeded() ? ConfigFileFromBuildInfo(run.out) : std::string();
        if (!configFile.empty() && configFile.front() == '/')
            candidates.push_back(std::filesystem::path(configFile).parent_path().string());
    }
    std::vector<std::string> folders;
    for (const std::string& candidate : candidates) {
        const std::string real = RealFolder(candidate);
        if (!real.empty() && real != "/") folders.push_back(real);
    }
    return folders;
}

bool LiesInside(const std::string& resolved, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders)
        if (resolved.size() > folder.size() + 1 && resolved.compare(0, folder.size(), folder) == 0 &&
            resolved[folder.size()] == '/')
            return true;
    return false;
}

} // namespace vellicor::helper
