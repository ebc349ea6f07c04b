/*
 * Brings one section to a requested state and reports the result as JSON. The request is read and
 * checked before the file is opened for writing, then turned into edits of the session's document.
 * The bytes on disk and the bytes the edited document would give are compared, and only a
 * difference leads to a check, a save and a reload. Last, the section's values are read back from
 * the same document and the answer is printed; a failed reload is thrown only after that, so that
 * the answer is not lost.
 */
#include "ApplyCommand.h"

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "ConfSession.h"
#include "Document.h"
#include "Error.h"
#include "JsonOutput.h"
#include "Model.h"
#include "ParameterValues.h"
#include "SambaConfigFile.h"
#include "SambaReload.h"
#include "SambaView.h"
#include "SectionCommands.h"
#include "ShownValues.h"
#include "Usage.h"
#include "ValueInEffect.h"

namespace vellicor::cli {

namespace {

using Json = nlohmann::ordered_json;

// ReadRequest refuses RenameTo together with CopyFrom, and refuses either of them or any
// Parameters when Present is false. Edit relies on both rules.
struct ApplyRequest {
    std::string Section;
    bool Present = true;
    std::vector<std::pair<std::string, std::optional<std::string>>> Parameters;  // none: unset
    std::optional<std::string> RenameTo, CopyFrom;
};

// A field that is missing and one that is null both give none; an empty text is a value. contains
// has to come first, as [] on a const object needs the key to exist.
std::optional<std::string> OptionalText(const Json& request, const char* field) {
    if (!request.contains(field) || request[field].is_null()) return std::nullopt;
    if (!request[field].is_string()) throw UsageError(std::string("\"") + field + "\" of the request must be a text");
    return request[field].get<std::string>();
}

ApplyRequest ReadRequest(std::istream& in) {
    Json request;
    try {
        request = Json::parse(in);
    } catch (const Json::parse_error& error) {
        throw UsageError(std::string("the request on standard input is not JSON: ") + error.what());
    }
    if (!request.is_object()) throw UsageError("the request on standard input must be a JSON object");
    // A misspelt field is refused instead of passed over: with "paramters" the run would otherwise
    // report success and set nothing.
    for (const auto& [field, value] : request.items())
        if (field != "section" && field != "state" && field != "parameters" && field != "rename_to" && field != "copy_from")
            throw UsageError("the request has no field " + Quoted(field));
    ApplyRequest wanted;
    const std::optional<std::string> section = OptionalText(request, "section");
    if (!section || section->empty()) throw UsageError("the request names no \"section\"");
    wanted.Section = *section;
    const std::string state = OptionalText(request, "state").value_or("present");
    if (state != "present" && state != "absent")
        throw UsageError("\"state\" of the request is \"present\" or \"absent\", not " + Quoted(state));
    wanted.Present = state == "present";
    if (request.contains("parameters") && !request["parameters"].is_null()) {
        if (!request["parameters"].is_object()) throw UsageError("\"parameters\" of the request must be an object");
        for (const auto& [key, value] : request["parameters"].items()) {
            // Each becomes KEY=VALUE, split at its first "=".
            if (key.find('=') != std::string::npos) throw Error("parameter name " + Quoted(key) + " cannot hold \"=\"");
            // Numbers and booleans are refused, not converted: a JSON true has to be sent as the
            // text "yes" or "true". null unsets the key, while "" asks for an empty value.
            if (!value.is_null() && !value.is_string())
                throw UsageError("the value of " + Quoted(key) + " must be a text, or null to unset it");
            wanted.Parameters.emplace_back(key, value.is_null() ? std::nullopt : std::optional(value.get<std::string>()));
        }
    }
    wanted.RenameTo = OptionalText(request, "rename_to");
    wanted.CopyFrom = OptionalText(request, "copy_from");
    if (wanted.RenameTo && wanted.CopyFrom) throw UsageError("a request takes \"rename_to\" or \"copy_from\", not both");
    if (!wanted.Present && (wanted.RenameTo || wanted.CopyFrom || !wanted.Parameters.empty()))
        throw UsageError("\"state\": \"absent\" removes the section and takes no parameters, rename_to or copy_from");
    return wanted;
}

bool HasSectionNamed(const Document& doc, const std::string& name) {
    return doc.HasSection(IsGlobalSection(name) ? "global" : name);
}

// Whether Samba reads the section's value of the parameter as the assignment's already: then it is
// left alone, so that "yes" asked where the file says "True" changes nothing.
bool InForce(const Document& doc, const std::string& section, const Assignment& assignment) {
    if (!assignment.Parameter || IsDirective(assignment)) return false;
    const ParameterCatalogue& catalogue = InstalledParameters();
    const ValueInEffect now = ValueSambaReads(doc.WorkFile(), section, catalogue, *assignment.Parameter);
    // In doubt the answer is no, and the line is written: a value without a meaning, or with
    // something unsure about it, never counts as in force.
    return now.Meaning && now.Unsure.empty() && now.Meaning == MeaningOf(catalogue, *assignment.Parameter, assignment.Value);
}

// The edits the request needs, made in the working copy; returns the section as it is named after
// them (none when it is gone) and adds to notes what the file alone cannot settle.
std::optional<std::string> Edit(Document& doc, const ApplyRequest& wanted, bool force, std::vector<std::string>& notes) {
    if (!wanted.Present) {
        if (HasSectionNamed(doc, wanted.Section)) DeleteSectionFrom(doc, wanted.Section, force);
        return std::nullopt;
    }
    std::string name = wanted.Section;
    if (wanted.RenameTo) {
        // Renaming "a" to "b" must work twice: the first run finds "a" and renames it, the second
        // finds only "b" and goes on with it. With neither there, the request cannot be met and
        // throws.
        if (HasSectionNamed(doc, wanted.Section))
            RenameSectionWithin(doc, wanted.Section, *wanted.RenameTo, force);
        else if (!HasSectionNamed(doc, *wanted.RenameTo))
            throw Error("there is no section " + Quoted(wanted.Section) + " to rename, nor " + Quoted(*wanted.RenameTo));
        name = *wanted.RenameTo;
    } else if (!HasSectionNamed(doc, name) && wanted.CopyFrom) {
        // A copy is made only for a section that does not exist yet; one that does keeps its
        // content, and just the parameters below are applied to it.
        CopySectionWithin(doc, *wanted.CopyFrom, name);
    } else if (!HasSectionNamed(doc, name) && !IsGlobalSection(name)) {
        AddSectionTo(doc, name, {});
    }
    // The global section is written even where the file has none yet: the engine adds it.
    const std::string section = IsGlobalSection(name) ? "global" : doc.SectionAsSpelt(name);

    std::vector<std::string> unset, settings;
    // A null value goes to the names to unset, a text to KEY=VALUE: {"path": "/srv", "comment":
    // null} gives the setting "path=/srv" and the unset name "comment".
    for (const auto& [key, value] : wanted.Parameters)
        value ? settings.push_back(key + "=" + *value) : unset.push_back(key);
    if (!unset.empty())
        for (std::string& note : UnsetKeysOf(doc, section, unset)) notes.push_back(std::move(note));
    // The settings are all parsed before the first is applied. Those already in force drop out,
    // and when none is left nothing is assigned.
    std::vector<Assignment> changes;
    for (Assignment& assignment : ParseAssignments(section, settings))
        if (!InForce(doc, section, assignment)) changes.push_back(std::move(assignment));
    if (!changes.empty()) {
        ApplyAssignments(doc, section, changes);
        for (std::string& note : CheckAssignmentsTakeEffect(doc, section, changes)) notes.push_back(std::move(note));
    }
    return section;
}

// The section's values after the run, as show --json gives them.
void AddValues(Document& doc, const std::string& name, Json& answer) {
    // The view below reads the working copy by its path, so edits still held in the document have
    // to be written to it first.
    doc.Flush();
    const SambaViewFile view(doc.WorkFile(), InstalledParameters());
    const std::string section = SectionSambaReads(doc, view, name);
    // Loads the section into the document's settings, from which TableValues takes its values;
    // without this step they would not be those of this section as Samba reads it.
    LoadAsSambaReads(doc, view, section);
    answer["section"] = section;
    answer["parameters"] = ValuesJson(TableValues(doc.Settings(), view.Path(), section));
    answer["other"] = ValuesJson(OtherKeys(view.Path(), section));
}

} // namespace

int Apply(const std::vector<std::string>& Arguments, std::istream& Request, bool DryRun, const WriteOptions& Write,
          std::ostream& Out) {
    if (Arguments.size() > 1) throw UsageError("wrong number of arguments for \"apply\"");
    const std::string file = Arguments.empty() ? SambaConfigurationFile() : Arguments[0];
    if (file == "-") throw UsageError("\"apply\" writes its FILE, which cannot be standard input");
    const ApplyRequest wanted = ReadRequest(Request);

    ConfSession session(file, Access::Write, Write, AsOpened::Bytes);
    Document& doc = session.Doc();
    std::vector<std::string> warnings;
    const std::optional<std::string> section = Edit(doc, wanted, Write.Force, warnings);
    const std::string before = doc.DiskAsOpened().value_or("");
    const std::string after = doc.OutputBytes();
    const bool changed = before != after;

    // ordered_json keeps the order of first insertion, so the order of these keys is fixed here
    // and later assignments to them only replace the values.
    Json answer = {{"path", file}, {"changed", changed}, {"written", false}, {"section", nullptr},
                   {"before", before}, {"after", after}, {"backup_file", nullptr}};
    std::optional<ReloadResult> reload;
    if (changed) {
        // The reload follows the answer's values, so that a failed one still reports the save.
        WriteOptions save = Write;
        save.Reload = false;
        ConfigurationCheck check;
        // A dry run stops at the check: the answer then has "changed" true and "written" false,
        // with "after" as the text the edits would give.
        if (DryRun) {
            check = session.Check(file, save);
        } else {
            SaveResult saved = session.Save(file, save);
            answer["written"] = true;
            if (!saved.Backup.Path.empty()) answer["backup_file"] = saved.Backup.Path;
            check = std::move(saved.Check);
            if (Write.Reload) reload = ReloadSamba(file);
        }
        std::vector<std::string> messages;
        for (const CheckMessage& message : check.Warnings)
            if (message.New) messages.push_back(Located(file, message));
        warnings.insert(warnings.begin(), messages.begin(), messages.end());
    }
    answer["warnings"] = warnings;
    // null says that no reload was tried, false that one was tried and failed.
    answer["reloaded"] = reload ? Json(reload->Reloaded) : Json(nullptr);
    answer["parameters"] = nullptr;
    answer["other"] = nullptr;
    if (section) AddValues(doc, *section, answer);
    Out << answer.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (reload && !reload->Reloaded) throw ReloadFailed(file + " was saved. " + reload->Message);
    return 0;
}

} // namespace vellicor::cli
