#pragma once
// The KEY=VALUE arguments of "set": which row of the parameter table each key names, and whether
// the value fits that row's field. Everything is checked before the file is touched.
#include <cstddef>
#include <string>
#include <vector>

namespace vellicor::cli {

struct Assignment {
    std::size_t Row;    // in ParmTable
    std::string Value;  // trimmed, checked against the row's type
};

// Splits "KEY=VALUE" at its first "="; throws UsageError when there is no "=".
// Throws vellicor::Error for an unknown key, a value that does not fit, or a global key given for
// a section that is not the global one.
Assignment ParseAssignment(const std::string& Argument, bool GlobalSection);

// Puts the value into Globals (global rows) or CurrentService (per-service rows).
void Apply(const Assignment& What);

} // namespace vellicor::cli
