#pragma once
// Samba's username map: the file that turns the name a client gives into the Unix name Samba works
// with, read as smbd reads it before it checks the password.
#include <functional>
#include <string>
#include <vector>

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

} // namespace vellicor
