#pragma once
// Samba's syntax of a configuration file, line by line: what is blank, a comment, a header, a key;
// how a line ending in "\" continues; and the forms names are compared in.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ProfileDocument.h"

namespace vellicor {

// The blanks Samba skips around names and values (a line feed never reaches here).
bool IsBlank(char c);
size_t SkipBlanks(std::string_view text, size_t from);
std::string_view Trim(std::string_view text);
bool EndsWithBackslash(std::string_view text);

// Where the name of a "[name]" header starts and ends; false when the line is no header.
bool HeaderNameSpan(std::string_view text, size_t& begin, size_t& end);

// A logical line of these physical lines, as the first one's kind says (Other: a key when it has one).
LogicalLine BuildLogicalLine(std::vector<PhysicalLine> lines, LineKind kind);
// The logical lines of a text, in order.
void ForEachLogicalLine(std::string_view bytes, const std::function<void(LogicalLine&&)>& take);
std::vector<LogicalLine> LogicalLines(std::string_view bytes);

} // namespace vellicor
