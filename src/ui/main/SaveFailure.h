#pragma once
// The text of a save that failed: which file, why, and that nothing of the user's work is lost.
#include <string>

namespace vellicor {

std::string SaveFailureText(const std::string& target, const std::string& reason);

} // namespace vellicor
