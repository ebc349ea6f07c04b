#include "Commands.h"

#include "Assignments.h"
#include "ConfSession.h"
#include "FieldValues.h"
#include "Model.h"
#include "ParmTable.h"
#include "ProfileFile.h"

namespace vellicor::cli {

namespace {

// One "key = value" line per field: primary names in table order, absent texts left out.
template <class Record>
void PrintFields(const Record& record, std::size_t firstRow, std::size_t endRow, std::ostream& out) {
    for (std::size_t row = firstRow; row < endRow; ++row) {
        if (!IsPrimaryRow(row)) continue;
        const Text text = FieldText(ParmTable[row], record);
        if (text && !text->empty()) out << ParmTable[row].Name << " = " << *text << '\n';
    }
}

// What the document's Save writes for the global section: the global page's values as they are.
void SaveGlobalSection(const std::string& workFile) {
    CurrentService = DefaultService;
    SaveGlobals(workFile);
    SaveService(workFile, "GLOBAL");
}

} // namespace

void ListSections(const std::string& File, std::ostream& Out) {
    const ConfSession session(File);
    const ProfileFile profile(session.WorkFile());
    for (const std::string& name : session.Sections()) {
        std::string path = profile.ReadString(name, "path", "");
        if (path.empty()) path = profile.ReadString(name, "directory", "");
        Out << name << '\t' << path << '\t' << profile.ReadString(name, "comment", "") << '\n';
    }
}

void ShowGlobals(const std::string& File, std::ostream& Out) {
    const ConfSession session(File);
    PrintFields(Globals, 0, GlobalRowCount, Out);
}

void ShowService(const std::string& File, const std::string& Section, std::ostream& Out) {
    const ConfSession session(File);
    LoadService(session.WorkFile(), session.SectionAsSpelt(Section));
    PrintFields(CurrentService, FirstLocalRow, ParmCount, Out);
}

void SetParameters(const std::string& File, const std::string& Section,
                   const std::vector<std::string>& Arguments) {
    const bool global = IsGlobalSection(Section);
    std::vector<Assignment> assignments;
    for (const std::string& argument : Arguments) assignments.push_back(ParseAssignment(argument, global));

    const ConfSession session(File);
    const std::string section = session.SectionAsSpelt(Section);
    if (global) {
        CurrentService = DefaultService;  // the global section's per-service values, as opened
        for (const Assignment& assignment : assignments) Apply(assignment);
        DefaultService = CurrentService;
        SaveGlobalSection(session.WorkFile());
    } else {
        LoadService(session.WorkFile(), section);
        for (const Assignment& assignment : assignments) Apply(assignment);
        SaveService(session.WorkFile(), section);
    }
    session.CopyOut(File);
}

void Resave(const std::string& File, const std::string& Target) {
    const ConfSession session(File);
    SaveGlobalSection(session.WorkFile());
    session.CopyOut(Target);
}

} // namespace vellicor::cli
