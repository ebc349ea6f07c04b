#pragma once
// What the window says above the services list of a file that brings in Samba's registry.
#include <string>
#include <string_view>

namespace vellicor {

// "This server reads its configuration from Samba's registry; ..." for a file with
// `config backend = registry`, "This server also keeps shares in Samba's registry" for one with
// `include = registry` in [global]; empty for a file that does neither.
std::string RegistryNoticeText(std::string_view Bytes);

// Whether a value of "include" or "config backend" names the registry, as Samba compares it (case
// ignored): for a caller that looks at the global section's last values before it reads all bytes.
bool NamesRegistry(std::string_view Value);

} // namespace vellicor
