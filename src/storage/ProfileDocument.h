#pragma once
// The parsed form of one configuration file, as Samba reads it, holding every byte of it: the lines
// the caller does not change come out of Serialize() exactly as they went into Parse().
#include <cstddef>
#include <optional>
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
    std::string name;     // header: the section name; key: the key; both as Samba reads them
    std::string normName; // the form names are compared in (see NormalSection, NormalKey)
    std::string value;    // key: the value as Samba reads it
    bool open = false;    // Samba would read a line put after it as part of it
};

// The lines of one header and the body under it. The document's first part has no header: it holds
// the lines before the first header, which Samba reads as part of the global section.
struct SectionPart {
    LogicalLine header;
    std::vector<LogicalLine> body;
    // Position in body of the last line of each key, built when first asked for.
    mutable std::unordered_map<std::string, size_t> keyIndex;
    mutable bool indexed = false;

    bool HasHeader() const { return !header.lines.empty(); }
};

std::string NormalSection(std::string_view name);
std::string NormalKey(std::string_view key);

class ProfileDocument {
public:
    ProfileDocument(); // an empty file
    static ProfileDocument Parse(std::string_view bytes);
    std::string Serialize() const;

    // Null when the key is absent; a key given twice gives its last occurrence.
    const std::string* FindValue(const std::string& section, const std::string& key) const;
    // The global section's value of key as the share sees it: from the global lines before the
    // section's first header (all of them when the section is absent or the global section itself).
    const std::string* FindGlobalValueSeenBy(const std::string& section, const std::string& key) const;
    // Index in keys of the one whose line comes last in the section; -1 when none is present.
    int LastKeyOf(const std::string& section, const std::vector<std::string>& keys) const;
    // The same among the global section's lines that stand before the section's first header.
    int LastGlobalKeySeenBy(const std::string& section, const std::vector<std::string>& keys) const;
    std::vector<std::string> SectionNames() const;
    bool HasSection(const std::string& section) const;
    std::vector<std::string> KeyNames(const std::string& section) const;
    // The key names of the section's last part (the lines under its last header), as spelt there.
    std::vector<std::string> KeyNamesOfLastPart(const std::string& section) const;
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
    // A section's lines are its header, its body and the comment lines right above its header (the
    // comments right above the next header introduce that one). The copy of the section's lines, under
    // newName, goes right after the source's first part, so that it sees the global values the source
    // sees. False, changing nothing, when the source is absent or has no header.
    bool CopySection(const std::string& source, const std::string& newName);
    // The source takes the target's name and the target's lines go. A share stays where the source
    // stands; onto the global section, the source's lines go under the global header where that
    // stands, as every share sees only the global values above it. False when either is absent.
    bool ReplaceSection(const std::string& target, const std::string& source);

    const std::string& LineEnd() const { return eol_; }

private:
    int LastKeyIn(const std::vector<size_t>& parts, const std::vector<std::string>& keys) const;
    struct KeyStyle {
        std::string indent = "   ";
        std::string beforeEquals = " ";
        std::string afterEquals = " ";
    };
    struct Place {
        size_t part;
        size_t line;
    };

    const std::vector<size_t>* PartsOf(const std::string& section) const;
    const std::vector<size_t>* ExistingParts(const std::string& section) const;
    std::optional<Place> LastLineOf(const std::vector<size_t>& parts, const std::string& normKey) const;
    std::optional<Place> LastLineInSection(const std::string& section, const std::string& normKey) const;
    const std::unordered_map<std::string, Place>& KeysOfRepeated(const std::string& normSection,
                                                                 const std::vector<size_t>& parts) const;
    void InvalidateKeys(const SectionPart& part) const;
    void RemoveParts(const std::vector<size_t>& doomed);
    std::optional<size_t> FirstHeaderPart(const std::vector<size_t>& parts) const;
    void RebuildSectionIndex();
    size_t AddSection(const std::string& section, std::vector<LogicalLine> content);
    void ClearPreambleContent();
    static size_t TailStart(const std::vector<LogicalLine>& body);
    size_t IntroductionStart(size_t part) const;
    size_t OwnLinesEnd(size_t part) const;
    void RemoveIntroductions(const std::vector<size_t>& parts);
    std::vector<LogicalLine> OwnLines(const std::vector<size_t>& parts) const;
    LogicalLine RenamedHeader(const LogicalLine& header, const std::string& newName) const;
    KeyStyle StyleOf(const std::string& section) const;
    LogicalLine MakeKeyLine(const KeyStyle& style, const std::string& key, const std::string& value) const;
    LogicalLine MakeHeaderLine(const std::string& indent, const std::string& section) const;
    LogicalLine* LastLogicalLine();
    void Seal(LogicalLine& line) const;
    void Reparse();

    std::vector<SectionPart> parts_; // parts_[0]: the lines before the first header; a header given twice makes two parts
    std::unordered_map<std::string, std::vector<size_t>> partsByName_;
    // Of a section under several headers, the last line of each key over all of its parts.
    mutable std::unordered_map<std::string, std::unordered_map<std::string, Place>> keysOfRepeatedSections_;
    std::string eol_ = "\r\n";
};

} // namespace vellicor
