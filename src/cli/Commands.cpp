#include "Commands.h"

#include <algorithm>
#include <iostream>

#include "Assignments.h"
#include "ConfSession.h"
#include "OneSectionFile.h"
#include "Document.h"
#include "FieldValues.h"
#include "Model.h"
#include "ParameterValues.h"
#include "ParmTable.h"
#include "SambaView.h"
#include "ShownValues.h"
#include "ValueInEffect.h"

namespace vellicor::cli {

namespace {

// One "key = value" line per field by its primary name, then every other key the section sets.
void PrintValues(const DocumentSettings& settings, const std::string& workFile, const std::string& section,
                 std::ostream& out) {
    for (const ShownValue& shown : TableValues(settings, workFile, section)) out << shown.Name << " = " << shown.Value << '\n';
    for (const ShownValue& shown : OtherKeys(workFile, section)) out << *shown.Spelt << " = " << shown.Value << '\n';
}

// A value of a table row that its field cannot hold (an enumeration's "auto" in a flag) is written as
// given, by the rules for any parameter; so is one the field holds already, as the section's own lines
// give it, where Samba reads another (a copy or an include gives it): the field would see no change.
bool FieldHolds(const DocumentSettings& Settings, const Assignment& assignment, const std::string& workFile,
                const std::string& section) {
    if (!assignment.Parameter) return true;
    const ParmTableRow& row = ParmTable[assignment.Row];
    const Text loaded =
        row.ParmClass == pcGlobal ? FieldText(row, Settings.Globals) : FieldText(row, Settings.CurrentService);
    if (loaded && ServerMeaning(row, *loaded) == ServerMeaning(row, assignment.Value)) {
        const ParameterCatalogue& catalogue = InstalledParameters();
        if (ValueSambaReads(workFile, section, catalogue, *assignment.Parameter).Meaning !=
            MeaningOf(catalogue, *assignment.Parameter, assignment.Value))
            return false;
    }
    GlobalSettings globals = Settings.Globals;
    ServiceSettings service = Settings.CurrentService;
    const bool read = row.ParmClass == pcGlobal ? AssignFromText(row, globals, assignment.Value)
                                                : AssignFromText(row, service, assignment.Value);
    const Text text = row.ParmClass == pcGlobal ? FieldText(row, globals) : FieldText(row, service);
    return read && text && ServerMeaning(row, *text) == ServerMeaning(row, assignment.Value);
}

} // namespace

bool IsDirective(const Assignment& assignment) {
    if (!assignment.Parameter) return false;
    const std::string& name = InstalledParameters().PrimaryOf(*assignment.Parameter).Name;
    return name == "copy" || name == "include";
}

std::vector<std::string> CheckAssignmentsTakeEffect(const Document& Doc, const std::string& Section,
                                                    const std::vector<Assignment>& Assignments) {
    const ParameterCatalogue& catalogue = InstalledParameters();
    std::vector<std::string> notes;
    if (catalogue.Empty()) return notes;  // no Samba to read it as
    for (std::size_t i = 0; i < Assignments.size(); ++i) {
        const Assignment& assignment = Assignments[i];
        if (!assignment.Parameter) continue;  // refused by ParseAssignment where there is a catalogue
        // Of one parameter given twice, the last counts.
        const SambaParameter& primary = catalogue.PrimaryOf(*assignment.Parameter);
        const auto later = std::find_if(Assignments.begin() + static_cast<std::ptrdiff_t>(i) + 1, Assignments.end(),
                                        [&](const Assignment& other) {
                                            return other.Parameter && &catalogue.PrimaryOf(*other.Parameter) == &primary;
                                        });
        if (later != Assignments.end()) continue;
        std::string note = CheckTakesEffect(Doc.WorkFile(), Section, catalogue, *assignment.Parameter, assignment.Value);
        if (!note.empty()) notes.push_back(std::move(note));
    }
    return notes;
}

void ListSections(const std::string& File, std::ostream& Out) {
    for (const ListedSection& section : ListedSectionsOf(File))
        Out << section.name << '\t' << section.path << '\t' << section.comment
            << (section.source.empty() ? "" : "\t" + section.source) << '\n';
}

void ShowGlobals(const std::string& File, std::ostream& Out) { ShowService(File, "global", Out); }

void ShowService(const std::string& File, const std::string& Section, std::ostream& Out) {
    const OneSectionFile read(File, Section);
    ConfSession session(read.Path());
    const SambaViewFile view(session.Doc().WorkFile(), InstalledParameters());
    const std::string section = SectionSambaReads(session.Doc(), view, Section);
    LoadAsSambaReads(session.Doc(), view, section);
    PrintValues(session.Doc().Settings(), view.Path(), section, Out);
}

std::vector<Assignment> ParseAssignments(const std::string& Section, const std::vector<std::string>& Arguments) {
    std::vector<Assignment> assignments;
    for (const std::string& argument : Arguments)
        assignments.push_back(ParseAssignment(argument, IsGlobalSection(Section)));
    return assignments;
}

void ApplyAssignments(Document& Doc, const std::string& Section, const std::vector<Assignment>& Assignments) {
    // A copy or an include is read where it stands: written first, the section's values given with it
    // come after it and win over what it brings.
    for (const Assignment& assignment : Assignments)
        if (IsDirective(assignment))
            WriteParameter(Doc.WorkFile(), Section, InstalledParameters(), *assignment.Parameter, assignment.Value);
    std::vector<Assignment> others;
    auto applyRows = [&] {
        for (const Assignment& assignment : Assignments) {
            if (IsDirective(assignment)) continue;
            if (assignment.Row != NotARow && FieldHolds(Doc.Settings(), assignment, Doc.WorkFile(), Section))
                Apply(Doc.Settings(), assignment);
            else
                others.push_back(assignment);
        }
    };
    if (IsGlobalSection(Section)) {
        Doc.Settings().CurrentService = Doc.Settings().DefaultService;  // the global section's per-service values, as opened
        applyRows();
        Doc.Settings().DefaultService = Doc.Settings().CurrentService;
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
    const std::string section = IsGlobalSection(Section) ? "global" : document.SectionAsSpelt(Section);
    ApplyAssignments(document, section, assignments);
    const std::vector<std::string> notes = CheckAssignmentsTakeEffect(document, section, assignments);
    session.Save(File, Write);
    for (const std::string& note : notes) std::cerr << "vellicor-conf: warning: " << note << '\n';
}

void Resave(const std::string& File, const std::string& Target, const WriteOptions& Write) {
    ConfSession session(File, Access::Write, Write);
    session.Doc().SaveGlobals();
    session.Save(Target, Write);
}

} // namespace vellicor::cli
