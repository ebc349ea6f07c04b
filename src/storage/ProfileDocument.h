#pragma once
// The parsed form of one configuration file, as Samba reads it, holding every byte of it: the lines
// the caller does not change come out of Serialize() exactly as they went into Parse().
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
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

enum class LineKind : unsigned char { Blank, Comment, Header, Key, Other };

// One logical line: a physical line, or a line continued by "\" with the lines it continues onto.
struct LogicalLine {
    std::vector<PhysicalLine> lines;
    LineKind kind = LineKind::Other;
    std::string name;     // header: the section name; key: the key; both as Samba reads them
    std::string normName; // the form names are compared in (see NormalSection, NormalKey)
    std::string value;    // key: the value as Samba reads it
    bool open = false;    // Samba would read a line put after it as part of it
};

// One logical line of a document: its physical lines with their line ends, seen where they stand in
// the text the document was read from, or in a text of its own once written. Its name and value are
// read from those bytes when asked for. A file has one of these for each line: it takes 16 bytes (the
// view's length in 32 bits, the key's hash in 16), where a whole string_view and hash took 24.
class StoredLine {
public:
    StoredLine() = default;
    // Throws Error for bytes of 4 GiB or more, which no file the program reads holds in one line.
    StoredLine(std::string_view bytes, uint32_t keyHash, LineKind kind, bool open, bool joined);

    std::string_view Bytes() const { return {data_, size_}; }
    bool Absent() const { return size_ == 0; }
    // Whether its key may be the one of this KeyHash: a lookup passes over other keys at a glance, and
    // compares the names of those that may be.
    bool MayBeKeyOf(uint32_t keyHash) const { return keyHash_ == Folded(keyHash); }

private:
    static uint16_t Folded(uint32_t hash) { return static_cast<uint16_t>(hash ^ (hash >> 16)); }

    const char* data_ = nullptr;
    uint32_t size_ = 0;
    uint16_t keyHash_ = 0;  // key: KeyHash of its name, Folded

public:
    LineKind kind = LineKind::Other;
    bool open : 1 = false;    // Samba would read a line put after it as part of it
    bool joined : 1 = false;  // more than one physical line
};

// The lines of one header and the body under it. The document's first part has no header: it holds
// the lines before the first header, which Samba reads as part of the global section.
struct SectionPart {
    StoredLine header;
    std::vector<StoredLine> body;
    // Of a long body, the position of the last line of each key, built when first asked for; a short
    // one is looked through instead.
    mutable std::unique_ptr<std::unordered_map<std::string, size_t>> keyIndex;

    bool HasHeader() const { return !header.Absent(); }
};

std::string NormalSection(std::string_view name);
std::string NormalKey(std::string_view key);
// A hash of NormalKey(key), made without it: every spelling of a key has the same.
uint32_t KeyHash(std::string_view key);
// Whether NormalKey(a) == NormalKey(b), found without making either.
bool SameKey(std::string_view a, std::string_view b);

class ProfileDocument {
public:
    ProfileDocument(); // an empty file
    // The document keeps the bytes it reads, once: its lines are views into them.
    static ProfileDocument Parse(std::string_view bytes);
    static ProfileDocument Parse(std::string&& bytes);
    // The same, with the text itself taken over: its bytes stay where they are, so that another thread
    // may go on reading them (writing them to a file) while they are parsed.
    static ProfileDocument Parse(std::unique_ptr<const std::string> bytes);
    static ProfileDocument Parse(const char* bytes) { return Parse(std::string_view(bytes)); }
    ProfileDocument(ProfileDocument&&) noexcept = default;
    ProfileDocument& operator=(ProfileDocument&&) noexcept = default;
    ProfileDocument(const ProfileDocument& other);
    ProfileDocument& operator=(const ProfileDocument& other);

    std::string Serialize() const;
    // The document's bytes in order, in as few pieces as they stand in: what Serialize() joins.
    void WriteTo(const std::function<void(std::string_view)>& put) const;

    // Nothing when the key is absent; a key given twice gives its last occurrence.
    std::optional<std::string> FindValue(const std::string& section, const std::string& key) const;
    // The global section's value of key as the share sees it: from the global lines before the
    // section's first header (all of them when the section is absent or the global section itself).
    std::optional<std::string> FindGlobalValueSeenBy(const std::string& section, const std::string& key) const;
    // Index in keys of the one whose line comes last in the section; -1 when none is present.
    int LastKeyOf(const std::string& section, const std::vector<std::string>& keys) const;
    // The same among the global section's lines that stand before the section's first header.
    int LastGlobalKeySeenBy(const std::string& section, const std::vector<std::string>& keys) const;
    std::vector<std::string> SectionNames() const;
    bool HasSection(const std::string& section) const;
    // The section's name as SectionNames() gives it (its first header's spelling), found by its index;
    // none when it has no such section.
    std::optional<std::string> SpeltName(const std::string& section) const;
    // Whether a key line of any section (or before the first header) sets key, in any spelling.
    bool HasKeyLine(const std::string& key) const;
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
    std::optional<size_t> LastLineInPart(const SectionPart& part, const std::string& normKey) const;
    std::optional<Place> LastLineInSection(const std::string& section, const std::string& normKey) const;
    const std::unordered_map<std::string, Place>& KeysOfRepeated(const std::string& normSection,
                                                                 const std::vector<size_t>& parts) const;
    void InvalidateKeys(const SectionPart& part) const;
    void RemoveParts(const std::vector<size_t>& doomed);
    std::optional<size_t> FirstHeaderPart(const std::vector<size_t>& parts) const;
    void RebuildSectionIndex();
    size_t AddSection(const std::string& section, std::vector<StoredLine> content);
    void ClearPreambleContent();
    static size_t TailStart(const std::vector<StoredLine>& body);
    size_t IntroductionStart(size_t part) const;
    size_t OwnLinesEnd(size_t part) const;
    void RemoveIntroductions(const std::vector<size_t>& parts);
    std::vector<StoredLine> OwnLines(const std::vector<size_t>& parts) const;
    StoredLine RenamedHeader(const StoredLine& header, const std::string& newName);
    KeyStyle StyleOf(const std::string& section) const;
    StoredLine MakeKeyLine(const KeyStyle& style, const std::string& key, const std::string& value);
    StoredLine MakeHeaderLine(const std::string& indent, const std::string& section);
    StoredLine BlankLine();
    StoredLine* LastLogicalLine();
    void Seal(StoredLine& line);
    void Reparse();
    // A line of these bytes, kept by the document as one logical line.
    StoredLine Store(std::string bytes);
    // The logical lines of a text the document keeps.
    std::vector<StoredLine> StoreLines(std::string bytes);

    std::vector<SectionPart> parts_; // parts_[0]: the lines before the first header; a header given twice makes two parts
    std::unordered_map<std::string, std::vector<size_t>> partsByName_;
    // Of a section under several headers, the last line of each key over all of its parts.
    mutable std::unordered_map<std::string, std::unordered_map<std::string, Place>> keysOfRepeatedSections_;
    std::string eol_ = "\r\n";
    // The bytes read, which untouched lines look into, and the texts of the lines written since;
    // neither moves while the document holds views into it.
    std::unique_ptr<const std::string> read_;
    std::deque<std::string> written_;
};

} // namespace vellicor
