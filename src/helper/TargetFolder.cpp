/*
 * Turns a target path into an open folder descriptor plus a plain file name, so that later work on
 * the file need not walk the path again. Each round resolves the path, places it beneath an
 * allowed folder, opens the folders down to it one by one and then looks at the last name. A
 * symbolic link there gives the path for the next round, which passes through all the same checks.
 * The descriptor of a round that fails or goes on is closed, and only success hands one out.
 */
#include "TargetFolder.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "SaveRules.h"

namespace vellicor::helper {
namespace {

// Links from a target to a target; more is a loop.
constexpr int kMostLinks = 8;

// One folder descriptor, closed when it goes unless released.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Takes ownership of fd and closes the one held before; -1 leaves it empty.
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

std::string NotInside(const std::string& target, const std::string& why = {}) {
    return "the target " + target + " is not in the folder of the Samba configuration" + (why.empty() ? "" : ": " + why);
}

// The folder part beneath from: a plain name, no link on the way, never above from.
int OpenBeneath(int from, const std::string& name) {
    // Zeroed because openat2 refuses a mode without O_CREAT.
    struct open_how how {};
    how.flags = O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
    // A link on the way fails with ELOOP and a step above from with EXDEV, which OpenPlace tells
    // apart.
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, from, name.c_str(), &how, sizeof how));
}

// Examines the open descriptor, not the path, so the folder judged is the one used afterwards.
std::string Checked(int fd, bool sambaFolder, const std::string& shown) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return "cannot examine the folder " + shown + ": " + std::strerror(errno);
    return FolderRefusal(info.st_mode, info.st_uid, sambaFolder, shown);
}

// Opens place's folder into folder; empty when done.
std::string OpenPlace(const TargetPlace& place, const std::string& target, Descriptor& folder) {
    folder.Reset(::open(place.Top.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
    if (folder.Get() < 0) return "cannot open the folder " + place.Top + ": " + std::strerror(errno);
    if (std::string refusal = Checked(folder.Get(), true, place.Top); !refusal.empty()) return refusal;
    std::string shown = place.Top;
    for (const std::string& part : place.Below) {
        shown += "/" + part;
        const int next = OpenBeneath(folder.Get(), part);
        if (next < 0) {
            if (errno == ELOOP) return NotInside(target, shown + " is a symbolic link");
            if (errno == EXDEV) return NotInside(target);
            return "cannot open the folder " + shown + ": " + std::strerror(errno);
        }
        // The parent is closed only now, since openat2 needed it to reach next.
        folder.Reset(next);
        if (std::string refusal = Checked(folder.Get(), false, shown); !refusal.empty()) return refusal;
    }
    return {};
}

} // namespace

std::string OpenTargetFolder(const std::string& target, const std::vector<std::string>& allowed, OpenedTarget& opened) {
    std::string path = target;
    // Round 0 looks at the target itself, so eight links are followed and a ninth ends in the
    // error below.
    for (int links = 0; links <= kMostLinks; ++links) {
        std::string resolved;
        if (std::string error = ResolveTarget(path, resolved); !error.empty()) return error;
        TargetPlace place;
        if (!LocateInside(resolved, allowed, place)) return NotInside(target);
        Descriptor folder;
        if (std::string error = OpenPlace(place, target, folder); !error.empty()) return error;

        struct stat info {};
        // A missing file is no error: info stays zeroed, so it is not taken for a link and the
        // name is returned for a file yet to be made.
        if (::fstatat(folder.Get(), place.Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT)
            return "cannot examine the target " + resolved + ": " + std::strerror(errno);
        if (!S_ISLNK(info.st_mode)) {
            opened.Folder = folder.Release();
            opened.Name = place.Name;
            opened.Shown = resolved;
            return {};
        }
        // Only root can have made or changed a link it owns in a folder that passed the rule.
        if (info.st_uid != 0) return "the target " + resolved + " is a symbolic link that does not belong to root";
        char link[PATH_MAX];
        const ssize_t length = ::readlinkat(folder.Get(), place.Name.c_str(), link, sizeof link - 1);
        if (length <= 0) return "cannot read the symbolic link " + resolved + ": " + std::strerror(errno);
        const std::string text(link, static_cast<size_t>(length));
        // A relative link counts from its own folder: /etc/samba/smb.conf holding conf.d/a loses
        // its 8-character name and becomes /etc/samba/conf.d/a.
        path = text.front() == '/' ? text : resolved.substr(0, resolved.size() - place.Name.size()) + text;
    }
    return "the target " + target + " goes through too many symbolic links";
}

} // namespace vellicor::helper
