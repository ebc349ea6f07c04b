#pragma once
// The largest file the program reads as a document: a file of gigabytes, or a stream that never ends,
// is refused with a message rather than read until memory runs out.
#include <cstdint>
#include <string>

namespace vellicor {

inline constexpr std::uint64_t DefaultReadLimitMegabytes = 256;

// In megabytes (of 1024 * 1024 bytes); DefaultReadLimitMegabytes unless set.
std::uint64_t ReadLimitMegabytes();
void SetReadLimitMegabytes(std::uint64_t megabytes);
std::uint64_t ReadLimitBytes();

// "file too large (over N MB)".
std::string TooLargeText();
// Throws Error(TooLargeText()) when path names a regular file larger than the limit; anything else
// is left to the read that follows.
void RefuseOversizedFile(const std::string& path);

} // namespace vellicor
