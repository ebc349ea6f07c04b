#pragma once
// What every section of a file holds as the profile engine reads it, and the comparison of a file
// after a write against it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ProfileFile.h"

namespace vellicor::fuzz {

struct Snapshot {
    std::vector<std::string> sections;
    std::vector<std::vector<std::string>> bodies;
    std::vector<std::vector<std::pair<std::string, std::optional<std::string>>>> values;
};

Snapshot Take(const ProfileFile& file);

bool SameSection(const std::string& a, const std::string& b);

// Every section other than the one written reads as before: the same body (a section may gain the
// blank lines and comments that closed one that was removed, or one before an added section) and the
// same values. In the written section, the values of every key but those named stay
// too; with no names, the written section is not compared.
std::string CompareOthers(const Snapshot& before, const ProfileFile& after, const std::string& section,
                          const std::optional<std::vector<std::string>>& keys);

} // namespace vellicor::fuzz
