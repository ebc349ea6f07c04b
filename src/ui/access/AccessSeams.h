#pragma once
// The machine the access windows ask: the system's answers by default; tests put in a machine of
// their own.
#include <functional>
#include <memory>
#include <string>

#include "AccessSystem.h"

namespace vellicor {

// Makes the machine for one run; Source is the file the user opened (for Samba's users), AskKernel
// false where many answers are made at once.
using AccessSystemMaker = std::function<std::unique_ptr<AccessSystem>(const std::string& Source, bool AskKernel)>;

// The maker the windows use; SetAccessSystemMaker(nullptr) puts the system's back.
const AccessSystemMaker& CurrentAccessSystemMaker();
void SetAccessSystemMaker(AccessSystemMaker Maker);

// The users to offer: Samba's, then the system's with a login (uid 1000 up), each once, sorted.
std::vector<std::string> OfferedUsers(AccessSystem& System);

} // namespace vellicor
