#pragma once
// What the server uses where the file says nothing: the installed Samba's defaults, laid over the
// built-in records for the fields this Samba knows. Without a catalogue these are the built-in records.
#include <cstddef>
#include <optional>
#include <string>

#include "Records.h"

namespace vellicor {

struct SambaParameter;

// The default the server uses for a parameter of the catalogue (a synonym's is its primary's): the one
// testparm reports, except for the log level, where testparm reports its own level (1) and the
// server's is 0. Every front end that shows a default takes it from here.
std::optional<std::string> ServerDefaultText(const SambaParameter& Parameter);

const GlobalSettings& ServerGlobalDefaults();
const ServiceSettings& ServerServiceDefaults();

// The default of the field that the row's group feeds, in ServerMeaning's form; nullopt for a text field
// that has no default (an absent text).
std::optional<std::string> DefaultMeaningOfGroup(std::size_t Row);

} // namespace vellicor
