#pragma once
// The options every writing command of vellicor-conf takes.
#include <chrono>
#include <optional>

#include "TargetLock.h"

namespace vellicor::cli {

struct WriteOptions {
    bool Force = false;    // --force: write what testparm cannot load (and each command's own meaning)
    bool AsAdmin = false;  // --as-admin: the last step of the save through pkexec and the administrator helper
    bool Reload = false;   // --reload: after a successful save, make the smbd that reads the file reload it
    bool Verbose = false;  // --verbose: also what Samba's check says of the file as it was before the edit
    std::chrono::milliseconds Wait = vellicor::TargetLock::DefaultWait;  // --wait SECONDS: for another save's lock
    bool NoCheck = false;  // --no-check: write without running Samba's check at all
    // --check-timeout SECONDS: the longest Samba's check may take; none: as the file's size asks
    std::optional<std::chrono::milliseconds> CheckTimeout;
};

} // namespace vellicor::cli
