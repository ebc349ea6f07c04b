#pragma once
// The usage text of vellicor-conf, the error that makes it exit with it, and message quoting.
#include <stdexcept>
#include <string>

namespace vellicor::cli {

// A command line that does not follow the usage: exit status 2 with UsageErrorLine.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

extern const char* const UsageText;
// The release, as --version states it ("Beta-Version 0.16").
extern const char* const VersionText;

// The one line a usage error prints: the message and where the whole usage is.
std::string UsageErrorLine(const std::string& message);

// A text in double quotes for a one-line message (QuotedText).
std::string Quoted(const std::string& text);

} // namespace vellicor::cli
