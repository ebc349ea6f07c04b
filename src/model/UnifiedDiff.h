#pragma once
// A unified diff of two texts, as `diff -u` prints it and `patch` reads it, for the review of what a
// save would change. The edit script comes from libdtl.
#include <string>

namespace vellicor {

// Lines of context kept around each change, as `diff -u`.
constexpr int DiffContextLines = 3;

// "--- beforeName" and "+++ afterName", then the hunks; empty when the texts are equal. A last line
// without a line end is followed by "\ No newline at end of file", as in `diff -u`.
std::string UnifiedDiff(const std::string& Before, const std::string& After, const std::string& BeforeName,
                        const std::string& AfterName);

} // namespace vellicor
