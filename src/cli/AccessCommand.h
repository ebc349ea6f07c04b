#pragma once
// `vellicor-conf access FILE SHARE USER [--from ADDRESS] [--json]`: Samba's steps for one user, with
// the line that decided each; `vellicor-conf access FILE --matrix [--users U,...] [--json]`: none,
// read or write for every share and user.
#include <ostream>
#include <string>
#include <vector>

namespace vellicor::cli {

// Args are those after the command. Returns the exit status: 0 when the user can connect (the matrix:
// when it was made), 1 when not; throws UsageError for wrong usage and Error when FILE cannot be read.
int AccessCommand(const std::vector<std::string>& Args, std::ostream& Out);

} // namespace vellicor::cli
