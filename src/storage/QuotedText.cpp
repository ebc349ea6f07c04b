/*
 * Builds the quoted form byte by byte, in one pass over the text.
 */
#include "QuotedText.h"

namespace vellicor {

std::string QuotedText(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : text) {
        // Unsigned, or the bytes of UTF-8 letters, negative as signed char, would count as below
        // 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            quoted += "\\x";
            quoted += hex[byte >> 4];
            quoted += hex[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

} // namespace vellicor
