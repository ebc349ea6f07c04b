#pragma once
// Writing Samba's registry configuration as a document is written: the changes from one listing to
// the next made through net conf (all of them, or none: a refusal on the way puts the whole registry
// back), the numbered backup of the listing before the change (restorable with `net conf import`), and
// where the registry of a configuration lives.
#include <optional>
#include <string>
#include <vector>

#include "Backups.h"
#include "NetConf.h"
#include "RegistryChanges.h"

namespace vellicor {

// The state folder of Configuration as Samba reads it (testparm), which holds its registry.tdb; none, and
// Why, when testparm cannot say. net reads the [global] lines it gets to even where testparm refuses the
// file, so no folder is guessed: a default one could hold another registry than the one net changes.
std::optional<std::string> RegistryStateFolder(const std::string& Configuration, std::string& Why);

// The file the registry's listing is kept in, and its numbered backups beside it.
std::string RegistryListingFile(const std::string& StateFolder);

// Keeps Listing (the registry before a change) as the next numbered backup of
// RegistryListingFile(StateFolder). Never throws: Failure says why none was kept.
BackupResult KeepRegistryBackup(const std::string& StateFolder, const std::string& Listing);
// After a change: the listing file holds the registry as it now is. Returns 0 or an error number.
int KeepRegistryListing(const std::string& StateFolder, const std::string& Listing);

// Makes Changes through Net. ScratchFolder takes the files a new share is imported from; BeforeFile
// holds the listing the changes start from. When net refuses one, the registry is imported again from
// BeforeFile, and NetConfError says what was refused, and whether the registry is as it was.
void ApplyRegistryChanges(const NetConf& Net, const std::vector<RegistryChange>& Changes,
                          const std::string& ScratchFolder, const std::string& BeforeFile);

} // namespace vellicor
