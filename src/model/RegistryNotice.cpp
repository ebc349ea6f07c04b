/*
 * Words the notice about Samba's registry from the line numbers the configuration findings give,
 * where 0 counts as no such line.
 */
#include "RegistryNotice.h"

#include <cctype>

#include "ConfigurationFindings.h"

namespace vellicor {

std::string RegistryNoticeText(std::string_view Bytes) {
    // Tested first, so a file with both kinds of line gets only this notice.
    if (const int line = RegistryBackendLine(Bytes))
        return "This server reads its configuration from Samba's registry; the file's lines after line " +
               std::to_string(line) + " are not used";
    if (RegistryIncludeLine(Bytes)) return "This server also keeps shares in Samba's registry";
    return {};
}

bool NamesRegistry(std::string_view Value) {
    constexpr std::string_view word = "registry";
    // Equal length also keeps Value[i] in range; "registry" with a blank after it does not match.
    if (Value.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(Value[i])) != word[i]) return false;
    return true;
}

} // namespace vellicor
