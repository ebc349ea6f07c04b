#pragma once
// vellicor-conf on Samba's registry configuration: FILE "registry:" is the registry of the installed
// Samba (the one its configuration file's state folder holds), "registry:CONF" the registry of the
// configuration CONF. Each command runs on a copy of the registry's listing (`net conf list`) with the
// file commands' own rules, and a writing one then makes what changed through net conf: checked by
// testparm on the configuration as the server combines it, under the registry's lock, with the
// listing before it kept as a numbered backup.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "WriteOptions.h"

namespace vellicor::cli {

// Whether FILE names a registry.
bool IsRegistryFile(const std::string& File);
// The configuration whose registry FILE names: CONF, or for "registry:" the installed server's file.
std::string RegistryConfiguration(const std::string& File);

// Runs Command ("list", "show", ..., as main's table names them) on the registry FILE names, with the
// arguments after FILE; Write.AsAdmin runs every net call, a reading command's too, as the
// administrator. Without it a registry only root may open is refused with a message naming --as-admin.
// Returns the exit status.
int RunRegistryCommand(const std::string& Command, const std::string& File, const std::vector<std::string>& Rest,
                       bool Json, const WriteOptions& Write, std::ostream& Out, std::ostream& Err);

// Moves the file's share Share into the registry of File (a configuration file): the registry gets it
// with every value its lines give, then the file loses its lines, every other line of the file staying
// byte for byte. Refuses the global section and a share the registry holds; a file that cannot be
// written takes the share out of the registry again.
void MoveToRegistry(const std::string& File, const std::string& Share, const WriteOptions& Write, std::ostream& Err);
// Copies the registry's share Share into File as a new section at its end, with the model's rules for
// an added section; refuses a share the file holds. The registry keeps it.
void CopyToFile(const std::string& File, const std::string& Share, const WriteOptions& Write);

// `list FILE --with-registry`: the file's sections, then those of the registry FILE reads, each with
// its source ("file", the included file, or "registry"); Write.AsAdmin reads the registry as the
// administrator.
void ListWithRegistry(const std::string& File, bool Json, const WriteOptions& Write, std::ostream& Out);

} // namespace vellicor::cli
