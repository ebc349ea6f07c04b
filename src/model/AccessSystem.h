#pragma once
// What the access rules ask of the machine: its users and groups, Samba's password database and what
// an identity may do in a folder. The server library answers for the machine it runs on; tests give
// answers of their own.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AccessLists.h"
#include "AccessShareSecurity.h"

namespace vellicor {

struct SystemUser {
    std::string Name;
    unsigned Uid = 0, Gid = 0;  // Gid: the primary group
    std::string Home;           // the home folder; empty when the account has none
};

// The identity the file system sees: a user, its primary group and every group it is in.
struct AccessIdentity {
    std::string User, Group;
    unsigned Uid = 0, Gid = 0;
    std::vector<unsigned> Groups;  // supplementary groups, the primary one included
};

// What the identity may do in a folder, the folders above it included.
struct FolderAnswer {
    bool Exists = false, IsFolder = false;
    std::string BlockedAt;   // the first folder on the way the identity cannot traverse; empty when none
    bool Traverse = false, Read = false, Write = false;
    bool Computed = false;   // worked out from owner, mode and ACLs, not asked of the kernel
    std::string Owner, Group;  // of the folder
    unsigned Mode = 0;       // of the folder (permission bits, setgid included)
    bool HasAcl = false;     // the folder carries an access list beyond its mode
    std::string Error;       // set when the folder could not be looked at for another reason
};

class AccessSystem {
public:
    virtual ~AccessSystem() = default;
    virtual std::optional<SystemUser> User(const std::string& Name) = 0;
    // The names of every group the user is in, its primary group first.
    virtual std::vector<std::string> GroupNamesOf(const SystemUser& User) = 0;
    virtual std::vector<unsigned> GroupIdsOf(const SystemUser& User) = 0;
    virtual std::optional<unsigned> GroupId(const std::string& Name) = 0;
    virtual std::string GroupName(unsigned Gid) = 0;
    // The user names of Samba's password database; nullopt when it cannot be read.
    virtual std::optional<std::set<std::string>> SambaUsers() = 0;
    // Whether Samba's password database holds the user (names compared without regard to case);
    // CannotTell when it cannot be read. Asked once per user and share: it must not copy the list.
    virtual Tri HasSambaUser(const std::string& Name);
    // The system's users with a login (uid 1000 up), for a choice.
    virtual std::vector<std::string> LoginUsers() { return {}; }
    // Why SambaUsers gave no answer.
    virtual std::string SambaUsersNote() { return {}; }
    virtual FolderAnswer Folder(const std::string& Path, const AccessIdentity& Identity) = 0;
    // The text of a file the configuration names (the username map); nullopt, with Why, when it
    // cannot be read.
    virtual std::optional<std::string> FileText(const std::string& Path, std::string& Why);
    // The share security descriptors kept in StateDirectory, as `sharesec --view-all` prints them
    // ("[share]" and its "ACL:" lines); nullopt, with Why, when they cannot be read. An empty text:
    // none are kept.
    virtual std::optional<std::string> ShareDescriptors(const std::string& StateDirectory, std::string& Why) {
        (void)StateDirectory, (void)Why;
        return std::string();
    }
    // The entries of every share's descriptor, read from ShareDescriptors once for all the answers
    // this system gives; nullptr, with Why, when they cannot be read.
    const std::map<std::string, std::vector<ShareAce>>* KeptDescriptors(const std::string& StateDirectory, std::string& Why);

private:
    std::optional<std::optional<std::map<std::string, std::vector<ShareAce>>>> kept_;
    std::string keptWhy_;
};

} // namespace vellicor
