#pragma once
// How many rounds a randomized test runs: a few on every test run, many with VELLICOR_LONG_TESTS=1
// (the run before a release), where a rare interleaving has more chances to show.
#include <cstdlib>
#include <cstring>

namespace vellicor::testfiles {

inline bool LongTests() {
    const char* value = std::getenv("VELLICOR_LONG_TESTS");
    return value && std::strcmp(value, "1") == 0;
}

inline int Rounds(int everyRun, int longRun) { return LongTests() ? longRun : everyRun; }

} // namespace vellicor::testfiles
