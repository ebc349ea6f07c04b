#pragma once
// The services list of a configuration file read straight from its bytes, in one pass and without
// the editable parse: what a read-only listing needs, at a fraction of the time and memory.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

struct ListedSection {
    std::string name;    // as ProfileDocument::SectionNames gives it
    std::string path;    // the value of its last "path" or "directory" line, the one Samba applies
    std::string comment; // the value of its last "comment" line
    std::string source{};  // the included file its first header stands in; empty: the file listed

    bool operator==(const ListedSection&) const = default;
};

// Every section in the order and spelling ProfileDocument::SectionNames gives, with the values the
// document reads for it (the global section's including the keys before the first header).
std::vector<ListedSection> ListSectionsOf(std::string_view bytes);

// What Samba reads for one section of a file that pulls in nothing else: the lines before the first
// header, every part of the global section and every part of section, in file order, as they stand;
// for the global section also the first share's header, where Samba settles some global values.
// Nothing when the file holds an "include" or "copy" line (then other files and sections count too)
// or no header of section (a share Samba adds itself, or none).
std::optional<std::string> OneSectionOf(std::string_view bytes, const std::string& section);

} // namespace vellicor
