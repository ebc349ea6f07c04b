#pragma once
// What a finding's fix would make of a file, worked out on a private copy, so a front end can show
// the change before it asks whether to make it.
#include <string>

#include "ConfigurationFindings.h"

namespace vellicor {

// Bytes as ApplyFindingFix would leave them (Unix line ends in, Unix line ends out). Throws Error as
// ApplyFindingFix does (no fix, lines changed since, a value that cannot be written); nothing of the
// caller's files is touched.
std::string BytesAfterFix(const std::string& Bytes, const Finding& Found);

} // namespace vellicor
