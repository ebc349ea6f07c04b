#include "Commands.h"

#include "Assignments.h"
#include "ConfSession.h"
#include "FieldValues.h"
#include "Model.h"
#include "ParameterValues.h"
#include "ParmTable.h"
#include "ProfileDocument.h"
#include "SectionLines.h"
#include "SectionView.h"
#include "ServerDefaults.h"
#include "ProfileFile.h"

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

// What the document's Save writes for the global section: the global page's values as they are.
void SaveGlobalSection(const std::string& workFile) {
    CurrentService = DefaultService;
    SaveGlobals(workFile);
    SaveService(workFile, "global");
}

} // namespace

void ListSections(const std::string& File, std::ostream& Out) {
    const ConfSession session(File);
    const ProfileFile profile(session.WorkFile());
    for (const std::string& name : session.Sections()) {
        Out << name << '\t' << SharePath(profile, name) << '\t' << profile.ReadString(name, "comment", "") << '\n';
    }
}

void ShowGlobals(const std::string& File, std::ostream& Out) {
    const ConfSession session(File);
    PrintValues(session.WorkFile(), "global", Out);
}

void ShowService(const std::string& File, const std::string& Section, std::ostream& Out) {
    const ConfSession session(File);
    LoadService(session.WorkFile(), session.SectionAsSpelt(Section));
    PrintValues(session.WorkFile(), session.SectionAsSpelt(Section), Out);
}

std::vector<Assignment> ParseAssignments(const std::string& Section, const std::vector<std::string>& Arguments) {
    std::vector<Assignment> assignments;
    for (const std::string& argument : Arguments)
        assignments.push_back(ParseAssignment(argument, IsGlobalSection(Section)));
    return assignments;
}

void ApplyAssignments(const std::string& WorkFile, const std::string& Section,
                      const std::vector<Assignment>& Assignments) {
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
        SaveGlobalSection(WorkFile);
    } else {
        LoadService(WorkFile, Section);
        applyRows();
        SaveService(WorkFile, Section);
    }
    for (const Assignment& assignment : others)
        WriteParameter(WorkFile, Section, InstalledParameters(), *assignment.Parameter, assignment.Value);
}

void SetParameters(const std::string& File, const std::string& Section,
                   const std::vector<std::string>& Arguments) {
    const std::vector<Assignment> assignments = ParseAssignments(Section, Arguments);
    const ConfSession session(File);
    // The global section is written even where the file has none yet: the engine adds it.
    ApplyAssignments(session.WorkFile(), IsGlobalSection(Section) ? "global" : session.SectionAsSpelt(Section),
                     assignments);
    session.CopyOut(File);
}

void Resave(const std::string& File, const std::string& Target) {
    const ConfSession session(File);
    SaveGlobalSection(session.WorkFile());
    session.CopyOut(Target);
}

} // namespace vellicor::cli
