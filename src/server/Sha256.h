#pragma once
// The SHA-256 of a file's bytes, as sha256sum prints it: what names one content of a file between two
// machines (a remote save is made against the content it read).
#include <string>
#include <string_view>

namespace vellicor {

// 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view Bytes);
// Whether Text is such a hash (either case).
bool IsSha256Hex(std::string_view Text);

} // namespace vellicor
