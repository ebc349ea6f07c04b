#pragma once
// The parsed form of one configuration file, as Samba reads it, holding every byte of it: the lines
// the caller does not change come out of Serialize() exactly as they went into Parse().
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vellicor {

struct PhysicalLine {
    std::string text; // without its line end
    std::string eol;  // the carriage returns and the line feed that ended it; empty for a last line without one
};

enum class LineKind { Blank, Comment, Header, Key, Other };

// One logical line: a physical line, or a line continued by "\" with the lines it continues onto.
struct LogicalLine {
    std::vector<PhysicalLine> lines;
    LineKind kind = LineKind::Other;
    std::string name;     // header: the section name; key: the key, both as spelt and trimmed
    std::string normName; // the form names are compared in (see NormalSection, NormalKey)
    std::string value;    // key: the value, continuations joined, trimmed
};

struct SectionPart {
    LogicalLine header;
    std::vector<LogicalLine> body;
    // Position in body of the last line of each key, built when first asked for.
    mutable std::unordered_map<std::string, size_t> keyIndex;
    mutable bool indexed = false;
};

std::string NormalSection(std::string_view name);
std::string NormalKey(std::string_view key);

class ProfileDocument {
public:
    static ProfileDocument Parse(std::string_view bytes);
    std::string Serialize() const;

    // Null when the key is absent; a key given twice gives its last occurrence.
    const std::string* FindValue(const std::string& section, const std::string& key) const;
    std::vector<std::string> SectionNames() const;
    bool HasSection(const std::string& section) const;
    std::vector<std::string> KeyNames(const std::string& section) const;
    // (key, value) of each key once, at its first place, with its last value.
    std::vector<std::pair<std::string, std::string>> KeyValues(const std::string& section) const;
    std::vector<std::string> BodyLines(const std::string& section) const;

    void SetValue(const std::string& section, const std::string& key, const std::string& value);
    void RemoveKey(const std::string& section, const std::string& key);
    void RemoveSection(const std::string& section);
    // Lines are "key=value" texts; the section's content (up to its closing comments) becomes them.
    void ReplaceKeys(const std::string& section, const std::vector<std::string>& lines);
    // The section's whole body becomes these raw lines.
    void ReplaceBody(const std::string& section, const std::vector<std::string>& lines);
    bool Rename(const std::string& oldName, const std::string& newName);

    const std::string& LineEnd() const { return eol_; }

private:
    struct KeyStyle {
        std::string indent = "   ";
        std::string beforeEquals = " ";
        std::string afterEquals = " ";
    };

    const std::vector<size_t>* PartsOf(const std::string& section) const;
    void RebuildSectionIndex();
    size_t AppendSection(const std::string& section);
    void RemovePartKeepingTail(size_t part);
    static size_t TailStart(const std::vector<LogicalLine>& body);
    KeyStyle StyleOf(const std::string& section) const;
    LogicalLine MakeKeyLine(const KeyStyle& style, const std::string& key, const std::string& value) const;
    LogicalLine* LastLogicalLine();
    void Seal(LogicalLine& line) const;
    void Reparse();

    std::vector<LogicalLine> preamble_; // lines before the first header
    std::vector<SectionPart> parts_;    // a header given twice makes two parts of one section
    std::unordered_map<std::string, std::vector<size_t>> partsByName_;
    std::string eol_ = "\r\n";
};

} // namespace vellicor
