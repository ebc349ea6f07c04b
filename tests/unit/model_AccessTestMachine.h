#pragma once
// A machine the access tests describe: its users and groups, Samba's users and what each identity
// may do in each folder.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AccessSystem.h"

namespace vellicor::test {

// alice is in staff; bob is not; nobody is the guest account; alice and bob have homes under /home; /open may be written by all, /team by
// staff only, /closed entered by no one but its owner bob.
class TestMachine : public AccessSystem {
public:
    std::optional<SystemUser> User(const std::string& name) override {
        static const std::map<std::string, SystemUser> users = {
            {"root", {"root", 0, 0, "/root"}}, {"alice", {"alice", 1001, 1001, "/home/alice"}}, {"bob", {"bob", 1002, 1002, "/home/bob"}}, {"nobody", {"nobody", 65534, 65534, "/nonexistent"}}};
        const auto found = users.find(name);
        return found == users.end() ? std::nullopt : std::optional<SystemUser>(found->second);
    }
    std::vector<std::string> GroupNamesOf(const SystemUser& user) override {
        if (user.Name == "alice") return {"alice", "staff"};
        return {user.Name == "nobody" ? "nogroup" : user.Name};
    }
    std::vector<unsigned> GroupIdsOf(const SystemUser& user) override {
        if (user.Name == "alice") return {1001, 2000};
        return {user.Gid};
    }
    std::optional<unsigned> GroupId(const std::string& name) override {
        if (name == "staff") return 2000;
        if (name == "alice") return 1001;
        if (name == "bob") return 1002;
        return std::nullopt;
    }
    std::string GroupName(unsigned gid) override {
        return gid == 0 ? "root" : gid == 2000 ? "staff" : gid == 1001 ? "alice" : gid == 1002 ? "bob" : "nogroup";
    }
    std::optional<std::set<std::string>> SambaUsers() override { return std::set<std::string>{"alice", "bob"}; }
    std::optional<std::string> ShareDescriptors(const std::string&, std::string& why) override {
        if (!descriptorsReadable) why = "share_info.tdb: Permission denied";
        return descriptorsReadable ? std::optional<std::string>(descriptors) : std::nullopt;
    }
    std::string descriptors;  // as sharesec --view-all prints them
    bool descriptorsReadable = true;

    FolderAnswer Folder(const std::string& path, const AccessIdentity& who) override {
        FolderAnswer answer;
        answer.Exists = path != "/missing";
        answer.IsFolder = answer.Exists;
        answer.Owner = "root";
        answer.Group = "staff";
        answer.Mode = 0775;
        const bool staff = std::find(who.Groups.begin(), who.Groups.end(), 2000u) != who.Groups.end() || who.Gid == 2000;
        answer.Traverse = path != "/closed" || who.User == "bob" || who.Uid == 0;
        answer.Read = answer.Traverse;
        answer.Write = path == "/open" || (path == "/team" && staff) || (path == "/closed" && who.User == "bob") || who.Uid == 0 ||
                       path == "/home/" + who.User;
        if (!answer.Traverse) answer.BlockedAt = path;
        return answer;
    }
};

} // namespace vellicor::test
