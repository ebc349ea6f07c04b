#pragma once
// The parameter catalogue of another machine's Samba: its testparm run through the ssh connection,
// cached per host and Samba version beside the local one.
#include <string>

#include "ParameterCatalogue.h"
#include "SshConnection.h"

namespace vellicor {

// The cache folder of a host's catalogue: "host-" and the host's label, made safe for a file name,
// in DefaultCacheFolder(); empty when that is.
std::string RemoteCacheFolder(const SshTarget& Target);

// The catalogue of the remote testparm; empty, with note saying why, when it cannot be asked (the
// program's own fallback then holds, as for a machine without Samba). Throws SshError when the
// connection fails.
ParameterCatalogue LoadRemoteCatalogue(SshConnection& Connection, std::string& note);

} // namespace vellicor
