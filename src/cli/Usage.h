#pragma once
// The usage text of vellicor-conf, the error that makes it exit with it, and message quoting.
#include <stdexcept>
#include <string>

namespace vellicor::cli {

// A command line that does not follow the usage: exit status 2 with the usage text.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

extern const char* const UsageText;

// A text in double quotes for a one-line message (QuotedText).
std::string Quoted(const std::string& text);

} // namespace vellicor::cli
