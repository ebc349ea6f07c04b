#include "FieldValues.h"

#include <type_traits>
#include <variant>

#include "Model.h"
#include "ValueText.h"

namespace vellicor {

const TFieldRef<TGlobalSettings>& TargetField(const TParmEntry& Row, const TGlobalSettings*) {
    return GlobalFields[static_cast<std::size_t>(Row.Target)];
}

const TFieldRef<TServiceRecord>& TargetField(const TParmEntry& Row, const TServiceRecord*) {
    return ServiceFields[static_cast<std::size_t>(Row.Target)];
}

namespace {

template <class Record>
void AssignFrom(const TParmEntry& row, Record& record, const std::string& text) {
    const auto& field = TargetField(row, &record);
    switch (row.ParmType) {
    case ptBool: record.*std::get<bool Record::*>(field) = TextToBool(text); break;
    case ptBoolReversed: record.*std::get<bool Record::*>(field) = !TextToBool(text); break;
    case ptChar: record.*std::get<char Record::*>(field) = text.empty() ? '\0' : text[0]; break;
    case ptInteger:
    case ptOctal: record.*std::get<int32_t Record::*>(field) = ReadInteger(text); break;
    case ptString: record.*std::get<Text Record::*>(field) = text; break;
    case ptVerbatim: break;
    }
}

template <class Record>
Text TextOf(const TParmEntry& row, const Record& record) {
    const auto& field = TargetField(row, &record);
    switch (row.ParmType) {
    case ptBool: return BoolToText(record.*std::get<bool Record::*>(field));
    case ptBoolReversed: return BoolToText(!(record.*std::get<bool Record::*>(field)));
    case ptChar: return std::string(1, record.*std::get<char Record::*>(field));
    case ptInteger: return DecimalText(record.*std::get<int32_t Record::*>(field));
    case ptOctal: return OctalText(record.*std::get<int32_t Record::*>(field));
    case ptString: return record.*std::get<Text Record::*>(field);
    case ptVerbatim: return row.ValueText;
    }
    return std::nullopt;
}

bool SameText(const Text& a, const Text& b) {
    const bool aEmpty = !a || a->empty();
    const bool bEmpty = !b || b->empty();
    if (aEmpty || bEmpty) return aEmpty == bEmpty;
    return *a == *b;
}

template <class Record>
bool Same(const TParmEntry& row, const Record& a, const Record& b) {
    return std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), Text Record::*>)
                return SameText(a.*member, b.*member);
            else
                return a.*member == b.*member;
        },
        TargetField(row, &a));
}

} // namespace

void AssignFromText(const TParmEntry& Row, TGlobalSettings& Record, const std::string& Text) {
    AssignFrom(Row, Record, Text);
}
void AssignFromText(const TParmEntry& Row, TServiceRecord& Record, const std::string& Text) {
    AssignFrom(Row, Record, Text);
}

Text FieldText(const TParmEntry& Row, const TGlobalSettings& Record) { return TextOf(Row, Record); }
Text FieldText(const TParmEntry& Row, const TServiceRecord& Record) { return TextOf(Row, Record); }

bool SameFieldValue(const TParmEntry& Row, const TGlobalSettings& a, const TGlobalSettings& b) {
    return Same(Row, a, b);
}
bool SameFieldValue(const TParmEntry& Row, const TServiceRecord& a, const TServiceRecord& b) {
    return Same(Row, a, b);
}

bool IsTextRow(const TParmEntry& Row) { return Row.ParmType == ptString || Row.ParmType == ptVerbatim; }

} // namespace vellicor
