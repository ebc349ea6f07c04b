#include "SaveRules.h"

#include <cerrno>
#include <algorithm>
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

namespace vellicor::helper {
namespace {

// Only smbd by its absolute path: the helper runs as root and takes no program name from anyone.
constexpr const char* kSmbd = "/usr/sbin/smbd";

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
    const fs::path given = path;
    const std::string name = given.filename().string();
    if (name.empty() || name == "." || name == "..") return "the target " + path + " does not name a file";
    const std::string folder = RealFolder(given.parent_path().string());
    if (folder.empty()) return "the folder of the target " + path + " cannot be found: " + std::strerror(errno);
    resolved = folder == "/" ? "/" + name : folder + "/" + name;
    return {};
}

bool ParseWaitSeconds(const std::string& text, std::chrono::seconds& wait) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    wait = std::chrono::seconds(std::stoul(text));
    return true;
}

std::string ConfigFileFromBuildInfo(const std::string& buildInfo) {
    std::istringstream lines(buildInfo);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t key = line.find("CONFIGFILE:");
        if (key == std::string::npos) continue;
        const size_t start = line.find_first_not_of(" \t", key + std::strlen("CONFIGFILE:"));
        if (start == std::string::npos) return {};
        const size_t end = line.find_last_not_of(" \t\r");
        return line.substr(start, end - start + 1);
    }
    return {};
}

std::vector<std::string> UsableFolders(const std::vector<std::string>& candidates) {
    std::vector<std::string> folders;
    for (const std::string& candidate : candidates) {
        if (candidate.empty() || candidate.front() != '/' || candidate == "/") continue;
        if (std::find(folders.begin(), folders.end(), candidate) == folders.end()) folders.push_back(candidate);
    }
    return folders;
}

std::vector<std::string> AllowedFolders() {
    std::vector<std::string> candidates{"/etc/samba"};
#ifdef VELLICOR_HELPER_EXTRA_FOLDER
    // Only the test build of the helper has these: the installed one knows no folder but Samba's.
    candidates.push_back(VELLICOR_HELPER_EXTRA_FOLDER);
#endif
#ifdef VELLICOR_HELPER_SHARED_FOLDER
    candidates.push_back(VELLICOR_HELPER_SHARED_FOLDER);
#endif
    if (::access(kSmbd, X_OK) == 0) {
        const RunResult run = RunProgram({kSmbd, "-b"}, std::chrono::milliseconds(5000));
        const std::string configFile = run.Succeeded() ? ConfigFileFromBuildInfo(run.out) : std::string();
        if (!configFile.empty() && configFile.front() == '/')
            candidates.push_back(std::filesystem::path(configFile).parent_path().string());
    }
    std::vector<std::string> real;
    for (const std::string& candidate : candidates) real.push_back(RealFolder(candidate));
    return UsableFolders(real);
}

bool LocateInside(const std::string& resolved, const std::vector<std::string>& folders, TargetPlace& place) {
    for (const std::string& folder : folders) {
        if (folder.empty() || folder == "/") continue;
        if (resolved.size() <= folder.size() + 1 || resolved.compare(0, folder.size(), folder) != 0 ||
            resolved[folder.size()] != '/')
            continue;
        TargetPlace found{folder, {}, {}};
        std::vector<std::string> parts;
        size_t start = folder.size() + 1;
        while (true) {
            const size_t end = resolved.find('/', start);
            parts.push_back(resolved.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        const bool plain = std::none_of(parts.begin(), parts.end(),
                                        [](const std::string& part) { return part.empty() || part == "." || part == ".."; });
        if (!plain) return false;
        found.Name = parts.back();
        parts.pop_back();
        found.Below = std::move(parts);
        place = std::move(found);
        return true;
    }
    return false;
}

std::string FolderRefusal(mode_t mode, uid_t owner, bool sambaFolder, const std::string& shown) {
    if (!S_ISDIR(mode)) return shown + " is " + (S_ISREG(mode) ? "a file" : NonRegularKind(mode)) + ", not a folder";
    if (sambaFolder) return {};
    if (owner != 0) return "the folder " + shown + " does not belong to root, so its owner could swap the file";
    if (mode & (S_IWGRP | S_IWOTH))
        return "the folder " + shown + " may be written by others than root, who could swap the file";
    return {};
}

} // namespace vellicor::helper
