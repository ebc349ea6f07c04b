#pragma once
// The machine-readable forms of list, show and get: JSON documents of a fixed shape (README,
// "vellicor-conf --json"). Texts that are not UTF-8 carry U+FFFD for each byte that is not.
#include <optional>
#include <ostream>
#include <string>

namespace vellicor::cli {

// {"sections": [{"name": ..., "path": ..., "comment": ..., "source": ...}, ...]}; source is the included
// file that holds the section, null for the file's own.
void ListSectionsJson(const std::string& File, std::ostream& Out);
// {"section": ..., "parameters": [{"name", "spelt", "value", "from"}, ...], "other": [...]}
void ShowJson(const std::string& File, const std::optional<std::string>& Section, std::ostream& Out);

} // namespace vellicor::cli
