#pragma once
// The machine-readable forms of list, show and get: JSON documents of a fixed shape (README,
// "vellicor-conf --json"). Texts that are not UTF-8 carry U+FFFD for each byte that is not; a value
// that is not also has its bytes whole in "value_bytes", in base64.
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "ShownValues.h"

namespace vellicor::cli {

// {"sections": [{"name": ..., "path": ..., "comment": ..., "source": ...}, ...]}; source is the included
// file that holds the section, null for the file's own.
void ListSectionsJson(const std::string& File, std::ostream& Out);
// {"section": ..., "parameters": [{"name", "spelt", "value", "from"}, ...], "other": [...]}
void ShowJson(const std::string& File, const std::optional<std::string>& Section, std::ostream& Out);
// [{"name", "spelt", "value", "from"}, ...]: show's list of values.
nlohmann::ordered_json ValuesJson(const std::vector<ShownValue>& Values);
// {"section", "name", "spelt", "value", "from"}: get's one value.
void ValueJson(const std::string& Section, const ShownValue& Value, std::ostream& Out);

} // namespace vellicor::cli
