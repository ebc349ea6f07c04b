#pragma once
// Texts a user gave, shown inside a one-line message.
#include <string>

namespace vellicor {

// The text in double quotes, control characters written as \n, \r, \xHH, so that a message naming
// it stays one line and sends no control sequence to a terminal.
std::string QuotedText(const std::string& text);

} // namespace vellicor
