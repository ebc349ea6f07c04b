#pragma once
// Samba's username map: the file that turns the name a client gives into the Unix name Samba works
// with, read as smbd reads it before it checks the password.
#include <functional>
#include <string>
#include <vector>

#include "AccessSettings.h"
#include "AccessSystem.h"

namespace vellicor {

struct UserMapping {
    std::string Name;  // the name after the map; the given one when no line maps it
    int Line = 0;      // the line of the map that gave Name (from 1); 0 when none did
};

// Each line "unix = client names": a client name, a double-quoted one, "*" for any, or "@group" for
// a Unix user in that group (GroupsOf gives a name's groups). Every line is tried in turn and a later
// match replaces an earlier one; a line that begins with "!" ends the map when it matches. Lines
// starting "#" or ";" are comments. Names match without regard to case.
UserMapping MapUserName(const std::string& MapText, const std::string& Given,
                        const std::function<std::vector<std::string>(const std::string&)>& GroupsOf);

// The name a session works with: Given after the username map the settings name.
struct SessionName {
    std::string Name;
    const AccessValue* By = nullptr;  // "username map" or "username map script"; nullptr when neither is set
    int Line = 0;                     // the map's line that gave Name; 0 when none did
    std::string CannotTell;           // why the name cannot be told (a map script, a map that cannot be read)
};

SessionName MapSessionName(const ShareAccessSettings& Settings, const std::string& Given, AccessSystem& System);

} // namespace vellicor
