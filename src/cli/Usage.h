#pragma once
// The usage text of vellicor-conf and the error that makes it exit with it.
#include <stdexcept>
#include <string>

namespace vellicor::cli {

// A command line that does not follow the usage: exit status 2 with the usage text.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

extern const char* const UsageText;

} // namespace vellicor::cli
