#pragma once
// The KEY=VALUE arguments of "set": which parameter each key names (a row of the parameter table, or
// any other parameter the installed Samba knows), and whether the value fits it. Everything is checked
// before the file is touched.
#include <cstddef>
#include <string>
#include <vector>

#include "DocumentSettings.h"
#include "ParameterCatalogue.h"

namespace vellicor::cli {

struct Assignment {
    std::size_t Row;                  // in ParmTable; NotARow for a parameter only the catalogue knows
    const SambaParameter* Parameter;  // what the installed Samba knows of it; null when it does not
    std::string Value;                // trimmed, checked against the parameter's type
};

inline constexpr std::size_t NotARow = static_cast<std::size_t>(-1);

// Splits "KEY=VALUE" at its first "="; throws UsageError when there is no "=".
// Throws vellicor::Error for an unknown key, a value that does not fit, or a global key given for
// a section that is not the global one.
Assignment ParseAssignment(const std::string& Argument, bool GlobalSection);

// Table rows: puts the value into the document's Globals (global rows) or CurrentService (per-service rows).
void Apply(DocumentSettings& Settings, const Assignment& What);

} // namespace vellicor::cli
