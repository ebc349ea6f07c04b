#pragma once
// Samba's syntax of a configuration file, line by line, as its reader (tini) takes it: what is blank,
// a comment, a header, a key; how a line ending in "\" continues; and the forms names are compared in.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ProfileDocument.h"

namespace vellicor {

// The blanks Samba skips around names and values: isspace without the line feed, which never reaches
// here. A carriage return is one: a "\" with blanks or carriage returns after it, up to the line
// feed, continues the line for Samba.
// Inline: the parse calls them for every byte of a line's blanks, and a call each costs more than the test.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
inline size_t SkipBlanks(std::string_view text, size_t from) {
    while (from < text.size() && IsBlank(text[from])) ++from;
    return from;
}
inline std::string_view Trim(std::string_view text) {
    const size_t begin = SkipBlanks(text, 0);
    size_t end = text.size();
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}
bool EndsWithBackslash(std::string_view text);

// Where the name of a "[name]" header stands in its first physical line: from just after "[" to the
// first "]" after it, untrimmed; false when that line holds no "[" ... "]".
bool HeaderNameSpan(std::string_view text, size_t& begin, size_t& end);

// Samba reads each run of blanks as its first blank: "a    b" is "a b".
std::string FoldedBlanks(std::string_view text);

// The physical lines of a text as Samba's reader splits them: at each line feed, the carriage returns
// right before it belonging to the line end; a carriage return anywhere else is part of the line's
// text. A last line without a line feed has an empty line end. Every reader of the file's lines uses
// this split, so a line number means the same line everywhere.
std::vector<PhysicalLine> PhysicalLinesOf(std::string_view bytes);
// The same split as views into bytes.
struct PhysicalSpan {
    std::string_view text, eol;
};
std::vector<PhysicalSpan> PhysicalSpansOf(std::string_view bytes);

// One logical line as Samba reads it, seen without copying: the views last only for the call that
// is given them.
struct LineReading {
    LineKind kind = LineKind::Other;
    std::string_view name;     // header: the section name; key: the key, trimmed
    std::string_view rawValue; // key: the value, trimmed and cut at a NUL; FoldedBlanks gives Samba's reading
    std::string_view bytes;    // its physical lines with their line ends, as they stand in the text
    bool open = false;         // Samba would read a line put after it as part of it
};
// The logical lines of a text, in order, read in place.
void ScanLogicalLines(std::string_view bytes, const std::function<void(const LineReading&)>& take);
// These physical lines (with their line ends) read as one logical line, as BuildLogicalLine reads them.
void ReadAsOneLogicalLine(std::string_view bytes, const std::function<void(const LineReading&)>& take);
// The text of each physical line of bytes, without its line end.
void ForEachPhysicalText(std::string_view bytes, const std::function<void(std::string_view)>& take);

// A logical line of these physical lines, classified as Samba reads them.
LogicalLine BuildLogicalLine(std::vector<PhysicalLine> lines);
// The logical lines of a text, in order.
void ForEachLogicalLine(std::string_view bytes, const std::function<void(LogicalLine&&)>& take);
std::vector<LogicalLine> LogicalLines(std::string_view bytes);

// The global section is any name equal to "global" or "globals" when case and blanks are ignored.
bool IsGlobalName(std::string_view name);

// Why Samba could not read this key and value back as written; empty when it could.
std::string WhyNotReadable(const std::string& key, const std::string& value);
// Why a key the section does not hold yet could not be added on a line of its own ("[", "#" or ";"
// first); a key the file already holds so is kept a key where it stands.
std::string WhyNotNewKey(const std::string& key);
// Why a section the file does not hold yet could not be given a header Samba reads as that name.
std::string WhyNotNewSection(const std::string& section);

} // namespace vellicor
