#include "ProfileDocument.h"

#include <algorithm>
#include <unordered_set>

#include "ProfileSyntax.h"

namespace vellicor {

namespace {

void Invalidate(const SectionPart& part) {
    part.indexed = false;
    part.keyIndex.clear();
}

void EnsureIndexed(const SectionPart& part) {
    if (part.indexed) return;
    part.keyIndex.clear();
    for (size_t j = 0; j < part.body.size(); ++j)
        if (part.body[j].kind == LineKind::Key) part.keyIndex[part.body[j].normName] = j;
    part.indexed = true;
}

} // namespace

// A line ending in "\" would make the server read the line after it as part of it. Such a line
// is given an empty line to continue onto, so what follows stays a line of its own (the server
// drops the "\" then, as it does for any continued line).
void ProfileDocument::Seal(LogicalLine& line) const {
    if (line.kind != LineKind::Key && line.kind != LineKind::Other) return;
    if (!EndsWithBackslash(line.lines.back().text)) return;
    if (line.lines.back().eol.empty()) line.lines.back().eol = eol_;
    line.lines.push_back({"", eol_});
    line = BuildLogicalLine(std::move(line.lines), LineKind::Other);
}

ProfileDocument ProfileDocument::Parse(std::string_view bytes) {
    ProfileDocument doc;
    ForEachLogicalLine(bytes, [&doc](LogicalLine&& line) {
        if (line.kind == LineKind::Header) {
            doc.parts_.push_back(SectionPart{std::move(line), {}, {}, false});
        } else if (doc.parts_.empty()) {
            doc.preamble_.push_back(std::move(line));
        } else {
            doc.parts_.back().body.push_back(std::move(line));
        }
    });
    const size_t feed = bytes.find('\n');
    if (feed != std::string_view::npos) {
        size_t begin = feed;
        while (begin > 0 && bytes[begin - 1] == '\r') --begin;
        doc.eol_ = std::string(bytes.substr(begin, feed + 1 - begin));
    }
    doc.RebuildSectionIndex();
    return doc;
}

std::string ProfileDocument::Serialize() const {
    std::string out;
    bool lineOpen = false; // the last line written had no line end of its own
    auto put = [&](const LogicalLine& line) {
        for (const PhysicalLine& physical : line.lines) {
            if (lineOpen) out += eol_;
            out += physical.text;
            out += physical.eol;
            lineOpen = physical.eol.empty();
        }
    };
    for (const auto& line : preamble_) put(line);
    for (const auto& part : parts_) {
        put(part.header);
        for (const auto& line : part.body) put(line);
    }
    return out;
}

void ProfileDocument::RebuildSectionIndex() {
    partsByName_.clear();
    for (size_t i = 0; i < parts_.size(); ++i) partsByName_[parts_[i].header.normName].push_back(i);
}

const std::vector<size_t>* ProfileDocument::PartsOf(const std::string& section) const {
    const auto found = partsByName_.find(NormalSection(section));
    return found == partsByName_.end() ? nullptr : &found->second;
}

bool ProfileDocument::HasSection(const std::string& section) const { return PartsOf(section) != nullptr; }

const std::string* ProfileDocument::FindValue(const std::string& section, const std::string& key) const {
    const auto* parts = PartsOf(section);
    if (!parts) return nullptr;
    const std::string normKey = NormalKey(key);
    for (auto p = parts->rbegin(); p != parts->rend(); ++p) {
        const SectionPart& part = parts_[*p];
        EnsureIndexed(part);
        const auto found = part.keyIndex.find(normKey);
        if (found != part.keyIndex.end()) return &part.body[found->second].value;
    }
    return nullptr;
}

std::vector<std::string> ProfileDocument::SectionNames() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < parts_.size(); ++i)
        if (partsByName_.at(parts_[i].header.normName).front() == i) names.push_back(parts_[i].header.name);
    return names;
}

std::vector<std::string> ProfileDocument::KeyNames(const std::string& section) const {
    std::vector<std::string> names;
    const auto* parts = PartsOf(section);
    if (!parts) return names;
    std::unordered_set<std::string> seen;
    for (size_t p : *parts)
        for (const auto& line : parts_[p].body)
            if (line.kind == LineKind::Key && seen.insert(line.normName).second) names.push_back(line.name);
    return names;
}

std::vector<std::pair<std::string, std::string>> ProfileDocument::KeyValues(const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> values;
    const auto* parts = PartsOf(section);
    if (!parts) return values;
    std::unordered_map<std::string, size_t> position;
    for (size_t p : *parts)
        for (const auto& line : parts_[p].body) {
            if (line.kind != LineKind::Key) continue;
            const auto [at, added] = position.emplace(line.normName, values.size());
            if (added)
                values.emplace_back(line.name, line.value);
            else
                values[at->second].second = line.value;
        }
    return values;
}

std::vector<std::string> ProfileDocument::BodyLines(const std::string& section) const {
    std::vector<std::string> lines;
    const auto* parts = PartsOf(section);
    if (!parts) return lines;
    for (size_t p : *parts)
        for (const auto& line : parts_[p].body)
            for (const auto& physical : line.lines) lines.push_back(physical.text);
    return lines;
}

ProfileDocument::KeyStyle ProfileDocument::StyleOf(const std::string& section) const {
    KeyStyle style;
    const auto* parts = PartsOf(section);
    if (!parts) return style;
    const LogicalLine* model = nullptr;
    for (auto p = parts->rbegin(); p != parts->rend() && !model; ++p)
        for (auto line = parts_[*p].body.rbegin(); line != parts_[*p].body.rend(); ++line)
            if (line->kind == LineKind::Key) {
                model = &*line;
                break;
            }
    if (!model) return style;
    const std::string& text = model->lines.front().text;
    const size_t keyBegin = SkipBlanks(text, 0);
    style.indent = text.substr(0, keyBegin);
    const size_t equals = text.find('=', keyBegin);
    if (equals == std::string::npos) return style;
    size_t keyEnd = equals;
    while (keyEnd > keyBegin && IsBlank(text[keyEnd - 1])) --keyEnd;
    style.beforeEquals = text.substr(keyEnd, equals - keyEnd);
    const size_t valueBegin = SkipBlanks(text, equals + 1);
    if (valueBegin < text.size())
        style.afterEquals = text.substr(equals + 1, valueBegin - equals - 1);
    else
        style.afterEquals.assign(style.beforeEquals.empty() ? 0 : 1, ' ');
    return style;
}

LogicalLine ProfileDocument::MakeKeyLine(const KeyStyle& style, const std::string& key,
                                         const std::string& value) const {
    std::string text = style.indent + std::string(Trim(key)) + style.beforeEquals + "=";
    if (!value.empty()) text += style.afterEquals + value;
    LogicalLine line = BuildLogicalLine({PhysicalLine{std::move(text), eol_}}, LineKind::Other);
    Seal(line);
    return line;
}

LogicalLine* ProfileDocument::LastLogicalLine() {
    if (!parts_.empty()) return parts_.back().body.empty() ? &parts_.back().header : &parts_.back().body.back();
    return preamble_.empty() ? nullptr : &preamble_.back();
}

size_t ProfileDocument::AppendSection(const std::string& section) {
    LogicalLine* last = LastLogicalLine();
    if (last) Seal(*last);
    if (last && last->kind != LineKind::Blank) {
        LogicalLine blank;
        blank.kind = LineKind::Blank;
        blank.lines.push_back({"", eol_});
        (parts_.empty() ? preamble_ : parts_.back().body).push_back(std::move(blank));
    }
    LogicalLine header;
    header.kind = LineKind::Header;
    header.lines.push_back({"[" + section + "]", eol_});
    header.name = section;
    header.normName = NormalSection(section);
    parts_.push_back(SectionPart{std::move(header), {}, {}, false});
    partsByName_[parts_.back().header.normName].push_back(parts_.size() - 1);
    return parts_.size() - 1;
}

void ProfileDocument::SetValue(const std::string& section, const std::string& key, const std::string& value) {
    const auto* found = PartsOf(section);
    if (!found) {
        const size_t part = AppendSection(section);
        parts_[part].body.push_back(MakeKeyLine(KeyStyle{}, key, value));
        return;
    }
    const std::vector<size_t> parts = *found;
    const std::string normKey = NormalKey(key);
    std::vector<std::pair<size_t, size_t>> occurrences;
    for (size_t p : parts)
        for (size_t j = 0; j < parts_[p].body.size(); ++j)
            if (parts_[p].body[j].kind == LineKind::Key && parts_[p].body[j].normName == normKey)
                occurrences.emplace_back(p, j);

    if (occurrences.empty()) {
        const LogicalLine added = MakeKeyLine(StyleOf(section), key, value);
        for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
            auto& body = parts_[*p].body;
            for (size_t j = body.size(); j > 0; --j)
                if (body[j - 1].kind == LineKind::Key) {
                    Seal(body[j - 1]);
                    body.insert(body.begin() + static_cast<long>(j), added);
                    Invalidate(parts_[*p]);
                    return;
                }
        }
        auto& first = parts_[parts.front()];
        first.body.insert(first.body.begin(), added);
        Invalidate(first);
        return;
    }

    // The last occurrence, the one the server reads, takes the value where it stands.
    const auto [keepPart, keepLine] = occurrences.back();
    LogicalLine& line = parts_[keepPart].body[keepLine];
    const std::string& text = line.lines.front().text;
    const size_t equals = text.find('=');
    std::string prefix;
    if (equals == std::string::npos) {
        prefix = text.substr(0, SkipBlanks(text, 0)) + line.name + " = ";
    } else {
        prefix = text.substr(0, SkipBlanks(text, equals + 1));
        if (prefix.back() == '=' && equals > 0 && IsBlank(text[equals - 1])) prefix += ' ';
    }
    if (value.empty())
        while (IsBlank(prefix.back())) prefix.pop_back(); // the "=" is never blank, so this stops there
    line = BuildLogicalLine({PhysicalLine{prefix + value, line.lines.back().eol}}, LineKind::Other);
    Seal(line);
    occurrences.pop_back();
    for (auto at = occurrences.rbegin(); at != occurrences.rend(); ++at) {
        auto& body = parts_[at->first].body;
        body.erase(body.begin() + static_cast<long>(at->second));
    }
    for (size_t p : parts) Invalidate(parts_[p]);
}

void ProfileDocument::RemoveKey(const std::string& section, const std::string& key) {
    const auto* parts = PartsOf(section);
    if (!parts) return;
    const std::string normKey = NormalKey(key);
    for (size_t p : *parts) {
        auto& body = parts_[p].body;
        const auto removed = std::remove_if(body.begin(), body.end(), [&](const LogicalLine& line) {
            return line.kind == LineKind::Key && line.normName == normKey;
        });
        if (removed != body.end()) {
            body.erase(removed, body.end());
            Invalidate(parts_[p]);
        }
    }
}

size_t ProfileDocument::TailStart(const std::vector<LogicalLine>& body) {
    size_t start = body.size();
    while (start > 0 && (body[start - 1].kind == LineKind::Blank || body[start - 1].kind == LineKind::Comment))
        --start;
    return start;
}

// The comments and blank lines that close a part stay in the file: they usually introduce what follows.
void ProfileDocument::RemovePartKeepingTail(size_t part) {
    auto& body = parts_[part].body;
    auto& receiver = part == 0 ? preamble_ : parts_[part - 1].body;
    const size_t tail = TailStart(body);
    receiver.insert(receiver.end(), std::make_move_iterator(body.begin() + static_cast<long>(tail)),
                    std::make_move_iterator(body.end()));
    parts_.erase(parts_.begin() + static_cast<long>(part));
}

void ProfileDocument::RemoveSection(const std::string& section) {
    const auto* found = PartsOf(section);
    if (!found) return;
    const std::vector<size_t> parts = *found;
    for (auto p = parts.rbegin(); p != parts.rend(); ++p) RemovePartKeepingTail(*p);
    RebuildSectionIndex();
}

void ProfileDocument::ReplaceKeys(const std::string& section, const std::vector<std::string>& lines) {
    const KeyStyle style = StyleOf(section);
    std::vector<LogicalLine> content;
    bool rawLines = false;
    for (const std::string& text : lines) {
        // A comment or header holding "=" is no key: it goes in as given, as do lines without "=".
        std::vector<LogicalLine> parsed = LogicalLines(text + eol_);
        const bool keyLine = parsed.size() == 1 && parsed.front().lines.size() == 1 && parsed.front().kind == LineKind::Key;
        const size_t equals = text.find('=');
        if (!keyLine) {
            rawLines = true;
            for (auto& line : parsed) {
                Seal(line); // each given line stands alone
                content.push_back(std::move(line));
            }
        } else {
            content.push_back(MakeKeyLine(style, std::string(Trim(std::string_view(text).substr(0, equals))),
                                          std::string(Trim(std::string_view(text).substr(equals + 1)))));
        }
    }
    const auto* found = PartsOf(section);
    if (!found) {
        parts_[AppendSection(section)].body = std::move(content);
    } else {
        const std::vector<size_t> parts = *found;
        for (size_t i = parts.size(); i > 1; --i) RemovePartKeepingTail(parts[i - 1]);
        SectionPart& first = parts_[parts.front()];
        const size_t tail = TailStart(first.body);
        content.insert(content.end(), std::make_move_iterator(first.body.begin() + static_cast<long>(tail)),
                       std::make_move_iterator(first.body.end()));
        first.body = std::move(content);
        Invalidate(first);
        RebuildSectionIndex();
    }
    if (rawLines) Reparse();
}

// Lines given raw may hold anything, a header included: read the result as the server would.
void ProfileDocument::Reparse() {
    const std::string eol = eol_;
    *this = Parse(Serialize());
    eol_ = eol;
}

void ProfileDocument::ReplaceBody(const std::string& section, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + eol_;
    std::vector<LogicalLine> body = LogicalLines(text);
    if (!body.empty()) Seal(body.back()); // else it would continue onto the next section's header
    const auto* found = PartsOf(section);
    if (!found) {
        parts_[AppendSection(section)].body = std::move(body);
    } else {
        const std::vector<size_t> parts = *found;
        for (size_t i = parts.size(); i > 1; --i) parts_.erase(parts_.begin() + static_cast<long>(parts[i - 1]));
        parts_[parts.front()].body = std::move(body);
    }
    Reparse();
}

bool ProfileDocument::Rename(const std::string& oldName, const std::string& newName) {
    const auto* found = PartsOf(oldName);
    if (!found) return false;
    for (size_t p : *found) {
        LogicalLine& header = parts_[p].header;
        std::string& text = header.lines.front().text;
        size_t begin = 0, end = 0;
        HeaderNameSpan(text, begin, end);
        text.replace(begin, end - begin, newName);
        header.name = newName;
        header.normName = NormalSection(newName);
    }
    RebuildSectionIndex();
    return true;
}

} // namespace vellicor
