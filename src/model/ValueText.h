#pragma once
// The text forms of values: octal masks and decimal numbers as the save writes them, and any value
// as testparm prints it.
#include <cstdint>
#include <string>

#include "ParameterCatalogue.h"

namespace vellicor {

// Decimal text: "-" for negatives, no plus sign, no leading zeros.
std::string DecimalText(int32_t Value);
// The mask's decimal digits padded on the left with "0" to four characters, or cut to the first four.
std::string OctalText(int32_t Value);

// The value as testparm prints it, from MeaningOf's form of it: flags as "Yes" and "No", an
// enumeration's word as its list spells it, masks as "0" and three or more octal digits (-1 as it is),
// lists split as Samba splits them and joined as it joins them, upper-case names (and the realm)
// upper-cased in Unicode.
std::string PrintedText(const SambaParameter& Parameter, const std::string& Meaning);

} // namespace vellicor
