#include "Assignments.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "Error.h"
#include "FieldValues.h"
#include "Model.h"
#include "ParameterValues.h"
#include "ParmTable.h"
#include "ProfileDocument.h"
#include "ProfileSyntax.h"
#include "SambaReading.h"
#include "Usage.h"

namespace vellicor::cli {

namespace {

bool IsMaskText(const std::string& value) {
    if (value.empty() || value.size() > 4) return false;
    for (char c : value)
        if (c < '0' || c > '7') return false;
    return true;
}

// What the field takes, for the message when a value does not fit; empty when it fits. A parameter the
// installed Samba knows is checked by its type there; the table's own type serves for the others.
std::string Misfit(ParmValueType type, const SambaParameter* parameter, const std::string& value, bool oneLine) {
    if (!oneLine) return "a text on one line, without line breaks, NUL or Ctrl-Z";
    if (!value.empty() && value.back() == '\\')
        return "a text that does not end in \"\\\" (Samba would join the next line to it)";
    if (parameter) return WhatItAccepts(*parameter, value);
    int32_t number = 0;
    switch (type) {
    case ptBool:
    case ptBoolReversed: return SambaBool(value) ? "" : "yes, no, true, false, on, off, 1 or 0";
    case ptInteger:
        return TryReadInteger(value, number) ? "" : "a whole number from -2147483648 to 2147483647";
    case ptOctal: return IsMaskText(value) ? "" : "one to four octal digits, such as 0755";
    case ptChar: return value.size() == 1 ? "" : "exactly one character";
    case ptString:
    case ptVerbatim: return "";
    }
    return "";
}

std::string GlobalInShare(const std::string& name) {
    return "\"" + name + "\" is a global parameter: Samba ignores it in a share; set it in [global]";
}

std::vector<std::string> NormalNames(const std::vector<const SambaParameter*>& group) {
    std::vector<std::string> names;
    for (const SambaParameter* parameter : group) names.push_back(NormalKey(parameter->Name));
    return names;
}

// Whether the table's row can carry a value as the installed Samba reads it. It cannot when Samba's
// parameter has words the row's flag cannot hold ("Auto" beside yes and no: the field could not tell
// "no" from the default), names the row's group lacks (a later line under one of them would still
// win), or the row is global where Samba also takes it in a share; nor a row kept verbatim.
bool RowCarries(const ParmTableRow& entry, const SambaParameter& parameter, bool globalSection) {
    if (entry.ParmType == ptVerbatim) return false;
    const bool flag = entry.ParmType == ptBool || entry.ParmType == ptBoolReversed;
    if (flag && parameter.Type == SambaType::Enum) return false;
    if (entry.ParmClass == pcGlobal && !globalSection) return false;
    const ParameterCatalogue& catalogue = InstalledParameters();
    const RowGroup group = GroupOf(static_cast<std::size_t>(&entry - ParmTable.data()));
    std::vector<std::string> rowNames;
    for (std::size_t row = group.First; row < group.End; ++row) rowNames.push_back(NormalKey(ParmTable[row].Name));
    for (const std::string& name : NormalNames(catalogue.GroupOf(parameter)))
        if (std::find(rowNames.begin(), rowNames.end(), name) == rowNames.end()) return false;
    return true;
}

} // namespace

Assignment ParseAssignment(const std::string& Argument, bool GlobalSection) {
    const auto equals = Argument.find('=');
    if (equals == std::string::npos)
        throw UsageError(Quoted(Argument) + " is not of the form KEY=VALUE");
    const std::string key(Trim(std::string_view(Argument).substr(0, equals)));
    const std::string given = Argument.substr(equals + 1);
    const std::string value(Trim(given));
    const ParameterCatalogue& catalogue = InstalledParameters();
    // Checked before trimming: a carriage return at the end would otherwise be trimmed away unseen.
    const bool oneLine = given.find_first_of(std::string("\r\n\x1a\0", 4)) == std::string::npos;
    const std::optional<std::size_t> row = RowOfKey(key);
    if (!row) {
        const SambaParameter* parameter = catalogue.Find(key);
        if (!parameter)
            throw Error("unknown parameter " + Quoted(key) +
                        (catalogue.Empty() ? "" : ": the installed Samba does not know it"));
        // Samba's own marks of a section ("-valid"), which it sets itself and never prints.
        if (parameter->Name.front() == '-')
            throw Error(Quoted(parameter->Name) + " is a mark Samba keeps for itself, not a setting of the file");
        if (parameter->Global && !GlobalSection) throw Error(GlobalInShare(parameter->Name));
        const std::string misfit = Misfit(ptString, parameter, value, oneLine);
        if (!misfit.empty())
            throw Error("value " + Quoted(oneLine ? value : given) + " does not fit \"" + parameter->Name + "\": expected " + misfit);
        return {NotARow, parameter, value};
    }
    const ParmTableRow& entry = ParmTable[*row];
    const SambaParameter* parameter = SambaParameterOf(entry);
    // A key of the table that this Samba dropped: the server would pass over its line.
    if (!parameter && !catalogue.Empty())
        throw Error("unknown parameter " + Quoted(key) + ": the installed Samba does not know it");
    // The installed Samba's class wins over the table's: it decides where the server applies the key.
    const bool global = parameter ? parameter->Global : entry.ParmClass == pcGlobal;
    if (global && !GlobalSection) throw Error(GlobalInShare(entry.Name));
    if (!parameter && entry.ParmType == ptVerbatim)
        throw Error("\"" + entry.Name + "\" is kept exactly as the file has it and cannot be set");
    const std::string misfit = Misfit(entry.ParmType, parameter, value, oneLine);
    if (!misfit.empty())
        throw Error("value " + Quoted(oneLine ? value : given) + " does not fit \"" + entry.Name + "\": expected " + misfit);
    if (parameter && !RowCarries(entry, *parameter, GlobalSection)) return {NotARow, parameter, value};
    return {*row, parameter, value};
}

void Apply(DocumentSettings& Settings, const Assignment& What) {
    const ParmTableRow& entry = ParmTable[What.Row];
    if (entry.ParmClass == pcGlobal)
        AssignFromText(entry, Settings.Globals, What.Value);
    else
        AssignFromText(entry, Settings.CurrentService, What.Value);
}

} // namespace vellicor::cli
