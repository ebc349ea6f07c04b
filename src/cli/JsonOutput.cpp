#include "JsonOutput.h"

#include <nlohmann/json.hpp>

#include "ConfSession.h"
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
    const ConfSession session(File);
    const ProfileFile profile(session.WorkFile());
    Json sections = Json::array();
    for (const std::string& name : session.Sections())
        sections.push_back({{"name", name}, {"path", SharePath(profile, name)},
                            {"comment", profile.ReadString(name, "comment", "")}});
    Write(Json{{"sections", sections}}, Out);
}

void ShowJson(const std::string& File, const std::optional<std::string>& Section, std::ostream& Out) {
    const ConfSession session(File);
    const std::string section = Section && !IsGlobalSection(*Section) ? session.SectionAsSpelt(*Section) : "global";
    if (section != "global") LoadService(session.WorkFile(), section);
    Write(Json{{"section", section},
               {"parameters", ValuesOf(TableValues(session.WorkFile(), section))},
               {"other", ValuesOf(OtherKeys(session.WorkFile(), section))}},
          Out);
}

} // namespace vellicor::cli
