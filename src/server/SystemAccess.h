#pragma once
// The machine's answers to the access rules: users and groups from the system's databases (asked once
// per name), Samba's users from pdbedit on the opened configuration, and what an identity may do in a
// folder: as root asked of the kernel by a child that takes the identity, otherwise worked out from
// the owner, the mode and the POSIX ACLs.
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AccessSystem.h"

namespace vellicor {

struct SystemAccessOptions {
    // The configuration pdbedit reads: the file the user opened, never a name taken from inside it.
    std::string Configuration;
    // The pdbedit program: a path, or a name on PATH; empty: "pdbedit" on PATH, else /usr/bin/pdbedit.
    std::string Pdbedit;
    std::chrono::milliseconds Limit{10000};
    // false: the folder is always worked out from owner, mode and ACLs (for many answers at once).
    bool AskKernel = true;
    // The sharesec program, found as pdbedit is.
    std::string Sharesec;
};

class SystemAccess : public AccessSystem {
public:
    explicit SystemAccess(SystemAccessOptions Options);

    std::optional<SystemUser> User(const std::string& Name) override;
    std::vector<std::string> GroupNamesOf(const SystemUser& User) override;
    std::vector<unsigned> GroupIdsOf(const SystemUser& User) override;
    std::optional<unsigned> GroupId(const std::string& Name) override;
    std::string GroupName(unsigned Gid) override;
    std::optional<std::set<std::string>> SambaUsers() override;
    Tri HasSambaUser(const std::string& Name) override;
    std::string SambaUsersNote() override { return sambaNote_; }
    FolderAnswer Folder(const std::string& Path, const AccessIdentity& Identity) override;
    // Asks sharesec once, where the state folder keeps share_info.tdb.
    std::optional<std::string> ShareDescriptors(const std::string& StateDirectory, std::string& Why) override;

    // The users of the system with a uid from 1000 (below nobody's), for a choice in the window.
    std::vector<std::string> LoginUsers() override;

private:
    SystemAccessOptions options_;
    std::map<std::string, std::optional<SystemUser>> users_;
    std::map<unsigned, std::vector<unsigned>> groupIds_;
    std::map<std::string, std::optional<unsigned>> groups_;
    std::map<unsigned, std::string> groupNames_;
    std::optional<std::optional<std::set<std::string>>> samba_;
    std::string sambaNote_;
    std::set<std::string> sambaFolded_;  // the names in lower case
    std::map<std::pair<std::string, std::vector<unsigned>>, FolderAnswer> folders_;
    std::optional<std::optional<std::string>> descriptors_;
    std::string descriptorsNote_;
};

// The user names pdbedit -L prints ("name:uid:full name" a line).
std::set<std::string> PdbeditUsers(const std::string& Output);

// What the identity may do in the folder, from owner, mode and POSIX ACLs (no kernel check).
FolderAnswer WorkedOutFolder(const std::string& Path, const AccessIdentity& Identity);

} // namespace vellicor
