#include "SaveRules.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <linux/magic.h>
#include <memory>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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

// The working copy is a configuration file: a source larger than this is no working copy, and root
// must not be made to hold it in memory.
constexpr size_t kSourceLimit = 16u << 20;
constexpr const char* kTooLarge = "the working copy is too large (over 16 MB)";

std::string ReadAll(int fd, std::string& bytes) {
    const auto reader = std::make_unique<ByteReader>(fd);
    for (std::string_view block = reader->NextBlock(); !block.empty(); block = reader->NextBlock()) {
        if (block.size() > kSourceLimit - bytes.size()) {
            bytes.clear();
            return kTooLarge;
        }
        bytes.append(block);
    }
    if (reader->ErrorNumber())
        return std::string("cannot read the working copy: ") + std::strerror(reader->ErrorNumber());
    return {};
}

// File systems whose files are views of the kernel (of processes, devices, the kernel's own state):
// what such a file holds depends on who reads it, and its size tells nothing.
bool IsKernelView(unsigned long type) {
    switch (type) {
    case PROC_SUPER_MAGIC: case SYSFS_MAGIC: case DEBUGFS_MAGIC: case TRACEFS_MAGIC: case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC: case CGROUP2_SUPER_MAGIC: case BPF_FS_MAGIC: case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC: case BINFMTFS_MAGIC: case DEVPTS_SUPER_MAGIC: case SELINUX_MAGIC: case SMACK_MAGIC:
    case NSFS_MAGIC: case 0x62656570 /* configfs */: case 0x65735543 /* fusectl */: case 0x19800202 /* mqueue */:
        return true;
    default:
        return false;
    }
}

// While it lives, files are opened with the calling user's rights: the caller's uid and primary group
// for file access (setfsuid, setfsgid) and the caller's supplementary groups, none for a uid the user
// database does not know. Root's own are back once it goes.
class CallerFileAccess {
public:
    explicit CallerFileAccess(uid_t caller) {
        const int saved = ::getgroups(0, nullptr);
        if (saved < 0) return;
        savedGroups_.resize(static_cast<size_t>(saved));
        if (::getgroups(saved, savedGroups_.data()) != saved) return;
        std::vector<gid_t> groups;
        gid_t group = kNoGroup;
        struct passwd entry {};
        struct passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (::getpwuid_r(caller, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
            group = found->pw_gid;
            int count = 64;
            groups.resize(static_cast<size_t>(count));
            if (::getgrouplist(found->pw_name, group, groups.data(), &count) < 0) {
                groups.resize(static_cast<size_t>(count));
                if (::getgrouplist(found->pw_name, group, groups.data(), &count) < 0) count = 0;
            }
            groups.resize(static_cast<size_t>(count));
        }
        if (::setgroups(groups.size(), groups.data()) != 0) return;
        groupsChanged_ = true;
        savedGid_ = static_cast<gid_t>(::setfsgid(group));
        if (static_cast<gid_t>(::setfsgid(group)) != group) return;
        savedUid_ = static_cast<uid_t>(::setfsuid(caller));
        active_ = static_cast<uid_t>(::setfsuid(caller)) == caller;
    }
    ~CallerFileAccess() {
        if (savedUid_ != kUnset) ::setfsuid(savedUid_);
        if (savedGid_ != kUnset) ::setfsgid(savedGid_);
        if (groupsChanged_) ::setgroups(savedGroups_.size(), savedGroups_.data());
    }
    CallerFileAccess(const CallerFileAccess&) = delete;
    CallerFileAccess& operator=(const CallerFileAccess&) = delete;

    // False when the caller's rights could not be taken: then nothing may be opened for the caller.
    bool Active() const { return active_; }

private:
    static constexpr gid_t kNoGroup = 65534;
    static constexpr unsigned kUnset = static_cast<unsigned>(-1);
    std::vector<gid_t> savedGroups_;
    uid_t savedUid_ = kUnset;
    gid_t savedGid_ = kUnset;
    bool groupsChanged_ = false, active_ = false;
};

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
    // Opened with the caller's rights, not root's: the helper must not become a way to read what the
    // caller may not. O_NOFOLLOW: a link would let the caller name a file of someone else; O_NONBLOCK:
    // a FIFO must not hang the helper before fstat refuses it.
    int fd = -1, openError = 0;
    {
        const CallerFileAccess access(caller);
        if (!access.Active()) return "cannot take the rights of the calling user to read the working copy";
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        openError = errno;
    }
    if (fd < 0) {
        if (openError == ELOOP) return "the working copy " + path + " is a symbolic link";
        return "cannot open the working copy " + path + ": " + std::strerror(openError);
    }
    struct stat info {};
    struct statfs fileSystem {};
    std::string error;
    if (::fstat(fd, &info) != 0) error = std::string("cannot examine the working copy: ") + std::strerror(errno);
    else if (!S_ISREG(info.st_mode)) error = "the working copy " + path + " is " + NonRegularKind(info.st_mode);
    else if (info.st_uid != caller) error = "the working copy " + path + " does not belong to the calling user";
    else if (::fstatfs(fd, &fileSystem) != 0) error = std::string("cannot examine the working copy: ") + std::strerror(errno);
    else if (IsKernelView(static_cast<unsigned long>(fileSystem.f_type)))
        error = "the working copy " + path + " is not on a file system of files (it is a view of the kernel)";
    else if (static_cast<unsigned long long>(info.st_size) > kSourceLimit) error = kTooLarge;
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
