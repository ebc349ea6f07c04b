#include "Commands.h"

#include "Assignments.h"
#include "ConfSession.h"
#include "Document.h"
#include "FieldValues.h"
#include "Model.h"
#include "ParameterValues.h"
#include "ParmTable.h"
#include "ProfileFile.h"
#include "SectionView.h"

namespace vellicor::cli {

namespace {

// One "key = value" line per field by its primary name, then every other key the section sets.
void PrintValues(const std::string& workFile, const std::string& section, std::ostream& out) {
    for (const ShownValue& shown : TableValues(workFile, section)) out << shown.Name << " = " << shown.Value << '\n';
    for (const ShownValue& shown : OtherKeys(workFile, section)) out << *shown.Spelt << " = " << shown.Value << '\n';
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
    for (const ListedSection& section : ListedSectionsOf(File))
        Out << section.name << '\t' << section.path << '\t' << section.comment << '\n';
}

void ShowGlobals(const std::string& File, std::ostream& Out) {
    const ConfSession session(File);
    PrintValues(session.Doc().WorkFile(), "global", Out);
}

void ShowService(const std::string& File, const std::string& Section, std::ostream& Out) {
    ConfSession session(File);
    Document& document = session.Doc();
    const std::string section = document.SectionAsSpelt(Section);
    document.LoadService(section);
    PrintValues(document.WorkFile(), section, Out);
}

std::vector<Assignment> ParseAssignments(const std::string& Section, const std::vector<std::string>& Arguments) {
    std::vector<Assignment> assignments;
    for (const std::string& argument : Arguments)
        assignments.push_back(ParseAssignment(argument, IsGlobalSection(Section)));
    return assignments;
}

void ApplyAssignments(Document& Doc, const std::string& Section, const std::vector<Assignment>& Assignments) {
    std::vector<Assignment> others;
    auto applyRows = [&] {
        for (const Assignment& assignment : Assignments)
            if (assignment.Row != NotARow && FieldHolds(assignment))
                Apply(assignment);
            else
                others.push_back(assignment);
    };
    if (IsGlobalSection(Section)) {
        CurrentService = DefaultService;  // the global section's per-service values, as opened
        applyRows();
        DefaultService = CurrentService;
        Doc.SaveGlobals();
    } else {
        Doc.LoadService(Section);
        applyRows();
        Doc.SaveService(Section);
    }
    for (const Assignment& assignment : others)
        WriteParameter(Doc.WorkFile(), Section, InstalledParameters(), *assignment.Parameter, assignment.Value);
}

void SetParameters(const std::string& File, const std::string& Section,
                   const std::vector<std::string>& Arguments, const WriteOptions& Write) {
    const std::vector<Assignment> assignments = ParseAssignments(Section, Arguments);
    ConfSession session(File, Access::Write, Write);
    Document& document = session.Doc();
    // The global section is written even where the file has none yet: the engine adds it.
    ApplyAssignments(document, IsGlobalSection(Section) ? "global" : document.SectionAsSpelt(Section), assignments);
    session.Save(File, Write);
}

void Resave(const std::string& File, const std::string& Target, const WriteOptions& Write) {
    ConfSession session(File, Access::Write, Write);
    session.Doc().SaveGlobals();
    session.Save(Target, Write);
}

} // namespace vellicor::cli
