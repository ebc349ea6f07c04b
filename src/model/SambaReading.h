#pragma once
// How Samba reads a value text, type by type. Each reading gives what the server ends up with, or
// nullopt where the server refuses the text and ignores the line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// yes, true, on, 1 and no, false, off, 0, without regard to case or blanks.
std::optional<bool> SambaBool(std::string_view text);
// A whole number as C's strtol reads it with base 0 (sign, then decimal, 0x hex or leading-0 octal, up
// to the first character that is not a digit), wrapped to 32 bits; an empty text is -1. Never refused.
int32_t SambaInteger(std::string_view text);
// An octal mask (strtol with base 8, up to the first non-octal digit); refused without a digit.
std::optional<int32_t> SambaOctal(std::string_view text);
// A size: decimal digits with an optional K, M, G, T or P after any blanks, fitting 32 bits; refused
// otherwise.
std::optional<int32_t> SambaBytes(std::string_view text);
// The Kerberos encryption types of "kdc supported enctypes" as Samba's own reader of it takes them: a
// list of names (rc4-hmac, aes128-cts, aes256-cts, aes256-cts-sk and their long forms) and numbers
// (decimal, or hexadecimal after "0x", so "017" is 17), each type's bits added; refused when an
// element is neither.
std::optional<uint32_t> SambaEnctypes(std::string_view text);
// The position of the word in an enumeration's list (matched without regard to case or blanks).
std::optional<std::size_t> SambaEnumIndex(std::string_view text, const std::vector<std::string>& words);

// A list (Samba's P_LIST) as Samba reads the text over the list it had before (Before, in testparm's
// form): a first element "+x" or "-x" edits that list, adding what it lacks and taking out every "-x",
// and the result is joined with ", "; a text of no elements keeps Before; any other text is the list
// itself. Refused (nullopt) when an edit mixes in an element with neither sign.
std::optional<std::string> SambaList(std::string_view before, std::string_view text);

// Octal masks are held as a decimal number whose digits are the octal digits (0755 as 755).
int32_t OctalDigitsOf(int32_t mask);

} // namespace vellicor
