#pragma once
// The parameter table: every configuration key the model reads and writes, with its value type,
// its class (global or per-service) and the record field it feeds. Rows 0 to 72 are the global
// keys, rows 73 to 153 the per-service keys; the order is the order of reading and writing.
// Rows that feed the same field stand next to each other and form that field's group; the first
// row of a group is the primary key, the others are synonyms.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Records.h"

namespace vellicor {

enum ParmValueType : uint8_t {
    ptBool = 0,
    ptBoolReversed = 1,
    ptChar = 2,
    ptInteger = 3,
    ptOctal = 4,
    ptString = 5,
    ptVerbatim = 7,
};

enum ParmScope : uint8_t {
    pcLocal = 0,
    pcGlobal = 1,
};

// A field of a record, reached through a member pointer of its kind.
template <class Record>
using FieldRef = std::variant<Text Record::*, int32_t Record::*, bool Record::*, char Record::*>;

struct ParmTableRow {
    std::string Name;  // the key as written into the file
    ParmValueType ParmType;
    ParmScope ParmClass;
    // Position of the target field: in GlobalFields for global rows, in ServiceFields for local rows.
    int Target;
};

inline constexpr std::size_t ParmCount = 154;
inline constexpr std::size_t GlobalRowCount = 73;
inline constexpr std::size_t FirstLocalRow = 73;
inline constexpr std::size_t LocalRowCount = 81;

// What each row's key read as in a document is that document's own (DocumentSettings.h).
extern const std::array<ParmTableRow, ParmCount> ParmTable;

// 1 for the primary key of each field, 0 for a synonym; indexed by row (global) or row - 73 (local).
extern const std::array<uint8_t, GlobalRowCount> GlobalPrimary;
extern const std::array<uint8_t, LocalRowCount> LocalPrimary;

// The fields the rows target, in record order (ServiceSettings's Name has no row and no entry).
inline constexpr std::size_t GlobalFieldCount = 63;
inline constexpr std::size_t ServiceFieldCount = 64;
extern const std::array<FieldRef<GlobalSettings>, GlobalFieldCount> GlobalFields;
extern const std::array<FieldRef<ServiceSettings>, ServiceFieldCount> ServiceFields;

// The row's primary flag, whichever class it has.
bool IsPrimaryRow(std::size_t row);

// A group of rows: [First, End) in table order, all feeding one field.
struct RowGroup {
    std::size_t First;
    std::size_t End;
};

// The group the row belongs to.
RowGroup GroupOf(std::size_t row);

// The row of the key as the server matches keys (NormalKey: case and blanks ignored); among rows whose
// names fold alike ("debuglevel", "debug level"), the one spelt as given. nullopt when no row has it.
std::optional<std::size_t> RowOfKey(std::string_view key);

} // namespace vellicor
