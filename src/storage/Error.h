#pragma once
// Errors a user can cause (a missing file, a name that is taken, a failed write) travel as this
// exception, carrying the exact text the program shows in its error box.
#include <stdexcept>
#include <string>

namespace vellicor {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Fills the single "%s" of a message template, as the program's messages use it.
std::string FormatMessage(const std::string& pattern, const std::string& argument);

} // namespace vellicor
