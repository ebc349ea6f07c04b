#pragma once
// Which configuration file the installed Samba reads: the CONFIGFILE its smbd was built with.
#include <string>

namespace vellicor {

// smbd by its absolute path: it is never a name taken from anywhere else.
inline constexpr const char* kInstalledSmbd = "/usr/sbin/smbd";

// The CONFIGFILE line of `smbd -b` output; empty when there is none.
std::string ConfigFileFromBuildInfo(const std::string& buildInfo);

// The CONFIGFILE the installed smbd reports; empty when there is no smbd or it does not say.
std::string InstalledConfigFile();

// The file "Open Samba's configuration" opens: InstalledConfigFile(), else /etc/samba/smb.conf.
std::string SambaConfigurationFile();

} // namespace vellicor
