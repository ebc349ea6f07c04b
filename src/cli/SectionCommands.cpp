/*
 * Adds, deletes, copies and renames sections, removes keys and reads one value. The editing
 * functions that take a File open a write session, call their counterpart on the open Document and
 * save afterwards, so an exception on the way leaves the file unsaved. The add, copy, rename and
 * unset counterparts edit the document and then have the result read back from its work file. The
 * values a copy or rename must keep are gathered before the edit, since a move takes the source
 * away.
 */
#include "SectionCommands.h"

#include <iostream>

#include "Commands.h"
#include "ConfSession.h"
#include "OneSectionFile.h"
#include "Error.h"
#include "JsonOutput.h"
#include "Model.h"
#include "ParameterCatalogue.h"
#include "ParmTable.h"
#include "ProfileDocument.h"
#include "ReadBack.h"
#include "SambaView.h"
#include "ShownValues.h"
#include "ServiceNames.h"
#include "Usage.h"

namespace vellicor::cli {

namespace {

void RefuseUnusableName(const std::string& name) {
    if (!IsUsableServiceName(name))
        throw Error("section name " + Quoted(name) + " cannot be used: it must not be blank, nor hold \"]\", a line break, NUL or Ctrl-Z");
}

// Every name the key goes by: its group in the table and its group in the installed Samba.
std::vector<std::string> NamesOfKey(const std::string& key) {
    // Joins two sources without removing doubles, so a name both know stands in the list twice.
    // The result is empty when neither knows the key, which UnsetKeysOf takes as the sign of an
    // unknown parameter.
    std::vector<std::string> names;
    if (const auto row = RowOfKey(key)) {
        const RowGroup group = GroupOf(*row);
        for (std::size_t r = group.First; r < group.End; ++r) names.push_back(ParmTable[r].Name);
    }
    const ParameterCatalogue& catalogue = InstalledParameters();
    if (const SambaParameter* parameter = catalogue.Find(key))
        for (const SambaParameter* name : catalogue.GroupOf(*parameter)) names.push_back(name->Name);
    return names;
}

// The values Source gives, for the read-back of a copy or a rename; none where there is no Samba
// to read it as, or for the global section, whose copy starts empty.
SectionValues ValuesToCarry(const Document& doc, const std::string& source) {
    const ParameterCatalogue& catalogue = InstalledParameters();
    if (catalogue.Empty() || IsGlobalSection(source)) return {};
    return ValuesOfSection(doc.WorkFile(), source, catalogue);
}

void CheckCarriedOver(const Document& doc, const std::string& source, const std::string& name,
                      const SectionValues& values, bool sourceGone) {
    const ParameterCatalogue& catalogue = InstalledParameters();
    // Without a catalogue there is nothing to read the section with, so the edit stands unchecked.
    if (!catalogue.Empty()) CheckSectionReadsBack(doc.WorkFile(), source, name, values, catalogue, sourceGone);
}

} // namespace

// Creates the section first, as the assignments need it to write into, and checks last, on the
// finished text. The returned notes come from the assignment check; the read-back names the
// section as its own source and expects no values, since nothing was carried over.
std::vector<std::string> AddSectionTo(Document& Doc, const std::string& Name, const std::vector<Assignment>& Assignments) {
    RefuseUnusableName(Name);
    if (IsGlobalSection(Name) && Doc.HasSection(Name)) throw Error("Section " + Name + " already exists");
    Doc.CreateService(Name);
    if (!Assignments.empty()) ApplyAssignments(Doc, Name, Assignments);
    std::vector<std::string> notes = CheckAssignmentsTakeEffect(Doc, Name, Assignments);
    CheckCarriedOver(Doc, Name, Name, {}, false);
    return notes;
}

void AddSection(const std::string& File, const std::string& Name, const std::vector<std::string>& Assignments,
                const WriteOptions& Write) {
    // Name and assignments are judged before the session opens, so a mistake in them ends the
    // command without opening the file.
    RefuseUnusableName(Name);
    const std::vector<Assignment> assignments = ParseAssignments(Name, Assignments);
    ConfSession session(File, Access::Write, Write);
    const std::vector<std::string> notes = AddSectionTo(session.Doc(), Name, assignments);
    session.Save(File, Write);
    for (const std::string& note : notes) std::cerr << "vellicor-conf: warning: " << note << '\n';
}

void DeleteSectionFrom(Document& Doc, const std::string& Name, bool Force) {
    // The spelling in the file decides, both for the reserved test and for the deletion, whichever
    // way the caller wrote the name.
    const std::string section = Doc.SectionAsSpelt(Name);
    if (IsReservedName(section) && !Force)
        throw Error(Quoted(section) + " is a fundamental part of the configuration; give --force to delete it");
    Doc.DeleteService(section);
}

void DeleteSection(const std::string& File, const std::string& Name, const WriteOptions& Write) {
    ConfSession session(File, Access::Write, Write);
    DeleteSectionFrom(session.Doc(), Name, Write.Force);
    session.Save(File, Write);
}

std::string CopySectionWithin(Document& Doc, const std::string& Name, const std::optional<std::string>& NewName) {
    if (NewName) RefuseUnusableName(*NewName);
    const std::string source = Doc.SectionAsSpelt(Name);
    // A name the caller gives is used as it stands; the search for a free one asks the document as
    // it is now, so a copy made earlier in the same run counts as taken.
    const std::string name =
        NewName ? *NewName : FreeCopyName("Copy of " + source, [&](const std::string& n) { return Doc.HasSection(n); });
    const SectionValues values = ValuesToCarry(Doc, source);
    Doc.CopyService(source, name);
    CheckCarriedOver(Doc, source, name, values, false);
    return name;
}

std::string CopySection(const std::string& File, const std::string& Name, const std::optional<std::string>& NewName,
                        const WriteOptions& Write) {
    if (NewName) RefuseUnusableName(*NewName);
    ConfSession session(File, Access::Write, Write);
    const std::string name = CopySectionWithin(session.Doc(), Name, NewName);
    session.Save(File, Write);
    return name;
}

void RenameSectionWithin(Document& Doc, const std::string& Old, const std::string& New, bool Force) {
    RefuseUnusableName(New);
    const std::string source = Doc.SectionAsSpelt(Old);
    const SectionValues values = ValuesToCarry(Doc, source);
    if (IsGlobalSection(source)) {
        // The global section cannot be renamed: as in the window, it is copied instead.
        Doc.CopyService(source, New);
    } else {
        // A new name with the same normal form is the section itself under another spelling, so it
        // needs no Force although HasSection finds it.
        if (!Force && Doc.HasSection(New) && NormalSection(New) != NormalSection(source))
            throw Error("Section " + New + " already exists; give --force to replace it");
        Doc.MoveService(source, New, Force);
    }
    // The last argument tells the check whether the source is gone: true after a move, false for
    // the global section, which was copied.
    CheckCarriedOver(Doc, source, New, values, !IsGlobalSection(source));
}

void RenameSection(const std::string& File, const std::string& Old, const std::string& New, const WriteOptions& Write) {
    RefuseUnusableName(New);
    ConfSession session(File, Access::Write, Write);
    RenameSectionWithin(session.Doc(), Old, New, Write.Force);
    session.Save(File, Write);
}

// Collects the names for all keys before deleting, so an unknown key late in the list throws while
// the section still has its lines.
std::vector<std::string> UnsetKeysOf(Document& Doc, const std::string& Section, const std::vector<std::string>& Keys) {
    const std::string section = IsGlobalSection(Section) ? "global" : Doc.SectionAsSpelt(Section);
    std::vector<std::string> names;
    const ParameterCatalogue& catalogue = InstalledParameters();
    std::vector<WrittenValue> removed;
    for (const std::string& key : Keys) {
        std::vector<std::string> ofKey = NamesOfKey(key);
        if (ofKey.empty()) {
            if (!Doc.ValueOf(section, key)) throw Error("unknown parameter " + Quoted(key));
            ofKey.push_back(key);
        }
        names.insert(names.end(), ofKey.begin(), ofKey.end());
        // No value is expected of a removed key; keys outside the catalogue are left out of the
        // read-back, which works on catalogue parameters.
        if (const SambaParameter* known = catalogue.Find(key)) removed.push_back({known, std::nullopt});
    }
    Doc.DeleteKeys(section, names);
    return CheckValuesReadBack(Doc.WorkFile(), section, catalogue, removed);
}

void UnsetKeys(const std::string& File, const std::string& Section, const std::vector<std::string>& Keys,
               const WriteOptions& Write) {
    ConfSession session(File, Access::Write, Write);
    for (const std::string& note : UnsetKeysOf(session.Doc(), Section, Keys))
        std::cerr << "vellicor-conf: warning: " << note << '\n';
    session.Save(File, Write);
}

void GetValue(const std::string& File, const std::string& Section, const std::string& Key, bool Json,
              std::ostream& Out) {
    const OneSectionFile read(File, Section);
    // The value is read from Samba's view of the work file, not from the file's own text alone.
    // The model must be loaded for this section before ValueOf, which may read its records.
    ConfSession session(read.Path());
    const SambaViewFile view(session.Doc().WorkFile(), InstalledParameters());
    const std::string section = SectionSambaReads(session.Doc(), view, Section);
    LoadAsSambaReads(session.Doc(), view, section);
    const auto value = ValueOf(session.Doc().Settings(), view.Path(), section, Key);
    if (!value) throw Error("unknown parameter " + Quoted(Key));
    if (!Json) {
        Out << value->Value << '\n';
        return;
    }
    ValueJson(section, *value, Out);
}

} // namespace vellicor::cli
