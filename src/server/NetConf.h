#pragma once
// Samba's registry configuration, read and written through Samba's own `net conf` against one
// configuration file (`net -s FILE conf ...`), so that the registry is the one that file's state
// folder holds. Each call runs net without a shell and within a time limit; what net refuses comes
// back as a NetConfError carrying net's own words.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Error.h"
#include "InstalledSamba.h"

namespace vellicor {

// A net conf call that did not do its work: what() is one line for the user, net's reason included.
class NetConfError : public Error {
public:
    using Error::Error;
};

// net could not open the registry for want of rights (a registry of root's, run as another user): the
// same call through the administrator path (AdministratorNetConf) may succeed. Never thrown for a call
// that already went through an elevation.
class NetConfAccessDenied : public NetConfError {
public:
    using NetConfError::NetConfError;
};

struct NetConfOptions {
    // The net program: a path, or a name looked up on PATH. Empty: "net" on PATH, else /usr/bin/net.
    // Never a name read from a configuration file.
    std::string Net;
    // Put before the net program for a registry only the administrator may change (pkexec); empty:
    // net runs as this user.
    std::vector<std::string> Elevation;
    std::chrono::milliseconds Limit{std::chrono::seconds(15)};
    // Through an elevation the limit includes the time a person needs to authenticate.
    std::chrono::milliseconds ElevatedLimit{std::chrono::minutes(10)};
    ProgramRunnerFunction Runner;  // RunProgram unless a test watches the calls
};

// The elevation itself said no: the person dismissed the authentication, or was not authorised.
class NetConfElevationRefused : public NetConfError {
public:
    using NetConfError::NetConfError;
};

// The administrator path to a registry only root may open: Samba's /usr/bin/net, the program the
// polkit action org.vellicor.edit-registry names, run through Elevation (pkexec, or a test's stand-in).
NetConfOptions AdministratorNetConf(const std::string& Elevation = "/usr/bin/pkexec");

// The net program for a NetConfOptions::Net; empty when there is none.
std::string LocateNet(const std::string& given = {});

class NetConf {
public:
    // The registry of Configuration (a path). Throws NetConfError when there is no net program, or
    // Configuration is no regular file this user can read (net would use the system's registry then).
    explicit NetConf(std::string Configuration, NetConfOptions Options = {});

    const std::string& Configuration() const { return configuration_; }

    // The whole registry in smb.conf form, as `net conf list` prints it (empty for an empty registry).
    std::string List() const;
    // The share names, [global] included when the registry holds global settings.
    std::vector<std::string> ListShares() const;
    // One share in smb.conf form; throws NetConfError when the registry has no such share.
    std::string ShowShare(const std::string& Share) const;
    // The value the registry stores for Key in Share; none when it stores none.
    std::optional<std::string> GetParm(const std::string& Share, const std::string& Key) const;
    // Stores Key = Value in Share (net makes the share when it is missing and refuses a value Samba
    // would not read, a parameter it does not know and a global parameter in a share).
    void SetParm(const std::string& Share, const std::string& Key, const std::string& Value) const;
    void DelParm(const std::string& Share, const std::string& Key) const;
    // A new share with its path (absolute), as net makes it ("read only" and "guest ok" set too).
    void AddShare(const std::string& Share, const std::string& Path) const;
    void DelShare(const std::string& Share) const;
    // Reads File in smb.conf form into the registry: all of it in place of what the registry held, or
    // with Share only that share.
    void Import(const std::string& File, const std::optional<std::string>& Share = std::nullopt) const;
    // Empties the registry.
    void Drop() const;

private:
    // Runs `net -s CONFIGURATION conf ARGS...`; the result when it exited with 0, else NetConfError
    // naming what was asked.
    RunResult Run(const std::vector<std::string>& Args, const std::string& What) const;

    std::string configuration_;
    std::string net_;
    NetConfOptions options_;
};

} // namespace vellicor
