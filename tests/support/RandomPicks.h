#pragma once
// Seeded random choices for the generated-file tests: the same seed gives the same file, so a
// failing case can be named by its seed and run again.
#include <cstddef>
#include <random>
#include <string>

namespace vellicor::testfiles {

class RandomPicks {
public:
    explicit RandomPicks(unsigned seed) : rng_(seed) {}

    size_t Below(size_t n) { return rng_() % n; }
    bool OneIn(size_t n) { return Below(n) == 0; }
    template <size_t N>
    const std::string& Pick(const std::string (&pool)[N]) {
        return pool[Below(N)];
    }

private:
    std::mt19937 rng_;
};

} // namespace vellicor::testfiles
