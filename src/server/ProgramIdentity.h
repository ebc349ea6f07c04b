#pragma once
// Where a program is, and which file it is: enough to notice, without running it, that an upgrade
// replaced it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

struct ProgramIdentity {
    std::string Path; // absolute, symbolic links followed
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t ModifiedSeconds = 0, ModifiedNanoseconds = 0;

    bool operator==(const ProgramIdentity&) const = default;
    // "device inode size seconds nanoseconds", the form the cache index keeps.
    std::string Fingerprint() const;
};

// The first executable regular file of this name in the absolute folders of PATH; empty when none.
std::string FindOnPath(std::string_view name);

// The identity of the executable regular file at path; nothing when there is none.
std::optional<ProgramIdentity> IdentifyProgram(const std::string& path);

} // namespace vellicor
