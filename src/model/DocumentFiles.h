#pragma once
// Whole-file reads and writes of the save path, by bytes.
#include <optional>
#include <string>

namespace vellicor {

// The bytes of the file at Path (through symbolic links); none when there is no file there. Throws
// Error (IoErrorText) when it cannot be read, or names what it is when it is not a regular file.
std::optional<std::string> ReadFileBytes(const std::string& Path);

} // namespace vellicor
