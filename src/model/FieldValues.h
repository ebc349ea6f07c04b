#pragma once
// Reading and forming the value of one row's field in a record, by the row's type: the conversions
// the load and the save apply, and the comparison of two records' values of one field.
#include <string>

#include "ParmTable.h"
#include "Records.h"

namespace vellicor {

// The field a row of the record's class targets.
const TFieldRef<TGlobalSettings>& TargetField(const TParmEntry& Row, const TGlobalSettings*);
const TFieldRef<TServiceRecord>& TargetField(const TParmEntry& Row, const TServiceRecord*);

// The load's conversion: assigns the row's field from a (non-empty) value text.
// A verbatim row assigns nothing.
void AssignFromText(const TParmEntry& Row, TGlobalSettings& Record, const std::string& Text);
void AssignFromText(const TParmEntry& Row, TServiceRecord& Record, const std::string& Text);

// The save's text form of the row's field; absent for an absent text. A verbatim row gives its
// ValueText (the text of its last load).
Text FieldText(const TParmEntry& Row, const TGlobalSettings& Record);
Text FieldText(const TParmEntry& Row, const TServiceRecord& Record);

// Whether two records hold the same value in the row's field. Texts: absent equals empty, otherwise
// exact, case significant; other kinds by value.
bool SameFieldValue(const TParmEntry& Row, const TGlobalSettings& a, const TGlobalSettings& b);
bool SameFieldValue(const TParmEntry& Row, const TServiceRecord& a, const TServiceRecord& b);

// Whether the row's field is a text (a number, flag or character otherwise).
bool IsTextRow(const TParmEntry& Row);

} // namespace vellicor
