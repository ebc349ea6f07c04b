#include "ServerDefaults.h"

#include <array>
#include <cstdint>

#include "FieldValues.h"
#include "ParameterCatalogue.h"
#include "ParmTable.h"
#include "ProfileDocument.h"

namespace vellicor {

namespace {

// The default text of a row's key. An inverse synonym's default is its primary's text, in the other
// sense: such a row is skipped, its group has the primary's row too.
std::optional<std::string> DefaultTextOf(const ParmTableRow& row) {
    const SambaParameter* parameter = SambaParameterOf(row);
    if (!parameter || parameter->Inverse) return std::nullopt;
    return ServerDefaultText(*parameter);
}

struct Defaults {
    std::uint64_t generation = ~std::uint64_t{0};
    GlobalSettings globals;
    ServiceSettings service;
    std::array<std::optional<std::string>, ParmCount> meaning;  // by the group's first row
};

// Every group takes the default of the first of its keys this Samba knows with a default.
template <class Record>
void Overlay(Record& record, Defaults& defaults, std::size_t firstRow, std::size_t endRow) {
    for (std::size_t row = firstRow; row < endRow;) {
        const RowGroup group = GroupOf(row);
        bool found = false;
        for (std::size_t r = group.First; r < group.End && !found; ++r) {
            const auto text = DefaultTextOf(ParmTable[r]);
            if (!text || !AssignFromText(ParmTable[r], record, *text)) continue;
            defaults.meaning[group.First] = ServerMeaning(ParmTable[r], *text);
            found = true;
        }
        if (!found) {
            const Text builtin = FieldText(ParmTable[group.First], record);
            if (builtin && ParmTable[group.First].ParmType != ptVerbatim)
                defaults.meaning[group.First] = ServerMeaning(ParmTable[group.First], *builtin);
        }
        row = group.End;
    }
}

const Defaults& Current() {
    static Defaults defaults;
    if (defaults.generation != InstalledParametersGeneration()) {
        defaults.globals = BuiltinGlobalDefaults;
        defaults.service = BuiltinServiceDefaults;
        defaults.meaning.fill(std::nullopt);
        Overlay(defaults.globals, defaults, 0, GlobalRowCount);
        Overlay(defaults.service, defaults, FirstLocalRow, ParmCount);
        defaults.generation = InstalledParametersGeneration();
    }
    return defaults;
}

} // namespace

std::optional<std::string> ServerDefaultText(const SambaParameter& Parameter) {
    // testparm reports its own log level as the default of this one.
    const std::string primary = NormalKey(Parameter.Synonym ? Parameter.SynonymOf : Parameter.Name);
    if (primary == "loglevel") return std::string("0");
    return Parameter.Default;
}

const GlobalSettings& ServerGlobalDefaults() { return Current().globals; }
const ServiceSettings& ServerServiceDefaults() { return Current().service; }

std::optional<std::string> DefaultMeaningOfGroup(std::size_t Row) { return Current().meaning[GroupOf(Row).First]; }

} // namespace vellicor
