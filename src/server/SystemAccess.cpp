/*
 * Answers questions about the machine a Samba configuration is for: its users and groups, the
 * Samba accounts, the share descriptors, and what an identity may do in a folder. SystemAccess
 * gets each answer from the system databases, a Samba tool or the file system and keeps it in its
 * maps, so later changes on the machine do not show in an object that has already answered. For
 * folders it either lets the kernel judge in a child process or works the answer out from modes
 * and ACLs. Both ways go from "/" down and name the first folder that blocks.
 */
#include "SystemAccess.h"

#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "ProgramIdentity.h"
#include "ProgramRunner.h"

namespace vellicor {

namespace {

// The child's exit status is its whole answer: 0 to 3 are the read and write bits, 100 is this
// failure, and 128 upwards names a blocking folder.
constexpr int kNoIdentity = 100;  // the child could not take the identity
constexpr int kBlockedBase = 128; // the child could not traverse the folder at index (code - base)

// tolower is defined only for unsigned char values and EOF, hence the cast before the call.
std::string Folded(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string LocateProgram(const std::string& given, const std::string& name) {
    // A path is taken as given or not at all. A bare name is looked up on PATH, and only the
    // default name falls back to /usr/bin, so a wrong setting is not quietly replaced by another
    // program.
    if (given.find('/') != std::string::npos) return ::access(given.c_str(), X_OK) == 0 ? given : std::string();
    std::string found = FindOnPath(given.empty() ? name : given);
    if (found.empty() && given.empty() && ::access(("/usr/bin/" + name).c_str(), X_OK) == 0) found = "/usr/bin/" + name;
    return found;
}

// The folder and every folder above it, from "/" down.
std::vector<std::string> FoldersOnTheWay(const std::string& path) {
    std::vector<std::string> way;
    // Works on the text alone: ".." is folded away and symbolic links stay unresolved.
    // "/srv/a/../b" gives "/", "/srv", "/srv/b".
    std::filesystem::path current = std::filesystem::path(path).lexically_normal();
    if (!current.is_absolute()) current = std::filesystem::absolute(current);
    while (true) {
        std::string text = current.string();
        if (text.size() > 1 && text.back() == '/') text.pop_back();
        way.insert(way.begin(), text);
        if (current == current.root_path()) break;
        std::filesystem::path up = current.parent_path();
        if (up == current) break;
        current = up;
    }
    return way;
}

std::string UserName(uid_t uid) {
    // Room for the strings that entry points into. When the lookup fails or finds nobody, the
    // number itself serves as the name.
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
    return std::to_string(uid);
}

std::string GroupNameOf(gid_t gid) {
    std::vector<char> buffer(65536);
    group entry{}, *found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->gr_name;
    return std::to_string(gid);
}

// POSIX ACL access check (a file without an ACL reads as the ACL of its mode).
bool Permits(const std::string& path, const struct stat& status, const AccessIdentity& who, acl_perm_t want) {
    // Root may read and write whatever the mode says; only execute on something that is not a
    // folder needs at least one x bit.
    if (who.Uid == 0) return want != ACL_EXECUTE || S_ISDIR(status.st_mode) || (status.st_mode & 0111);
    const bool inGroup = [&] {
        return std::find(who.Groups.begin(), who.Groups.end(), status.st_gid) != who.Groups.end() || who.Gid == status.st_gid;
    }();
    const std::unique_ptr<void, int (*)(void*)> acl(::acl_get_file(path.c_str(), ACL_TYPE_ACCESS), ::acl_free);
    const unsigned bit = want == ACL_READ ? 4 : want == ACL_WRITE ? 2 : 1;
    // No ACL could be read, so the mode decides. Only one class is asked: with mode 0077 the owner
    // is refused although everyone else is let in. With 0750 and ACL_READ, a group member gets
    // (0750 >> 3) & 4, which is 4.
    if (!acl) {
        const unsigned mode = status.st_mode;
        if (who.Uid == status.st_uid) return (mode >> 6) & bit;
        if (inGroup) return (mode >> 3) & bit;
        return mode & bit;
    }
    auto has = [](acl_entry_t entry, acl_perm_t perm) {
        acl_permset_t set = nullptr;
        return ::acl_get_permset(entry, &set) == 0 && ::acl_get_perm(set, perm) == 1;
    };
    acl_entry_t entry = nullptr, userObj = nullptr, other = nullptr, mask = nullptr, namedUser = nullptr;
    std::vector<acl_entry_t> groupEntries;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(static_cast<acl_t>(acl.get()), which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag{};
        ::acl_get_tag_type(entry, &tag);
        if (tag == ACL_USER_OBJ) userObj = entry;
        else if (tag == ACL_OTHER) other = entry;
        else if (tag == ACL_MASK) mask = entry;
        else if (tag == ACL_GROUP_OBJ && inGroup) groupEntries.push_back(entry);
        else if (tag == ACL_USER || tag == ACL_GROUP) {
            // libacl hands out a copy of the id, which is freed here once it has been read.
            void* qualifier = ::acl_get_qualifier(entry);
            if (!qualifier) continue;
            const unsigned id = tag == ACL_USER ? *static_cast<uid_t*>(qualifier) : *static_cast<gid_t*>(qualifier);
            ::acl_free(qualifier);
            if (tag == ACL_USER && id == who.Uid) namedUser = entry;
            if (tag == ACL_GROUP && (id == who.Gid || std::find(who.Groups.begin(), who.Groups.end(), id) != who.Groups.end()))
                groupEntries.push_back(entry);
        }
    }
    // The mask limits named users and all group entries, but neither the owner nor other. An ACL
    // without a mask limits nothing.
    const bool masked = !mask || has(mask, want);
    // The order is part of the rule: owner, named user, groups, other, and the first class that
    // matches decides. With user:1001:rwx and mask::r-x, user 1001 may not write. Among several
    // matching groups one that grants is enough, but when none does, other is not asked.
    if (who.Uid == status.st_uid) return userObj && has(userObj, want);
    if (namedUser) return has(namedUser, want) && masked;
    if (!groupEntries.empty())
        return masked && std::any_of(groupEntries.begin(), groupEntries.end(), [&](acl_entry_t e) { return has(e, want); });
    return other && has(other, want);
}

void Describe(FolderAnswer& answer, const std::string& path, const struct stat& status) {
    answer.Exists = true;
    answer.IsFolder = S_ISDIR(status.st_mode);
    answer.Owner = UserName(status.st_uid);
    answer.Group = GroupNameOf(status.st_gid);
    // Keeps the setuid, setgid and sticky bits beside the nine permission bits.
    answer.Mode = status.st_mode & 07777;
    // True only for an ACL that says more than the mode does.
    answer.HasAcl = ::acl_extended_file_nofollow(path.c_str()) == 1;
}

// As root: a child takes the identity and asks the kernel; it opens and writes nothing.
FolderAnswer KernelFolder(const std::string& path, const AccessIdentity& who) {
    FolderAnswer answer;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // A missing path is an answer, not an error: it returns without an error text.
        if (errno != ENOENT && errno != ENOTDIR) answer.Error = std::strerror(errno);
        return answer;
    }
    Describe(answer, path, status);
    if (!answer.IsFolder) return answer;
    // The folders and groups are gathered before the fork, so the child makes system calls only
    // and allocates no memory, which may not be possible after a fork in a program with threads.
    const std::vector<std::string> way = FoldersOnTheWay(path);
    std::vector<gid_t> groups(who.Groups.begin(), who.Groups.end());
    if (std::find(groups.begin(), groups.end(), who.Gid) == groups.end()) groups.push_back(who.Gid);
    const pid_t child = ::fork();
    if (child < 0) {
        answer.Error = std::strerror(errno);
        return answer;
    }
    if (child == 0) {
        // setuid comes last, because giving up root also gives up the right to set groups. The
        // whole group list is replaced, so none of root's groups stay behind to widen the answer.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(who.Gid) != 0 || ::setuid(who.Uid) != 0)
            ::_exit(kNoIdentity);
        // With flags 0 faccessat judges by the real ids, which setuid has changed as well. A block
        // at index 2 exits with 130; the index is capped at 120, so the code is at most 248 and
        // fits the eight bits of an exit status.
        for (std::size_t i = 0; i < way.size(); ++i)
            if (::faccessat(AT_FDCWD, way[i].c_str(), X_OK, 0) != 0) ::_exit(kBlockedBase + static_cast<int>(std::min<std::size_t>(i, 120)));
        const int read = ::faccessat(AT_FDCWD, path.c_str(), R_OK, 0) == 0 ? 1 : 0;
        // Creating or removing entries in a folder takes the x right as well as w, so both are
        // asked for together.
        const int write = ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, 0) == 0 ? 2 : 0;
        ::_exit(read | write);
    }
    int wait = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pid_t done = 0;
    // Waits without blocking, since a check on a file system that does not respond could hold the
    // child up without end.
    while ((done = ::waitpid(child, &wait, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &wait, 0);
        answer.Error = "the kernel's check took more than 5 seconds";
        return answer;
    }
    // A child ended by a signal has no exit status; -1 puts it with those that could not take the
    // identity.
    const int code = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    if (code == kNoIdentity || code < 0) {
        answer.Error = "cannot take the identity " + who.User + " to ask the kernel";
    } else if (code >= kBlockedBase) {
        // The parent's list is the one the child walked, so the index fits: code 130 is way[2].
        answer.BlockedAt = way[static_cast<std::size_t>(code - kBlockedBase)];
    } else {
        answer.Traverse = true;
        answer.Read = code & 1;
        answer.Write = code & 2;
    }
    return answer;
}

} // namespace

std::set<std::string> PdbeditUsers(const std::string& Output) {
    std::set<std::string> users;
    std::size_t start = 0;
    while (start < Output.size()) {
        std::size_t end = Output.find('\n', start);
        if (end == std::string::npos) end = Output.size();
        const std::string line = Output.substr(start, end - start);
        const std::size_t colon = line.find(':');
        // Account lines look like "alice:1001:Alice". Asking for a second colon passes over
        // messages such as "Error: text", and an empty name is dropped.
        if (colon != std::string::npos && colon > 0 && line.find(':', colon + 1) != std::string::npos)
            users.insert(line.substr(0, colon));
        start = end + 1;
    }
    return users;
}

FolderAnswer WorkedOutFolder(const std::string& Path, const AccessIdentity& Identity) {
    FolderAnswer answer;
    // Tells the reader of the answer that it was worked out here and not given by the kernel.
    answer.Computed = true;
    struct stat status {};
    if (::stat(Path.c_str(), &status) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) answer.Error = std::strerror(errno);
        return answer;
    }
    Describe(answer, Path, status);
    if (!answer.IsFolder) return answer;
    for (const std::string& folder : FoldersOnTheWay(Path)) {
        struct stat on {};
        // These calls run with the rights of this process, so a folder it cannot look into gives
        // an error instead of a verdict on Identity.
        if (::stat(folder.c_str(), &on) != 0) {
            answer.Error = folder + ": " + std::strerror(errno);
            return answer;
        }
        if (!Permits(folder, on, Identity, ACL_EXECUTE)) {
            answer.BlockedAt = folder;
            return answer;
        }
    }
    // The walk included the folder itself, so its x right is known by now, and the write test
    // below means the same as W_OK | X_OK does in KernelFolder.
    answer.Traverse = true;
    answer.Read = Permits(Path, status, Identity, ACL_READ);
    answer.Write = Permits(Path, status, Identity, ACL_WRITE);
    return answer;
}

SystemAccess::SystemAccess(SystemAccessOptions Options) : options_(std::move(Options)) {}

std::optional<SystemUser> SystemAccess::User(const std::string& Name) {
    // Unknown names are remembered too, as an empty optional, so a misspelt name is looked up
    // once.
    if (const auto known = users_.find(Name); known != users_.end()) return known->second;
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    std::optional<SystemUser> user;
    if (!Name.empty() && ::getpwnam_r(Name.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        user = SystemUser{found->pw_name, found->pw_uid, found->pw_gid, found->pw_dir ? found->pw_dir : ""};
    return users_.emplace(Name, user).first->second;
}

std::vector<unsigned> SystemAccess::GroupIdsOf(const SystemUser& User) {
    if (const auto known = groupIds_.find(User.Uid); known != groupIds_.end()) return known->second;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // When 64 places are too few, getgrouplist fails but sets count to the number needed, and the
    // second call has the room.
    if (::getgrouplist(User.Name.c_str(), User.Gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        ::getgrouplist(User.Name.c_str(), User.Gid, groups.data(), &count);
    }
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    // The primary group is put first and skipped in the loop, so it appears once.
    std::vector<unsigned> ids{User.Gid};
    for (const gid_t gid : groups)
        if (gid != User.Gid) ids.push_back(gid);
    return groupIds_.emplace(User.Uid, ids).first->second;
}

std::vector<std::string> SystemAccess::GroupNamesOf(const SystemUser& User) {
    std::vector<std::string> names;
    for (const unsigned gid : GroupIdsOf(User)) names.push_back(GroupName(gid));
    return names;
}

std::optional<unsigned> SystemAccess::GroupId(const std::string& Name) {
    if (const auto known = groups_.find(Name); known != groups_.end()) return known->second;
    std::vector<char> buffer(65536);
    group entry{}, *found = nullptr;
    std::optional<unsigned> gid;
    if (!Name.empty() && ::getgrnam_r(Name.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        gid = found->gr_gid;
    return groups_.emplace(Name, gid).first->second;
}

std::string SystemAccess::GroupName(unsigned Gid) {
    if (const auto known = groupNames_.find(Gid); known != groupNames_.end()) return known->second;
    return groupNames_.emplace(Gid, GroupNameOf(Gid)).first->second;
}

std::optional<std::set<std::string>> SystemAccess::SambaUsers() {
    if (samba_) return *samba_;  // a copy: the list is for showing, HasSambaUser for asking
    // On failure sambaNote_ says why there is no list, whether pdbedit is missing or did not
    // succeed.
    const std::string pdbedit = LocateProgram(options_.Pdbedit, "pdbedit");
    std::optional<std::set<std::string>> users;
    if (pdbedit.empty()) {
        sambaNote_ = "pdbedit is not installed (Debian package samba-common-bin)";
    } else {
        const RunResult run = RunProgram({pdbedit, "-L", "-s", options_.Configuration}, options_.Limit);
        if (run.Succeeded()) users = PdbeditUsers(run.out);
        else sambaNote_ = "pdbedit: " + DescribeFailure(run, options_.Limit);
    }
    samba_ = users;
    // HasSambaUser compares against these folded names, so "Alice" and "alice" are the same
    // account there.
    if (users)
        for (const std::string& user : *users) sambaFolded_.insert(Folded(user));
    return users;
}

Tri SystemAccess::HasSambaUser(const std::string& Name) {
    // This call must come first because it fills sambaFolded_. Without a list the answer is
    // CannotTell, since an empty set would wrongly read as No.
    if (!SambaUsers()) return Tri::CannotTell;
    return sambaFolded_.count(Folded(Name)) ? Tri::Yes : Tri::No;
}

FolderAnswer SystemAccess::Folder(const std::string& Path, const AccessIdentity& Identity) {
    // The key holds user, group and all further groups, since each can change the answer: user
    // 1001, group 100 and groups 27, 100 give 1001, 100, 27, 100. The same groups in another order
    // make a separate entry.
    std::vector<unsigned> key = Identity.Groups;
    key.insert(key.begin(), {Identity.Uid, Identity.Gid});
    if (const auto known = folders_.find({Path, key}); known != folders_.end()) return known->second;
    // Only root can take on another identity, so other users get the worked-out answer even with
    // AskKernel set.
    const FolderAnswer answer =
        options_.AskKernel && ::geteuid() == 0 ? KernelFolder(Path, Identity) : WorkedOutFolder(Path, Identity);
    return folders_.emplace(std::make_pair(Path, key), answer).first->second;
}

std::optional<std::string> SystemAccess::ShareDescriptors(const std::string& StateDirectory, std::string& Why) {
    // The outer optional says whether the question was asked, the inner one whether there is an
    // answer, so a failure is not tried again. StateDirectory therefore counts only on the first
    // call.
    if (!descriptors_) {
        struct stat status {};
        std::optional<std::string> text;
        // Only a file that does not exist means no descriptors, which is an empty text and not a
        // missing one. If stat fails for another reason, sharesec is still asked.
        if (::stat((StateDirectory + "/share_info.tdb").c_str(), &status) != 0 && errno == ENOENT) {
            text = std::string();  // smbd keeps no descriptor there
        } else if (const std::string sharesec = LocateProgram(options_.Sharesec, "sharesec"); sharesec.empty()) {
            descriptorsNote_ = "sharesec is not installed (Debian package samba)";
        } else {
            const RunResult run = RunProgram({sharesec, "-s", options_.Configuration, "--view-all"}, options_.Limit);
            // Without the database sharesec still ends well, printing the shares without entries.
            const std::size_t unopened = run.err.find("Failed to open share info database");
            // The output counts only when the database was opened; otherwise the note quotes that
            // one message up to the end of its line.
            if (run.Succeeded() && unopened == std::string::npos) text = run.out;
            else if (unopened != std::string::npos)
                descriptorsNote_ = "sharesec: " + run.err.substr(unopened, run.err.find('\n', unopened) - unopened) +
                                   (::geteuid() != 0 ? "; only root may read it" : "");
            else descriptorsNote_ = "sharesec: " + DescribeFailure(run, options_.Limit);
        }
        descriptors_ = text;
    }
    Why = descriptorsNote_;
    return *descriptors_;
}

std::vector<std::string> SystemAccess::LoginUsers() {
    std::vector<std::string> names;
    ::setpwent();
    while (const passwd* entry = ::getpwent())
        if (entry->pw_uid >= 1000 && entry->pw_uid < 65534) names.emplace_back(entry->pw_name);
    ::endpwent();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace vellicor
