#include "Commands.h"

#include "Assignments.h"
#include "ConfSession.h"
#include "Document.h"
#include "FieldValues.h"
#include "Model.h"
#include "ParameterValues.h"
#include "ParmTable.h"
#include "ProfileDocument.h"
#include "SectionLines.h"
#include "ServerDefaults.h"
#include "ProfileFile.h"

namespace vellicor::cli {

namespace {

// One "key = value" line per field: primary names in table order, absent texts left out. A value the
// field cannot hold (a flag's "auto") is shown as the server has it: the section's line, else what the
// section inherits.
template <class Record>
void PrintFields(const std::string& workFile, const std::string& section, const Record& record,
                 std::size_t firstRow, std::size_t endRow, std::ostream& out) {
    const ProfileFile profile(workFile);
    const InheritedValues inherited = InheritedBy(profile, section);
    for (std::size_t row = firstRow; row < endRow; ++row) {
        if (!IsPrimaryRow(row)) continue;
        const TParmEntry& entry = ParmTable[row];
        Text text = FieldText(entry, record);
        if (!text || text->empty()) continue;
        std::optional<std::string> meaning;
        if (const auto applied = AppliedLineOf(profile, section, GroupOf(row)))
            meaning = ServerMeaning(ParmTable[applied->Row], applied->Text);
        if (!meaning)
            meaning = row < FirstLocalRow ? DefaultMeaningOfGroup(row) : inherited.Meaning.at(row - FirstLocalRow);
        if (!IsTextRow(entry) && meaning && meaning != ServerMeaning(entry, *text)) text = meaning;
        out << entry.Name << " = " << *text << '\n';
    }
}

// The keys the section sets that the table has no row for, as the file has them: parameters of the
// installed Samba beyond the table, and keys it does not know.
void PrintOtherKeys(const std::string& workFile, const std::string& section, std::ostream& out) {
    const ProfileFile profile(workFile);
    std::vector<std::string> keys;
    profile.ReadSection(section, keys);
    for (const std::string& key : keys) {
        bool inTable = false;
        for (const TParmEntry& row : ParmTable) inTable = inTable || NormalKey(row.Name) == NormalKey(key);
        if (!inTable) out << key << " = " << profile.ReadValue(section, key).value_or("") << '\n';
    }
}

// A value of a table row that its field cannot hold (an enumeration's "auto" in a flag) is written as
// given, by the rules for any parameter.
bool FieldHolds(const Assignment& assignment) {
    if (!assignment.Parameter) return true;
    const TParmEntry& row = ParmTable[assignment.Row];
    TGlobalSettings globals = Globals;
    TServiceRecord service = CurrentService;
    const bool read = row.ParmClass == pcGlobal ? AssignFromText(row, globals, assignment.Value)
                                                : AssignFromText(row, service, assignment.Value);
    const Text text = row.ParmClass == pcGlobal ? FieldText(row, globals) : FieldText(row, service);
    return read && text && ServerMeaning(row, *text) == ServerMeaning(row, assignment.Value);
}

} // namespace

void ListSections(const std::string& File, std::ostream& Out) {
    const ConfSession session(File);
    const Document& document = session.Doc();
    const ProfileFile profile(document.WorkFile());
    for (const std::string& name : document.Sections())
        Out << name << '\t' << document.PathOf(name) << '\t' << profile.ReadString(name, "comment", "") << '\n';
}

void ShowGlobals(const std::string& File, std::ostream& Out) {
    const ConfSession session(File);
    PrintFields(session.Doc().WorkFile(), "global", Globals, 0, GlobalRowCount, Out);
    PrintOtherKeys(session.Doc().WorkFile(), "global", Out);
}

void ShowService(const std::string& File, const std::string& Section, std::ostream& Out) {
    ConfSession session(File);
    Document& document = session.Doc();
    const std::string section = document.SectionAsSpelt(Section);
    document.LoadService(section);
    PrintFields(document.WorkFile(), section, CurrentService, FirstLocalRow, ParmCount, Out);
    PrintOtherKeys(document.WorkFile(), section, Out);
}

void SetParameters(const std::string& File, const std::string& Section,
                   const std::vector<std::string>& Arguments) {
    const bool global = IsGlobalSection(Section);
    std::vector<Assignment> assignments;
    for (const std::string& argument : Arguments) assignments.push_back(ParseAssignment(argument, global));

    ConfSession session(File);
    Document& document = session.Doc();
    // The global section is written even where the file has none yet: the engine adds it.
    const std::string section = global ? "global" : document.SectionAsSpelt(Section);
    std::vector<Assignment> others;
    auto applyRows = [&] {
        for (const Assignment& assignment : assignments)
            if (assignment.Row != NotARow && FieldHolds(assignment))
                Apply(assignment);
            else
                others.push_back(assignment);
    };
    if (global) {
        CurrentService = DefaultService;  // the global section's per-service values, as opened
        applyRows();
        DefaultService = CurrentService;
        document.SaveGlobals();
    } else {
        document.LoadService(section);
        applyRows();
        document.SaveService(section);
    }
    for (const Assignment& assignment : others)
        WriteParameter(document.WorkFile(), section, InstalledParameters(), *assignment.Parameter, assignment.Value);
    session.CopyOut(File);
}

void Resave(const std::string& File, const std::string& Target) {
    ConfSession session(File);
    session.Doc().SaveGlobals();
    session.CopyOut(Target);
}

} // namespace vellicor::cli
