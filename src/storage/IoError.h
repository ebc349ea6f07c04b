#pragma once
// The texts the program shows for a failed file operation, from the system's error number.
#include <string>

namespace vellicor {

// "File not found", "Invalid filename", "Too many open files", "File access denied", "Disk full",
// else "I/O error <number>".
std::string IoErrorText(int errorNumber);

// Throws Error(IoErrorText(errorNumber)).
[[noreturn]] void ThrowIoError(int errorNumber);

} // namespace vellicor
