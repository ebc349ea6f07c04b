/*
 * Keeps one process-wide limit in megabytes; the byte count, the message and the size check read
 * it afresh, so a change applies from the next call.
 */
#include "ReadLimit.h"

#include <atomic>
#include <sys/stat.h>

#include "Error.h"

namespace vellicor {
namespace {

std::atomic<std::uint64_t> limitMegabytes{DefaultReadLimitMegabytes};

} // namespace

std::uint64_t ReadLimitMegabytes() { return limitMegabytes.load(); }

void SetReadLimitMegabytes(std::uint64_t megabytes) { limitMegabytes.store(megabytes); }

std::uint64_t ReadLimitBytes() {
    const std::uint64_t megabytes = ReadLimitMegabytes();
    // From 2^44 megabytes on the shift would overflow, so the limit becomes the largest value; 256
    // gives 268435456.
    return megabytes > (UINT64_MAX >> 20) ? UINT64_MAX : megabytes << 20;
}

std::string TooLargeText() { return "file too large (over " + std::to_string(ReadLimitMegabytes()) + " MB)"; }

void RefuseOversizedFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) > ReadLimitBytes())
        throw Error(TooLargeText());
}

} // namespace vellicor
