#pragma once
// Reading and forming the value of one row's field in a record, as the installed Samba reads the
// row's key (by the catalogue's type for it; by the row's own type when this Samba does not know it),
// and comparing two values of one field.
#include <optional>
#include <type_traits>
#include <variant>
#include <string>

#include "DocumentSettings.h"
#include "ParameterCatalogue.h"
#include "ParmTable.h"
#include "Records.h"

namespace vellicor {

// The field a row of the record's class targets.
const FieldRef<GlobalSettings>& TargetField(const ParmTableRow& Row, const GlobalSettings*);
const FieldRef<ServiceSettings>& TargetField(const ParmTableRow& Row, const ServiceSettings*);

// What the installed Samba knows of the row's key; null without a catalogue or for a key it dropped.
const SambaParameter* SambaParameterOf(const ParmTableRow& Row);

// The load's conversion: assigns the row's field from a value text as Samba reads it. False, with the
// field unchanged, when Samba refuses the text (and so ignores the line). A verbatim row assigns nothing.
bool AssignFromText(const ParmTableRow& Row, GlobalSettings& Record, const std::string& Text);
bool AssignFromText(const ParmTableRow& Row, ServiceSettings& Record, const std::string& Text);

// The save's text form of the row's field; absent for an absent text. A verbatim row gives the text
// of its last load.
Text FieldText(const ParmTableRow& Row, const GlobalSettings& Record);
Text FieldText(const ParmTableRow& Row, const ServiceSettings& Record);

// The value a text gives the server, in one form per meaning ("On" and "yes" are both "yes"), in the
// sense of the field (a reversed key's text is negated); nullopt when Samba refuses the text.
std::optional<std::string> ServerMeaning(const ParmTableRow& Row, const std::string& Text);

// Whether two records hold the same value in the row's field. Texts: absent equals empty, otherwise
// exact, case significant; other kinds by value. A verbatim row is always the same: it is never written.
bool SameFieldValue(const ParmTableRow& Row, const GlobalSettings& a, const GlobalSettings& b);
bool SameFieldValue(const ParmTableRow& Row, const ServiceSettings& a, const ServiceSettings& b);

// Whether the row's field is a text (a number, flag or character otherwise).
bool IsTextRow(const ParmTableRow& Row);

} // namespace vellicor

namespace vellicor {

// The text of the field's key that the installed Samba refused at the last load (the field then shows
// what the server uses instead); nullopt when the field's line, if any, was read.
template <class Member, class Record>
std::optional<std::string> RefusedTextOf(const DocumentSettings& Settings, Member Record::*field) {
    const bool global = std::is_same_v<Record, GlobalSettings>;
    const std::size_t first = global ? 0 : FirstLocalRow, end = global ? GlobalRowCount : ParmCount;
    for (std::size_t row = first; row < end; ++row) {
        const auto& target = TargetField(ParmTable[row], static_cast<const Record*>(nullptr));
        const auto* member = std::get_if<Member Record::*>(&target);
        if (member && *member == field && Settings.Rows[row].ValueInvalid) return Settings.Rows[row].ValueText;
    }
    return std::nullopt;
}

} // namespace vellicor
