#include "ContentFingerprint.h"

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

} // namespace

// Two lanes of different multipliers, each word in both: a change that cancels in one shows in the other.
void FingerprintBuilder::Mix(std::uint64_t word) {
    high_ = Rotated(high_ ^ (word * 0x87c37b91114253d5ULL), 31) * 0x4cf5ad432745937fULL;
    low_ = Rotated(low_ + (word * 0x9ddfea08eb382d69ULL), 27) * 5 + 0x52dce729;
    high_ += low_;
}

void FingerprintBuilder::Add(std::string_view bytes) {
    size_ += bytes.size();
    while (pendingSize_ > 0 && pendingSize_ < 8 && !bytes.empty()) {
        pending_[pendingSize_++] = static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
    }
    if (pendingSize_ == 8) {
        std::uint64_t word;
        std::memcpy(&word, pending_, 8);
        Mix(word);
        pendingSize_ = 0;
    }
    for (; bytes.size() >= 8; bytes.remove_prefix(8)) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data(), 8);
        Mix(word);
    }
    std::memcpy(pending_ + pendingSize_, bytes.data(), bytes.size());
    pendingSize_ += static_cast<unsigned>(bytes.size());
}

ContentFingerprint FingerprintBuilder::Result() const {
    // The bytes of an unfinished word, padded with zeros: the size tells "a" from "a\0".
    std::uint64_t last = 0;
    std::memcpy(&last, pending_, pendingSize_);
    const std::uint64_t high = Avalanche(high_ ^ last ^ size_), low = Avalanche(low_ + last + Rotated(size_, 17));
    return {size_, Avalanche(high + low), Avalanche(low ^ Rotated(high, 29))};
}

ContentFingerprint FingerprintOf(std::string_view bytes) {
    FingerprintBuilder builder;
    builder.Add(bytes);
    return builder.Result();
}

} // namespace vellicor
