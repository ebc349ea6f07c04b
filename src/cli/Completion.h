#pragma once
// The words the shell's completion offers (bash-completion/vellicor-conf calls
// "vellicor-conf __complete WHAT"), so the script holds no list of its own that could drift.
#include <ostream>
#include <string>
#include <vector>

namespace vellicor::cli {

inline const char* const CompletionCommand = "__complete";

// request: "commands" (given in commandNames), "options", "sections FILE" or "parameters [SECTION]"
// (with SECTION, only those it may hold: a share no global parameter); one word a line. Parameter
// names come from the installed Samba's catalogue, else from Vellicor's table.
// Throws UsageError for any other request.
void PrintCompletions(const std::vector<std::string>& request, const std::vector<std::string>& commandNames,
                      const std::vector<std::string>& optionNames, std::ostream& out);

} // namespace vellicor::cli
