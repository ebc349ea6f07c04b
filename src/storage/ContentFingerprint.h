#pragma once
// What a save compares to tell whether a file still holds the bytes it read: their number and a
// 128-bit hash of them, made as they stream past, so that no second copy of a large file is kept to
// compare with. The hash finds any change an editor or another program makes; it is no defence
// against someone who crafts a collision, and it is never the only test: the file's identity and
// type are compared beside it.
#include <cstdint>
#include <string_view>

namespace vellicor {

struct ContentFingerprint {
    std::uint64_t Size = 0;
    std::uint64_t High = 0, Low = 0;
    bool operator==(const ContentFingerprint&) const = default;
};

class FingerprintBuilder {
public:
    void Add(std::string_view bytes);
    ContentFingerprint Result() const;

private:
    void Mix(std::uint64_t word);

    std::uint64_t size_ = 0;
    std::uint64_t high_ = 0x9e3779b97f4a7c15ULL, low_ = 0xc2b2ae3d27d4eb4fULL;
    unsigned char pending_[8] = {};
    unsigned pendingSize_ = 0;
};

ContentFingerprint FingerprintOf(std::string_view bytes);

} // namespace vellicor
