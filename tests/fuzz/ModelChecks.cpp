// The model's properties under any input: loading and saving every section untouched changes no
// byte; changing one field changes only the lines of its keys in its section, and reads back.
#include <algorithm>
#include <exception>
#include <variant>

#include "Document.h"
#include "Error.h"
#include "FieldValues.h"
#include "FileSnapshot.h"
#include "FuzzChecks.h"
#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "Model.h"
#include "ParmTable.h"
#include "ChangedFields.h"
#include "ProfileFile.h"

namespace vellicor::fuzz {
namespace {

using test::ChangeField;

std::string CheckUntouched(DocumentSettings& Model, const std::string& path, const std::string& original) {
    LoadDocumentModel(Model, path);
    SaveDocumentGlobals(Model, path);
    if (ReadWholeFile(path) != original) return "saving the global page untouched changed the file";
    std::vector<std::string> sections;
    ProfileFile(path).ReadSections(sections);
    for (const auto& section : sections) {
        LoadService(Model, path, section);
        SaveService(Model, path, section);
    }
    // The comparison below reads the disk, so what the service saves left pending has to be
    // flushed first.
    ProfileFile(path).UpdateFile();
    if (ReadWholeFile(path) != original) return "saving every service untouched changed the file";
    return {};
}

// A row below GlobalRowCount is a field of Model.Globals and ignores the section passed in; later
// rows are service fields, changed in that section.
std::string CheckOneField(DocumentSettings& Model, const std::string& path, size_t row, const std::string& section) {
    const bool ofGlobals = row < GlobalRowCount;
    if (ParmTable[row].ParmType == ptVerbatim) return {}; // its text is only ever the file's
    // Rows of one group share a field. Only the group's first row is changed, but a save may touch
    // the lines of all its names, so CompareOthers is told to excuse each of them.
    const RowGroup group = GroupOf(row);
    std::vector<std::string> names;
    for (size_t r = group.First; r < group.End; ++r) names.push_back(ParmTable[r].Name);
    const ParmTableRow& primary = ParmTable[group.First];
    const std::string where = ofGlobals ? std::string("global") : section;

    // Model and snapshot both start from the file on disk, not from what CheckUntouched left
    // behind.
    ProfileFile::ForgetFile(path);
    LoadDocumentModel(Model, path);
    const Snapshot before = Take(ProfileFile(path));
    bool readsBack = true;
    if (ofGlobals) {
        ChangeField(primary, Model.Globals);
        // A copy, because the reload below overwrites Model.Globals.
        const GlobalSettings expected = Model.Globals;
        SaveGlobals(Model, path);
        ProfileFile(path).UpdateFile();
        // Flush, forget, reload, in this order: with the cached parse dropped, the reload has to
        // come from the bytes that reached the disk.
        ProfileFile::ForgetFile(path);
        LoadDocumentModel(Model, path);
        readsBack = SameFieldValue(primary, Model.Globals, expected);
    } else {
        // The global section's service fields are the defaults, which LoadDocumentModel has
        // already filled. SaveService works on CurrentService, so they are copied there, and after
        // the reload they are looked up in DefaultService again.
        if (IsGlobalSection(section)) {
            Model.CurrentService = Model.DefaultService;
        } else {
            LoadService(Model, path, section);
        }
        ChangeField(primary, Model.CurrentService);
        const ServiceSettings expected = Model.CurrentService;
        SaveService(Model, path, section);
        ProfileFile(path).UpdateFile();
        ProfileFile::ForgetFile(path);
        LoadDocumentModel(Model, path);
        if (!IsGlobalSection(section)) LoadService(Model, path, section);
        readsBack = SameFieldValue(primary, IsGlobalSection(section) ? Model.DefaultService : Model.CurrentService, expected);
    }
    const std::string what = names.front() + " in [" + where + "]: ";
    if (!readsBack) return what + "the changed field reads back otherwise";
    if (std::string why = CompareOthers(before, ProfileFile(path), where, names); !why.empty()) return what + why;
    return {};
}

} // namespace

std::string CheckModelSave(std::string_view input) {
    try {
        InputReader in(input);
        // Two bytes reach rows beyond 255; the remainder keeps the index inside ParmTable. An
        // empty input reads as zeros and so picks row 0 with an empty file.
        const size_t row = (static_cast<size_t>(in.Byte()) << 8 | in.Byte()) % ParmCount;
        const unsigned char sectionChoice = in.Byte();
        const std::string original(in.Rest());
        const std::string path = ScratchFile("model.conf");
        DocumentSettings Model = NewDocumentSettings();
        WriteWholeFile(path, original);
        std::string why;
        try {
            why = CheckUntouched(Model, path, original);
            if (!why.empty()) return why;
            std::vector<std::string> sections;
            ProfileFile(path).ReadSections(sections);
            // Clearing the top bit keeps NameOf from choosing its fallback text, so "global" is
            // used only when the file has no sections. With two sections, 0x83 becomes 3 and picks
            // index 1.
            why = CheckOneField(Model, path, row, NameOf(sectionChoice & 0x7f, sections, "global"));
        } catch (const Error&) {
            // A file the model cannot take is refused with a message; that is not a fault here.
        }
        // Still empty after a refusal, which therefore counts as the property holding.
        return why;
    } catch (const std::exception& e) {
        return std::string("threw: ") + e.what();
    }
}

} // namespace vellicor::fuzz
