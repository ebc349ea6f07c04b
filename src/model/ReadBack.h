#pragma once
// A write read back as Samba reads the working copy (its includes and copies applied): each check
// throws Error, naming what Samba would use instead, when the write would not have the effect asked
// for, so that the caller writes nothing.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ParameterCatalogue.h"
#include "ParameterRows.h"
#include "Records.h"

namespace vellicor {

struct WrittenValue {
    const SambaParameter* Parameter = nullptr;  // as the write named it
    // In the sense of Parameter; none: the section's own lines of it were removed, for it to have what
    // it gets without them.
    std::optional<std::string> Value;
};

// The values of the table's fields a save wrote (the first rows of their groups), as Record holds them.
std::vector<WrittenValue> WrittenFields(const std::vector<std::size_t>& Rows, const ServiceSettings& Record);
// The rows of the all-parameters table that Apply writes (those WrittenElsewhere says another editor
// writes aside): a set row with its value, a reset one as removed.
std::vector<WrittenValue> WrittenRows(const ParameterRows& Rows, const std::function<bool(const ParameterRow&)>& WrittenElsewhere);

// After values were written into Section of FileName: each must be the value Samba uses (CheckTakesEffect).
// Returns a note for each the file alone cannot settle.
std::vector<std::string> CheckValuesReadBack(const std::string& FileName, const std::string& Section,
                                             const ParameterCatalogue& Catalogue, const std::vector<WrittenValue>& Written);

// The value Samba gives a section for each share parameter, but those a rule after loading decides
// by the section's name or place ([printers] is printable, a share without a path unavailable).
using SectionValues = std::vector<std::pair<const SambaParameter*, std::optional<std::string>>>;
SectionValues ValuesOfSection(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue);

// After a copy or a rename of Source into NewName: Samba reads a section NewName in FileName, with
// Values (those Source had before the change; those a rule after loading decides for NewName aside);
// with SourceGone (a rename to another name), no section
// Source any more.
void CheckSectionReadsBack(const std::string& FileName, const std::string& Source, const std::string& NewName,
                           const SectionValues& Values, const ParameterCatalogue& Catalogue, bool SourceGone);

} // namespace vellicor
