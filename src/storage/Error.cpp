/*
 * Substitutes by plain text search, so a "%" in the argument stays literal.
 */
#include "Error.h"

namespace vellicor {

std::string FormatMessage(const std::string& pattern, const std::string& argument) {
    const auto at = pattern.find("%s");
    // Without a "%s", the argument is dropped.
    if (at == std::string::npos) return pattern;
    return pattern.substr(0, at) + argument + pattern.substr(at + 2);
}

} // namespace vellicor
