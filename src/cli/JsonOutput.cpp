#include "JsonOutput.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "ConfSession.h"
#include "OneSectionFile.h"
#include "Document.h"
#include "Model.h"
#include "SambaView.h"
#include "ShownValues.h"
#include "ParameterCatalogue.h"

namespace vellicor::cli {

namespace {

using Json = nlohmann::ordered_json;

void Write(const Json& document, std::ostream& out) {
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Whether the bytes are UTF-8 as JSON may carry it: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || at + length > text.size()) return false;
        uint32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3Fu);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return false;
        at += length;
    }
    return true;
}

std::string Base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i)
            group = (group << 8) | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0u);
        for (std::size_t i = 0; i < 4; ++i) text += i <= count ? digits[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
    return text;
}

// A value's fields; a value that is not UTF-8 is shown with U+FFFD and kept whole in "value_bytes".
Json FieldsOf(const ShownValue& shown) {
    Json fields = {{"name", shown.Name},
                   {"spelt", shown.Spelt ? Json(*shown.Spelt) : Json(nullptr)},
                   {"value", shown.Value}};
    if (!IsUtf8(shown.Value)) fields["value_bytes"] = Base64(shown.Value);
    fields["from"] = shown.From;
    return fields;
}

} // namespace

Json ValuesJson(const std::vector<ShownValue>& Values) {
    Json list = Json::array();
    for (const ShownValue& shown : Values) list.push_back(FieldsOf(shown));
    return list;
}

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
    const OneSectionFile read(File, Section.value_or("global"));
    ConfSession session(read.Path());
    const SambaViewFile view(session.Doc().WorkFile(), InstalledParameters());
    const std::string section = SectionSambaReads(session.Doc(), view, Section.value_or("global"));
    LoadAsSambaReads(session.Doc(), view, section);
    Write(Json{{"section", section},
               {"parameters", ValuesJson(TableValues(session.Doc().Settings(), view.Path(), section))},
               {"other", ValuesJson(OtherKeys(view.Path(), section))}},
          Out);
}

void ValueJson(const std::string& Section, const ShownValue& Value, std::ostream& Out) {
    Json object = {{"section", Section}};
    object.update(FieldsOf(Value));
    Write(object, Out);
}

} // namespace vellicor::cli
