/*
 * Keeps one replaceable maker of access systems for the whole process, with a built-in one behind
 * it, and merges two user sources into one list.
 */
#include "AccessSeams.h"

#include <algorithm>

#include "SystemAccess.h"

namespace vellicor {

namespace {

// The function-local static is created on first use and starts empty, which counts as no maker
// set.
AccessSystemMaker& Maker() {
    static AccessSystemMaker maker;
    return maker;
}

const AccessSystemMaker SystemMaker = [](const std::string& source, bool askKernel) -> std::unique_ptr<AccessSystem> {
    return std::make_unique<SystemAccess>(SystemAccessOptions{source, {}, std::chrono::milliseconds(10000), askKernel, {}});
};

} // namespace

const AccessSystemMaker& CurrentAccessSystemMaker() { return Maker() ? Maker() : SystemMaker; }

void SetAccessSystemMaker(AccessSystemMaker Made) { Maker() = std::move(Made); }

std::vector<std::string> OfferedUsers(AccessSystem& System) {
    std::vector<std::string> users;
    // Without an answer from Samba the list simply starts empty and login users fill it.
    if (const auto samba = System.SambaUsers()) users.assign(samba->begin(), samba->end());
    for (const std::string& name : System.LoginUsers())
        if (std::find(users.begin(), users.end(), name) == users.end()) users.push_back(name);
    std::sort(users.begin(), users.end());
    return users;
}

} // namespace vellicor
