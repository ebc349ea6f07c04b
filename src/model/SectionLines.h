#pragma once
// What a section of the working copy says for one group of the parameter table, as the installed
// Samba reads it: which of the group's keys it applies (the last line among them), and what a share
// has where its own section says nothing (the global lines before its header, else the defaults).
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "ParmTable.h"
#include "ProfileFile.h"
#include "Records.h"

namespace vellicor {

// The line Samba applies for a group: the row whose key it is and its text.
struct AppliedLine {
    std::size_t Row;
    std::string Text;
};

// Of the group's keys in the section, the one on the last line. Keys this Samba does not know are
// passed over, as the server passes over them, unless the group has no other.
std::optional<AppliedLine> AppliedLineOf(const ProfileFile& Profile, const std::string& Section, const RowGroup& Group);

// Of the group's keys in the global section above the share's header, the one on the last line.
std::optional<AppliedLine> GlobalLineSeenBy(const ProfileFile& Profile, const std::string& Section, const RowGroup& Group);

// What a share has where its own section is silent, field by field, and the meaning (ServerMeaning's
// form) of that value for each group, indexed by row - FirstLocalRow at the group's first row.
struct InheritedValues {
    ServiceSettings Values;
    std::array<std::optional<std::string>, LocalRowCount> Meaning;
};

// For the global section: the installed Samba's defaults. For a share: Defaults (the global section's
// values), except where the global section sets a value only after the share's header, which the
// share then does not see.
InheritedValues InheritedBy(const ProfileFile& Profile, const std::string& Section, const ServiceSettings& Defaults);

} // namespace vellicor
