#include "ContentFingerprint.h"

#include <algorithm>
#include <cstring>

namespace vellicor {

namespace {

std::uint64_t Rotated(std::uint64_t value, int by) { return (value << by) | (value >> (64 - by)); }

// The last steps of a 64-bit mixer: every bit of the input reaches every bit of the output.
std::uint64_t Avalanche(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return value;
}

std::uint64_t WordAt(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

// One lane's step: the word multiplied in, rotated and multiplied again, as xxHash's rounds do.
std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
    return Rotated(lane + word * 0xc2b2ae3d27d4eb4fULL, 31) * 0x9e3779b97f4a7c15ULL;
}

} // namespace

// Inline, as it runs for every 32 bytes of a file.
inline void FingerprintBuilder::MixStripe(const unsigned char* bytes) {
    for (unsigned lane = 0; lane < 4; ++lane) lanes_[lane] = Round(lanes_[lane], WordAt(bytes + 8 * lane));
}

void FingerprintBuilder::Add(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    size_ += left;
    if (pendingSize_ > 0) {
        const std::size_t taken = std::min<std::size_t>(left, Stripe - pendingSize_);
        std::memcpy(pending_ + pendingSize_, bytes, taken);
        pendingSize_ += static_cast<unsigned>(taken);
        bytes += taken;
        left -= taken;
        if (pendingSize_ < Stripe) return;
        MixStripe(pending_);
        pendingSize_ = 0;
    }
    for (; left >= Stripe; bytes += Stripe, left -= Stripe) MixStripe(bytes);
    std::memcpy(pending_, bytes, left);
    pendingSize_ = static_cast<unsigned>(left);
}

ContentFingerprint FingerprintBuilder::Result() const {
    // The bytes of an unfinished stripe, padded with zeros, as one more: the size tells "a" from "a\0".
    std::uint64_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
    unsigned char last[Stripe] = {};
    std::memcpy(last, pending_, pendingSize_);
    for (unsigned lane = 0; lane < 4; ++lane) lanes[lane] = Round(lanes[lane], WordAt(last + 8 * lane));
    // Two halves of different mixes of all four lanes: a change that cancels in one shows in the other.
    const std::uint64_t high = Avalanche(Rotated(lanes[0], 1) + Rotated(lanes[1], 7) + Rotated(lanes[2], 12) +
                                         Rotated(lanes[3], 18) + size_);
    const std::uint64_t low =
        Avalanche((lanes[0] * 0x87c37b91114253d5ULL) ^ Rotated(lanes[1], 29) ^ (lanes[2] * 0x4cf5ad432745937fULL) ^
                  Rotated(lanes[3], 41) ^ Rotated(size_, 17));
    return {size_, Avalanche(high + low), Avalanche(low ^ Rotated(high, 29))};
}

ContentFingerprint FingerprintOf(std::string_view bytes) {
    FingerprintBuilder builder;
    builder.Add(bytes);
    return builder.Result();
}

} // namespace vellicor
