#pragma once
// What the installed Samba said of the bytes a save is about to write. The model only carries it;
// the server library asks testparm (TestparmCheck.h), and the front ends show it.
#include <functional>
#include <string>
#include <vector>

namespace vellicor {

struct CheckMessage {
    std::string Text;
    int Line = 0;  // the line of the file it refers to, counted from 1; 0 when none is known
};

struct ConfigurationCheck {
    bool Skipped = false;  // no check was made (no testparm): Note says why
    bool Loaded = true;    // false: Samba refuses to load the file (Errors)
    std::vector<CheckMessage> Errors;
    std::vector<CheckMessage> Warnings;  // unknown or deprecated parameters and the like: no reason to stop
    std::string Note;                    // one line for the user, or empty
};

// Checks Bytes as the content of Target (whose folder relative includes are read from).
using ConfigurationChecker = std::function<ConfigurationCheck(const std::string& Bytes, const std::string& Target)>;

} // namespace vellicor
