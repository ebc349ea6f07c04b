#pragma once
// For the tests that change one field of a record and look at what the save writes: a value the field
// surely did not have.
#include <type_traits>
#include <variant>

#include "FieldValues.h"
#include "ParmTable.h"
#include "Records.h"

namespace vellicor::test {

// Sets the row's field of the record to another value than it has.
template <class Record>
void ChangeField(const ParmTableRow& row, Record& record) {
    std::visit(
        [&](auto member) {
            auto& field = record.*member;
            using Field = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<Field, Text>) {
                field = field && *field == "changed value" ? "other value" : "changed value";
            } else if constexpr (std::is_same_v<Field, bool>) {
                field = !field;
            } else if constexpr (std::is_same_v<Field, char>) {
                field = field == 'q' ? 'r' : 'q';
            } else {
                field = field == 7 ? 8 : 7;
            }
        },
        TargetField(row, static_cast<const Record*>(nullptr)));
}

} // namespace vellicor::test
