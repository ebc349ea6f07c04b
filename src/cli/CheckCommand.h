#pragma once
// `vellicor-conf check FILE`: every finding of the whole file, ours and testparm's, one a line as
// compilers print them ("FILE:LINE: [section] error: message"), or as one JSON document.
#include <chrono>
#include <optional>
#include <ostream>
#include <string>

namespace vellicor::cli {

// Prints the findings of File (Shown is the name the lines give it) on Out, testparm's note on Err.
// testparm reads File as it stands while our own findings are made; Limit bounds it (none: as File's
// size asks). Returns the exit status: 0 without errors (warnings allowed), 1 with errors or when
// testparm gave no answer, 2 when File cannot be read (the reason on Err).
int CheckFile(const std::string& File, const std::string& Shown, bool AsJson,
              const std::optional<std::chrono::milliseconds>& Limit, std::ostream& Out, std::ostream& Err);

} // namespace vellicor::cli
