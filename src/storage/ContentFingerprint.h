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
    // Bytes are taken 32 at a time, a word of eight to each of four lanes: the lanes do not wait for
    // each other, so a file is hashed at the speed it is read.
    static constexpr unsigned Stripe = 32;
    void MixStripe(const unsigned char* bytes);

    std::uint64_t size_ = 0;
    std::uint64_t lanes_[4] = {0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL, 0x27d4eb2f165667c5ULL};
    unsigned char pending_[Stripe] = {};
    unsigned pendingSize_ = 0;
};

ContentFingerprint FingerprintOf(std::string_view bytes);

} // namespace vellicor
