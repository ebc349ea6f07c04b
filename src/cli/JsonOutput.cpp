#include "JsonOutput.h"

#include <nlohmann/json.hpp>

#include "ConfSession.h"
#include "Document.h"
#include "Model.h"
#include "ProfileFile.h"
#include "SambaView.h"
#include "SectionView.h"
#include "ParameterCatalogue.h"

namespace vellicor::cli {

namespace {

using Json = nlohmann::ordered_json;

void Write(const Json& document, std::ostream& out) {
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

Json ValuesOf(const std::vector<ShownValue>& values) {
    Json list = Json::array();
    for (const ShownValue& shown : values)
        list.push_back({{"name", shown.Name},
                        {"spelt", shown.Spelt ? Json(*shown.Spelt) : Json(nullptr)},
                        {"value", shown.Value},
                        {"from", shown.From}});
    return list;
}

} // namespace

// Each section is dumped on its own and indented to its place in the document, so that a list of
// many thousand sections is never held as one tree; the text is the one dump would give.
void ListSectionsJson(const std::string& File, std::ostream& Out) {
    const std::vector<ListedSection> sections = ListedSectionsOf(File);
    if (sections.empty()) {
        Write(Json{{"sections", Json::array()}}, Out);
        return;
    }
    std::string text = "{\n  \"sections\": [\n";
    for (size_t i = 0; i < sections.size(); ++i) {
        const Json section = {{"name", sections[i].name},
                              {"path", sections[i].path},
                              {"comment", sections[i].comment},
                              {"source", sections[i].source.empty() ? Json(nullptr) : Json(sections[i].source)}};
        text += "    ";
        // A line break in a dump is always its layout: texts hold theirs escaped.
        for (char c : section.dump(2, ' ', false, nlohmann::json::error_handler_t::replace))
            c == '\n' ? text += "\n    " : text += c;
        text += i + 1 < sections.size() ? ",\n" : "\n";
        if (text.size() > 65536) {
            Out << text;
            text.clear();
        }
    }
    Out << text << "  ]\n}\n";
}

void ShowJson(const std::string& File, const std::optional<std::string>& Section, std::ostream& Out) {
    ConfSession session(File);
    const SambaViewFile view(session.Doc().WorkFile(), InstalledParameters());
    const std::string section = SectionSambaReads(session.Doc(), view, Section.value_or("global"));
    LoadAsSambaReads(session.Doc(), view, section);
    Write(Json{{"section", section},
               {"parameters", ValuesOf(TableValues(view.Path(), section))},
               {"other", ValuesOf(OtherKeys(view.Path(), section))}},
          Out);
}

} // namespace vellicor::cli
