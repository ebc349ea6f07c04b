#pragma once
// What one open document holds in memory beside its working copy: the settings records its pages edit,
// what its last load or save read for each row of the parameter table, and the keys its global section
// held. Every document has its own, so two documents in one process share nothing of it.
#include <array>
#include <cstdint>

#include "ParmTable.h"
#include "Records.h"

namespace vellicor {

// What a row's key read as in the section last loaded or saved.
struct RowReading {
    // After a load the text read for the key; after a save what the section holds for it. Absent
    // means the key is not set.
    Text ValueText;
    // The installed Samba refuses the text the last load read for the key (and so ignores the line);
    // the field shows what the server uses instead.
    bool ValueInvalid = false;
};

struct DocumentSettings {
    GlobalSettings Globals = BuiltinGlobalDefaults;
    ServiceSettings CurrentService = BuiltinServiceDefaults;  // the service being edited
    ServiceSettings DefaultService = BuiltinServiceDefaults;  // the global section's values, where shares start
    std::array<RowReading, ParmCount> Rows{};                 // indexed by the row of the parameter table
    // 1 where the key was present: in the global section at the last LoadGlobals (GlobalsFound), in the
    // global section at its last LoadService (GlobalSectionFound).
    std::array<uint8_t, GlobalRowCount> GlobalsFound{};
    std::array<uint8_t, LocalRowCount> GlobalSectionFound{};
};

} // namespace vellicor
