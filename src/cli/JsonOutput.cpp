#include "JsonOutput.h"

#include <nlohmann/json.hpp>

#include "ConfSession.h"
#include "Document.h"
#include "Model.h"
#include "ProfileFile.h"
#include "SectionView.h"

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

void ListSectionsJson(const std::string& File, std::ostream& Out) {
    Json sections = Json::array();
    for (const ListedSection& section : ListedSectionsOf(File))
        sections.push_back({{"name", section.name}, {"path", section.path}, {"comment", section.comment}});
    Write(Json{{"sections", sections}}, Out);
}

void ShowJson(const std::string& File, const std::optional<std::string>& Section, std::ostream& Out) {
    ConfSession session(File);
    const std::string section = Section && !IsGlobalSection(*Section) ? session.Doc().SectionAsSpelt(*Section) : "global";
    if (section != "global") session.Doc().LoadService(section);
    Write(Json{{"section", section},
               {"parameters", ValuesOf(TableValues(session.Doc().WorkFile(), section))},
               {"other", ValuesOf(OtherKeys(session.Doc().WorkFile(), section))}},
          Out);
}

} // namespace vellicor::cli
