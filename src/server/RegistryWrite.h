#pragma once
// One change of a configuration's registry, as both front ends make it: under the registry's lock,
// the registry listed, the new listing made from it by the caller (with the file's own rules on a copy
// of it), checked by testparm on the configuration as the server combines file and registry, the
// listing before kept as a numbered backup, and what changed made through net conf.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Backups.h"
#include "ConfigurationCheck.h"
#include "NetConf.h"
#include "RegistryChanges.h"
#include "TargetLock.h"

namespace vellicor {

// The configuration as the server combines it with the registry's Listing: an `include = registry`
// line of the global section reads the registry's global settings in its place, and the registry's
// shares come after the file's; from `config backend = registry` on, the registry alone is read. A
// configuration that does not include the registry gets its shares at its end, as smbd with
// "registry shares" has them.
std::string CombinedView(const std::string& Configuration, const std::string& Listing);

// The key lines of the file's global sections that a registry share inherits (all of them: the
// registry's shares are read after the file), under one header; nothing when the server reads the
// registry alone. Put before a listing, the file's rules judge a share's values by what it inherits.
std::string FileGlobals(const std::string& Configuration);

struct RegistryWriteOptions {
    NetConfOptions Net;
    bool Check = true;   // false: no testparm at all
    bool Force = false;  // write even what the check says Samba cannot load
    std::optional<std::chrono::milliseconds> CheckTimeout;  // none: as the size asks
    std::chrono::milliseconds LockWait = TargetLock::DefaultWait;
};

enum class RegistryWriteOutcome {
    Written,      // the changes were made
    Unchanged,    // the new listing reads as the old one: nothing to make
    CheckFailed,  // nothing written: testparm cannot load the combination, or gave no answer (Force goes on)
};

struct RegistryWriteResult {
    RegistryWriteOutcome Outcome = RegistryWriteOutcome::Unchanged;
    std::vector<RegistryChange> Changes;
    ConfigurationCheck Check;  // of the combined view; its messages marked New are the change's
    BackupResult Backup;       // Written: the numbered backup of the listing before, or why none was kept
    std::string StateFolder;   // where the registry and its backups live; empty when testparm cannot tell
};

// Makes the change Change describes in the registry of Configuration. Change gets the registry's
// listing as net lists it and the same with FileGlobals before it, and returns the listing after (the
// file's global lines may stay in it: they are no change); it runs under the lock and may throw to
// change nothing. Throws NetConfError when net refuses a change (the registry then put back) and
// Error when the state folder cannot be written; nothing is changed then.
RegistryWriteResult WriteRegistry(
    const std::string& Configuration, const RegistryWriteOptions& Options,
    const std::function<std::string(const std::string& Listing, const std::string& WithFileGlobals)>& Change);

// After a share went into the registry and taking it out of the file failed: takes it out of the
// registry again through Net. Returns what to add to the failure's message: that the share was taken out
// again, or that it is now in both, and why. Never throws.
std::string TakeBackMovedShare(const NetConf& Net, const std::string& Share);

} // namespace vellicor
