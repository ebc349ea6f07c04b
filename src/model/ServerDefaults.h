#pragma once
// What the server uses where the file says nothing: the installed Samba's defaults, laid over the
// built-in records for the fields this Samba knows. Without a catalogue these are the built-in records.
#include <cstddef>
#include <optional>
#include <string>

#include "Records.h"

namespace vellicor {

const TGlobalSettings& ServerGlobalDefaults();
const TServiceRecord& ServerServiceDefaults();

// The default of the field that the row's group feeds, in ServerMeaning's form; nullopt for a text field
// that has no default (an absent text).
std::optional<std::string> DefaultMeaningOfGroup(std::size_t Row);

} // namespace vellicor
