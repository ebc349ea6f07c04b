#include "SectionListing.h"

#include <unordered_map>

#include "ProfileSyntax.h"

namespace vellicor {

namespace {

enum class ListedKey { None, Path, Comment, PullsIn };

// Whether key is normal (a NormalKey form) once blanks are left out and case is ignored, as
// NormalKey compares, without making the normal form of every key line of the file.
bool IsKey(std::string_view key, std::string_view normal) {
    size_t at = 0;
    for (char c : key) {
        if (IsBlank(c)) continue;
        if (at == normal.size() || ((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c) != normal[at])
            return false;
        ++at;
    }
    return at == normal.size();
}

// Which of the listed keys a key line sets, by the names the server matches keys by.
ListedKey WhichKey(std::string_view key) {
    static const std::string path = NormalKey("path"), directory = NormalKey("directory"),
                             comment = NormalKey("comment"), include = NormalKey("include"), copy = NormalKey("copy");
    if (IsKey(key, path) || IsKey(key, directory)) return ListedKey::Path;
    if (IsKey(key, comment)) return ListedKey::Comment;
    if (IsKey(key, include) || IsKey(key, copy)) return ListedKey::PullsIn;
    return ListedKey::None;
}

} // namespace

// A section given under several headers is listed at its first and takes the last value over all of
// them; the global section's lines before the first header count as its own, listed as "global"
// first when no global header follows.
std::vector<ListedSection> ListSectionsOf(std::string_view bytes) {
    std::vector<ListedSection> sections;
    std::unordered_map<std::string, size_t> byName;
    ListedSection preamble{"global", {}, {}};
    bool preambleHasKeys = false;
    bool inPreamble = true;
    size_t current = 0; // after the first header: the section the key lines read now belong to
    const std::string globalName = NormalSection("global");
    ScanLogicalLines(bytes, [&](const LineReading& line) {
        if (line.kind == LineKind::Header) {
            std::string normal = NormalSection(line.name);
            const auto [found, added] = byName.try_emplace(std::move(normal), sections.size());
            if (added) {
                const bool global = found->first == globalName;
                sections.push_back(
                    {std::string(line.name), global ? preamble.path : "", global ? preamble.comment : ""});
            }
            current = found->second;
            inPreamble = false;
            return;
        }
        if (line.kind != LineKind::Key) return;
        if (inPreamble) preambleHasKeys = true;
        ListedSection& section = inPreamble ? preamble : sections[current];
        switch (WhichKey(line.name)) {
        case ListedKey::Path: section.path = FoldedBlanks(line.rawValue); break;
        case ListedKey::Comment: section.comment = FoldedBlanks(line.rawValue); break;
        case ListedKey::None:
        case ListedKey::PullsIn: break;
        }
    });
    if (preambleHasKeys && !byName.count(globalName)) sections.insert(sections.begin(), std::move(preamble));
    return sections;
}

// The global section's lines before the first header belong to every section's reading: a share sees
// the global values read above its header.
std::optional<std::string> OneSectionOf(std::string_view bytes, const std::string& section) {
    const std::string wanted = NormalSection(section), globalName = NormalSection("global");
    std::string kept;
    bool keep = true, found = wanted == globalName, pullsIn = false, shareMet = false;
    ScanLogicalLines(bytes, [&](const LineReading& line) {
        if (pullsIn) return;
        if (line.kind == LineKind::Header) {
            const std::string normal = NormalSection(line.name);
            keep = normal == wanted || normal == globalName;
            found = found || normal == wanted;
            // Samba settles some global values when it meets the first share (a domain controller's
            // forced DOS attribute flags): the global section's reading keeps that share's header.
            if (!keep && !shareMet && wanted == globalName) kept += line.bytes;
            if (normal != globalName) shareMet = true;
        } else if (line.kind == LineKind::Key && WhichKey(line.name) == ListedKey::PullsIn) {
            pullsIn = true;
            return;
        }
        if (keep) kept += line.bytes;
    });
    if (pullsIn || !found) return std::nullopt;
    return kept;
}

} // namespace vellicor
