#pragma once
// The text forms of values in the file: octal masks and decimal numbers as the save writes them.
#include <cstdint>
#include <string>

namespace vellicor {

// Decimal text: "-" for negatives, no plus sign, no leading zeros.
std::string DecimalText(int32_t Value);
// The mask's decimal digits padded on the left with "0" to four characters, or cut to the first four.
std::string OctalText(int32_t Value);

} // namespace vellicor
