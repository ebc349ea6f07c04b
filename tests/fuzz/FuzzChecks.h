#pragma once
// The properties the fuzz targets check, one function each, shared by the libFuzzer programs and the
// unit test that replays the kept corpus. Each returns an empty text when the property holds, else
// what broke; it never throws.
#include <string>
#include <string_view>

namespace vellicor::fuzz {

// Any bytes parse and serialize back to the same bytes, and the parsed form answers every read.
std::string CheckUntouchedRoundTrip(std::string_view input);

// The input's first bytes choose a write (set, delete key, rename section, erase section), its names
// and value; the rest is the file. Only that key's or section's lines change, a re-read gives what
// was written, and the result parses and serializes again unchanged.
std::string CheckOneWrite(std::string_view input);

// The model loads the global section and every service of the input; saving them untouched changes
// no byte; then one field chosen by the input changes only the lines of its keys and reads back.
std::string CheckModelSave(std::string_view input);

} // namespace vellicor::fuzz
