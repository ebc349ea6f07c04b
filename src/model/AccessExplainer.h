#pragma once
// Who may use a share, and why: Samba's steps for a user connecting from an address, each with its
// verdict and the line of the configuration that decided it.
#include <optional>
#include <string>
#include <vector>

#include "AccessLists.h"
#include "AccessSettings.h"
#include "AccessSystem.h"

namespace vellicor {

enum class AccessVerdict { Allowed, Refused, CannotTell };

struct AccessStep {
    std::string Step;       // what is checked: "hosts", "user", "guest", "valid users", ...
    AccessVerdict Verdict = AccessVerdict::Allowed;
    std::string Reason;
    std::string Parameter;  // the parameter that decided; empty when none did
    std::string File;       // its line's file; empty for Samba's default or no parameter
    int Line = 0;
    bool ForConnect = true;  // false: the step decides reading or writing, not the connection
};

struct AccessAnswer {
    std::string Share, User, From;
    Tri Connect = Tri::No, Read = Tri::No, Write = Tri::No;
    Tri Listed = Tri::No;  // whether the share shows in the list of shares the server gives this session
    std::string IdentityUser, IdentityGroup;
    unsigned NewFileMode = 0, NewFolderMode = 0;
    std::vector<AccessStep> Steps;
};

// The name that stands for a connection without a user name.
inline const std::string GuestUser = "guest";

struct AccessQuestion {
    std::string User;      // a user name, or GuestUser
    ClientHost From;       // the client
    // The user gives a password that is not its own; otherwise the user is taken to give its own.
    bool WrongPassword = false;
};

AccessAnswer ExplainAccess(const ShareAccessSettings& Share, const AccessQuestion& Question, AccessSystem& System);

const char* VerdictWord(AccessVerdict Verdict);

} // namespace vellicor
