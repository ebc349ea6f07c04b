#pragma once
// The host keys of a machine ssh does not know yet, for a front end that shows their fingerprints and
// adds them to the known hosts only when the user confirms them: never silently.
#include <string>

#include "SshTarget.h"

namespace vellicor {

struct ScannedHostKeys {
    std::string KnownHostsLines;  // as ssh-keyscan prints them, for the known hosts file
    std::string Fingerprints;     // as ssh-keygen -l prints them, one key a line
};

// Asks the host for its keys (ssh-keyscan) and their fingerprints (ssh-keygen -l). Throws Error
// when it gave none.
ScannedHostKeys ScanHostKeys(const SshTarget& Target);
// The known hosts file ssh writes for Target: the first UserKnownHostsFile of "ssh -G" with the
// user's own config (and VELLICOR_SSH_COMMAND's words). Throws Error when ssh names none.
std::string KnownHostsFileOf(const SshTarget& Target);
// Adds the keys to that file (made, and its folder, for this user only when missing). Throws Error.
void AddKnownHostKeys(const SshTarget& Target, const ScannedHostKeys& Keys);

} // namespace vellicor
