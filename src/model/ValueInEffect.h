#pragma once
// The value the installed Samba would use for one parameter of one section, read from the working
// copy as Samba reads it: the catalogue's meaning of the text, its synonym groups, the parameter's
// class (a global parameter in a share is ignored), the last line among them winning, a share's
// inheritance of the global lines above its header, and the rules Samba applies after loading a
// section ([printers] is printable and not browseable, a share without a path is unavailable).
#include <optional>
#include <string>

#include "ParameterCatalogue.h"

namespace vellicor {

struct ValueInEffect {
    std::optional<std::string> Meaning;  // MeaningOf's form; nullopt when Samba ignores the line or would not know
    std::string Why;                     // where the value comes from, for a message
    // Not empty when the file alone cannot tell (an include or copy after the line that sets it): what it is.
    std::string Unsure;
};

ValueInEffect ValueSambaUses(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                             const SambaParameter& Parameter);

// After a write of Value for Parameter into Section: throws Error naming the parameter, the value
// Samba would use and why, when that is not Value's meaning. Returns a note when the file alone
// cannot tell (empty otherwise).
std::string CheckTakesEffect(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                             const SambaParameter& Parameter, const std::string& Value);

} // namespace vellicor
