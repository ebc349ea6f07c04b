#pragma once
// The naming rules of the service commands, shared by the window and vellicor-conf.
#include <functional>
#include <string>
#include <vector>

namespace vellicor {

// The global section (any spelling), HOMES and PRINTERS.
bool IsReservedName(const std::string& Name);

// "NewService", then "NewService1", ...: one more than the highest number after "NewService" among
// the captions (a caption whose rest is no number counts as 0).
std::string NextNewServiceName(const std::vector<std::string>& Captions);

// Proposed when Taken says no, else "Copy 2 of X", "Copy 3 of X", ...: the number and a blank
// inserted after the first five characters of Proposed.
std::string FreeCopyName(const std::string& Proposed, const std::function<bool(const std::string&)>& Taken);

// A name the file can hold as a section header: not blank, without "]", a line break, NUL or Ctrl-Z.
bool IsUsableServiceName(const std::string& Name);

} // namespace vellicor
