/*
 * Converts parameter values between the text of a configuration line and the typed fields of the
 * settings records, as the row of the parameter table directs. A row leads to its field through
 * TargetField and to the installed Samba's description of the key through SambaParameterOf, and
 * that description, where there is one, decides how flags and numbers are read. The overloads for
 * global and service records share one template for each task. Text that cannot be read leaves the
 * record untouched and is reported by the return value.
 */
#include "FieldValues.h"

#include <array>
#include <type_traits>
#include <variant>

#include "Model.h"
#include "ParameterValues.h"
#include "ProfileDocument.h"
#include "SambaReading.h"
#include "ValueText.h"

namespace vellicor {

// The pointer is never read: its type alone picks the table, which lets the templates below pass
// the address of whichever record they have. Target is a bare index into that table, so the row
// and the record must be of the same kind.
const FieldRef<GlobalSettings>& TargetField(const ParmTableRow& Row, const GlobalSettings*) {
    return GlobalFields[static_cast<std::size_t>(Row.Target)];
}

const FieldRef<ServiceSettings>& TargetField(const ParmTableRow& Row, const ServiceSettings*) {
    return ServiceFields[static_cast<std::size_t>(Row.Target)];
}

// Looks each row's name up once and keeps the answers until the generation of the installed
// parameters changes, when the old pointers are replaced. The result is null for a name that Find
// does not know. Row must be an element of ParmTable itself, not a copy, because its index is
// worked out from its address.
const SambaParameter* SambaParameterOf(const ParmTableRow& Row) {
    static std::array<const SambaParameter*, ParmCount> known{};
    static std::uint64_t generation = ~std::uint64_t{0};
    if (generation != InstalledParametersGeneration()) {
        for (std::size_t row = 0; row < ParmCount; ++row) known[row] = InstalledParameters().Find(ParmTable[row].Name);
        generation = InstalledParametersGeneration();
    }
    return known[static_cast<std::size_t>(&Row - ParmTable.data())];
}

namespace {

bool IsEnum(const SambaParameter* parameter) { return parameter && parameter->Type == SambaType::Enum; }

// A flag's value as Samba reads it. An enumeration that stands for a flag also has words of its own:
// "auto" reads as off, "illegal" (mangled names: only the names that need it) as on.
std::optional<bool> FlagValue(const SambaParameter* parameter, const std::string& text) {
    if (!IsEnum(parameter)) return SambaBool(text);
    const auto index = SambaEnumIndex(text, parameter->EnumWords);
    if (!index) return std::nullopt;
    const std::string& word = parameter->EnumWords[*index];
    // A word that is itself a boolean decides by its own value; the comparison below is only for
    // the words that are not.
    if (const auto flag = SambaBool(word)) return flag;
    return NormalKey(word) == "illegal";
}

// An enumeration is kept as the position of its word in EnumWords, so the third word is stored as
// 2. NumberText turns it back with the same list, and the number means nothing without it.
std::optional<int32_t> NumberValue(const SambaParameter* parameter, const std::string& text) {
    if (IsEnum(parameter)) {
        const auto index = SambaEnumIndex(text, parameter->EnumWords);
        if (!index) return std::nullopt;
        return static_cast<int32_t>(*index);
    }
    if (parameter && parameter->Type == SambaType::Bytes) return SambaBytes(text);
    return SambaInteger(text);
}

// Each value is parsed before the field is written, so a false return leaves the old value in
// place. The type of the row and the member type in its field entry must agree: std::get throws
// std::bad_variant_access when they differ.
template <class Record>
bool AssignFrom(const ParmTableRow& row, Record& record, const std::string& text) {
    const auto& field = TargetField(row, &record);
    const SambaParameter* parameter = SambaParameterOf(row);
    switch (row.ParmType) {
    case ptBool:
    case ptBoolReversed: {
        const auto flag = FlagValue(parameter, text);
        if (!flag) return false;
        // A reversed row stores the opposite of what the key says: text that reads as true puts
        // false in the field, and TextOf negates it again on the way out.
        record.*std::get<bool Record::*>(field) = row.ParmType == ptBool ? *flag : !*flag;
        return true;
    }
    // Only the first character is kept, and empty text becomes the null character.
    case ptChar: record.*std::get<char Record::*>(field) = text.empty() ? '\0' : text[0]; return true;
    case ptInteger: {
        const auto number = NumberValue(parameter, text);
        if (!number) return false;
        record.*std::get<int32_t Record::*>(field) = *number;
        return true;
    }
    case ptOctal: {
        const auto mask = SambaOctal(text);
        if (!mask) return false;
        // The field holds the form OctalDigitsOf gives, not the mask itself; OctalText in TextOf
        // is handed that same form.
        record.*std::get<int32_t Record::*>(field) = OctalDigitsOf(*mask);
        return true;
    }
    case ptString: record.*std::get<Text Record::*>(field) = text; return true;
    // Accepted without being stored, so the record keeps the text it had.
    case ptVerbatim: return true;
    }
    return true;
}

std::string NumberText(const SambaParameter* parameter, int32_t value) {
    // The range is tested before the index is used. With three words, 2 gives the last one, while
    // 3 or -1 falls through to plain decimal text.
    if (IsEnum(parameter) && value >= 0 && static_cast<std::size_t>(value) < parameter->EnumWords.size())
        return parameter->EnumWords[static_cast<std::size_t>(value)];
    return DecimalText(value);
}

template <class Record>
Text TextOf(const ParmTableRow& row, const Record& record) {
    const auto& field = TargetField(row, &record);
    switch (row.ParmType) {
    case ptBool: return BoolToText(record.*std::get<bool Record::*>(field));
    case ptBoolReversed: return BoolToText(!(record.*std::get<bool Record::*>(field)));
    case ptChar: return std::string(1, record.*std::get<char Record::*>(field));
    case ptInteger: return NumberText(SambaParameterOf(row), record.*std::get<int32_t Record::*>(field));
    case ptOctal: return OctalText(record.*std::get<int32_t Record::*>(field));
    case ptString: return record.*std::get<Text Record::*>(field);
    case ptVerbatim: return record.*std::get<Text Record::*>(field);
    }
    // Reached only if ParmType holds none of the values listed above.
    return std::nullopt;
}

// An absent text and an empty one count as equal, so a field going from unset to empty is no
// change. Absent against "a" differs, and two filled texts must match exactly, case included.
bool SameText(const Text& a, const Text& b) {
    const bool aEmpty = !a || a->empty();
    const bool bEmpty = !b || b->empty();
    if (aEmpty || bEmpty) return aEmpty == bEmpty;
    return *a == *b;
}

template <class Record>
bool Same(const ParmTableRow& row, const Record& a, const Record& b) {
    if (row.ParmType == ptVerbatim) return true;  // its text is only shown, never written
    return std::visit(
        [&](auto member) {
            // The choice has to be made at compile time, as SameText would not compile for the
            // bool, char and number members.
            if constexpr (std::is_same_v<decltype(member), Text Record::*>)
                return SameText(a.*member, b.*member);
            else
                return a.*member == b.*member;
        },
        TargetField(row, &a));
}

} // namespace

bool AssignFromText(const ParmTableRow& Row, GlobalSettings& Record, const std::string& Text) {
    return AssignFrom(Row, Record, Text);
}
bool AssignFromText(const ParmTableRow& Row, ServiceSettings& Record, const std::string& Text) {
    return AssignFrom(Row, Record, Text);
}

Text FieldText(const ParmTableRow& Row, const GlobalSettings& Record) { return TextOf(Row, Record); }
Text FieldText(const ParmTableRow& Row, const ServiceSettings& Record) { return TextOf(Row, Record); }

std::optional<std::string> ServerMeaning(const ParmTableRow& Row, const std::string& Text) {
    // A key the installed Samba knows means what its type there says (the row's field may be a number
    // over a text the server keeps whole, such as "log level").
    if (const SambaParameter* parameter = SambaParameterOf(Row)) return MeaningOf(InstalledParameters(), *parameter, Text);
    // From here the key is unknown to the installed Samba and the row's own type decides. A flag
    // or mask that cannot be read gives no value.
    switch (Row.ParmType) {
    case ptBool:
    case ptBoolReversed: {
        const auto flag = SambaBool(Text);
        if (!flag) return std::nullopt;
        return BoolToText(Row.ParmType == ptBool ? *flag : !*flag);
    }
    // Empty text stays empty here, since substr at position 0 is valid on an empty string.
    case ptChar: return Text.substr(0, 1);
    case ptInteger: return DecimalText(SambaInteger(Text));
    case ptOctal: {
        const auto mask = SambaOctal(Text);
        if (!mask) return std::nullopt;
        // The mask itself is given, in decimal: 0744 reads as 484.
        return DecimalText(*mask);
    }
    case ptString:
    case ptVerbatim: return Text;
    }
    return Text;
}

bool SameFieldValue(const ParmTableRow& Row, const GlobalSettings& a, const GlobalSettings& b) {
    return Same(Row, a, b);
}
bool SameFieldValue(const ParmTableRow& Row, const ServiceSettings& a, const ServiceSettings& b) {
    return Same(Row, a, b);
}

bool IsTextRow(const ParmTableRow& Row) { return Row.ParmType == ptString || Row.ParmType == ptVerbatim; }

} // namespace vellicor
