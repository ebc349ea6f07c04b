#include "ProfileDocument.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "Error.h"
#include "ProfileSyntax.h"

namespace vellicor {

static_assert(sizeof(StoredLine) == 16, "an entry per line of the file: keep it small");

StoredLine::StoredLine(std::string_view bytes, uint32_t keyHash, LineKind kind, bool open, bool joined)
    : data_(bytes.data()), size_(static_cast<uint32_t>(bytes.size())), keyHash_(Folded(keyHash)), kind(kind),
      open(open), joined(joined) {
    if (bytes.size() > UINT32_MAX) throw Error("a line of the file is too long (4 GiB or more)");
}

namespace {

// Bodies up to this many lines are looked through rather than indexed: a share's handful of keys
// costs no map of its own.
constexpr size_t LongBody = 24;

// The name of a header or key line, as Samba reads it.
std::string NameOf(const StoredLine& line) {
    std::string name;
    ReadAsOneLogicalLine(line.Bytes(), [&](const LineReading& reading) { name = reading.name; });
    return name;
}

std::string NormNameOf(const StoredLine& line) {
    return line.kind == LineKind::Header ? NormalSection(NameOf(line)) : NormalKey(NameOf(line));
}

// A key line's value as Samba reads it.
std::string ValueOf(const StoredLine& line) {
    std::string value;
    ReadAsOneLogicalLine(line.Bytes(), [&](const LineReading& reading) { value = FoldedBlanks(reading.rawValue); });
    return value;
}

// Whether text, read as NormalKey reads it, is normKey: without making its normal form.
bool IsNormalKey(std::string_view text, std::string_view normKey) {
    size_t at = 0;
    for (char c : text) {
        if (IsBlank(c)) continue;
        if (at == normKey.size() || ((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c) != normKey[at])
            return false;
        ++at;
    }
    return at == normKey.size();
}

// Whether a key line sets normKey, whose KeyHash is hash. A key on one physical line is what stands
// before its first "=".
bool IsKeyLineOf(const StoredLine& line, std::string_view normKey, uint32_t hash) {
    if (line.kind != LineKind::Key || !line.MayBeKeyOf(hash)) return false;
    if (!line.joined) return IsNormalKey(line.Bytes().substr(0, line.Bytes().find('=')), normKey);
    return IsNormalKey(NameOf(line), normKey);
}

void EnsureIndexed(const SectionPart& part) {
    if (part.keyIndex) return;
    auto index = std::make_unique<std::unordered_map<std::string, size_t>>();
    for (size_t j = 0; j < part.body.size(); ++j)
        if (part.body[j].kind == LineKind::Key) (*index)[NormNameOf(part.body[j])] = j;
    part.keyIndex = std::move(index);
}

bool HasKeys(const SectionPart& part) {
    return std::any_of(part.body.begin(), part.body.end(), [](const StoredLine& l) { return l.kind == LineKind::Key; });
}

StoredLine StoredLineOf(const LineReading& reading) {
    const size_t feed = reading.bytes.find('\n');
    return {reading.bytes, reading.kind == LineKind::Key ? KeyHash(reading.name) : 0, reading.kind, reading.open,
            feed != std::string_view::npos && feed + 1 < reading.bytes.size()};
}

// The parts of a section after the one that keeps its content.
std::vector<size_t> LaterParts(const std::vector<size_t>& parts, std::optional<size_t> kept) {
    std::vector<size_t> later;
    for (size_t p : parts)
        if (p != 0 && p != kept) later.push_back(p);
    return later;
}

bool IsContent(const StoredLine& line) { return line.kind != LineKind::Blank && line.kind != LineKind::Comment; }

const std::string IncludeKey = NormalKey("include");
const uint32_t IncludeHash = KeyHash(IncludeKey);

} // namespace

// A line Samba would continue would take the line after it as part of it. Such a line is given empty
// lines to continue onto, so what follows stays a line of its own (Samba drops the "\" then, as it
// does for any continued line).
void ProfileDocument::Seal(StoredLine& line) {
    if (!line.open) return;
    std::string bytes(line.Bytes());
    bool open = true;
    while (open) {
        if (bytes.back() != '\n') bytes += eol_;
        bytes += eol_;
        ReadAsOneLogicalLine(bytes, [&](const LineReading& reading) { open = reading.open; });
    }
    line = Store(std::move(bytes));
}

StoredLine ProfileDocument::Store(std::string bytes) {
    const std::string& kept = written_.emplace_back(std::move(bytes));
    StoredLine line;
    ReadAsOneLogicalLine(kept, [&](const LineReading& reading) { line = StoredLineOf(reading); });
    return line;
}

std::vector<StoredLine> ProfileDocument::StoreLines(std::string bytes) {
    const std::string& kept = written_.emplace_back(std::move(bytes));
    std::vector<StoredLine> lines;
    ScanLogicalLines(kept, [&](const LineReading& reading) { lines.push_back(StoredLineOf(reading)); });
    return lines;
}

StoredLine ProfileDocument::BlankLine() { return Store(eol_); }

ProfileDocument::ProfileDocument() {
    parts_.emplace_back();
    RebuildSectionIndex();
}

// A copy reads the same bytes again: its lines look into texts of its own.
ProfileDocument::ProfileDocument(const ProfileDocument& other) : ProfileDocument(Parse(other.Serialize())) {
    eol_ = other.eol_;
}

ProfileDocument& ProfileDocument::operator=(const ProfileDocument& other) {
    if (this != &other) *this = ProfileDocument(other);
    return *this;
}

ProfileDocument ProfileDocument::Parse(std::string_view bytes) { return Parse(std::string(bytes)); }

ProfileDocument ProfileDocument::Parse(std::string&& text) {
    return Parse(std::make_unique<const std::string>(std::move(text)));
}

ProfileDocument ProfileDocument::Parse(std::unique_ptr<const std::string> text) {
    ProfileDocument doc;
    doc.read_ = std::move(text);
    const std::string_view bytes = *doc.read_;
    // Each body is gathered in one scratch vector and then takes exactly its size: one allocation
    // per section instead of one for each doubling.
    std::vector<StoredLine> scratch;
    auto closeBody = [&] {
        doc.parts_.back().body.assign(scratch.begin(), scratch.end());
        scratch.clear();
    };
    ScanLogicalLines(bytes, [&](const LineReading& reading) {
        if (reading.kind == LineKind::Header) {
            closeBody();
            doc.parts_.push_back(SectionPart{StoredLineOf(reading), {}, {}});
        } else {
            scratch.push_back(StoredLineOf(reading));
        }
    });
    closeBody();
    const size_t feed = bytes.find('\n');
    if (feed != std::string_view::npos) {
        size_t begin = feed;
        while (begin > 0 && bytes[begin - 1] == '\r') --begin;
        doc.eol_ = std::string(bytes.substr(begin, feed + 1 - begin));
    }
    doc.RebuildSectionIndex();
    return doc;
}

// Lines that stand next to each other in the text read go out as one piece.
void ProfileDocument::WriteTo(const std::function<void(std::string_view)>& put) const {
    const char* pieceBegin = nullptr;
    size_t pieceSize = 0;
    auto flush = [&] {
        if (pieceSize > 0) put(std::string_view(pieceBegin, pieceSize));
        pieceSize = 0;
    };
    auto append = [&](std::string_view bytes) {
        if (pieceSize > 0 && pieceBegin + pieceSize == bytes.data()) {
            pieceSize += bytes.size();
            return;
        }
        flush();
        pieceBegin = bytes.data();
        pieceSize = bytes.size();
    };
    bool lineOpen = false; // the last line written had no line end of its own
    auto take = [&](const StoredLine& line) {
        if (line.Absent()) return;
        if (lineOpen) append(eol_);
        append(line.Bytes());
        lineOpen = line.Bytes().back() != '\n';
    };
    for (const auto& part : parts_) {
        take(part.header);
        for (const auto& line : part.body) take(line);
    }
    flush();
}

std::string ProfileDocument::Serialize() const {
    size_t size = 0;
    WriteTo([&](std::string_view piece) { size += piece.size(); });
    std::string out;
    out.reserve(size);
    WriteTo([&](std::string_view piece) { out += piece; });
    return out;
}

void ProfileDocument::InvalidateKeys(const SectionPart& part) const {
    part.keyIndex.reset();
    keysOfRepeatedSections_.clear();
}

// The global section's parts always start with the lines before the first header.
void ProfileDocument::RebuildSectionIndex() {
    keysOfRepeatedSections_.clear();
    partsByName_.clear();
    partsByName_.reserve(parts_.size());  // one table for a file of many sections, not one for each doubling
    partsByName_[NormalSection("global")].push_back(0);
    for (size_t i = 1; i < parts_.size(); ++i) partsByName_[NormNameOf(parts_[i].header)].push_back(i);
}

const std::vector<size_t>* ProfileDocument::PartsOf(const std::string& section) const {
    const auto found = partsByName_.find(NormalSection(section));
    return found == partsByName_.end() ? nullptr : &found->second;
}

// A global section exists when it has a header or the lines before the first header hold a key.
const std::vector<size_t>* ProfileDocument::ExistingParts(const std::string& section) const {
    const auto* parts = PartsOf(section);
    if (!parts) return nullptr;
    if (parts->front() == 0 && parts->size() == 1 && !HasKeys(parts_[0])) return nullptr;
    return parts;
}

bool ProfileDocument::HasSection(const std::string& section) const { return ExistingParts(section) != nullptr; }

std::optional<std::string> ProfileDocument::SpeltName(const std::string& section) const {
    const auto* parts = ExistingParts(section);
    if (!parts) return std::nullopt;
    // The lines before the first header stand for a global section only while it has no header.
    const size_t first = parts->front() == 0 && parts->size() > 1 ? (*parts)[1] : parts->front();
    if (first == 0) return std::string("global");
    return NameOf(parts_[first].header);
}

bool ProfileDocument::HasKeyLine(const std::string& key) const {
    const std::string normKey = NormalKey(key);
    const uint32_t hash = KeyHash(normKey);
    return std::any_of(parts_.begin(), parts_.end(), [&](const SectionPart& part) {
        return std::any_of(part.body.begin(), part.body.end(),
                           [&](const StoredLine& line) { return IsKeyLineOf(line, normKey, hash); });
    });
}

std::optional<size_t> ProfileDocument::LastLineInPart(const SectionPart& part, const std::string& normKey) const {
    if (part.body.size() <= LongBody) {
        const uint32_t hash = KeyHash(normKey);
        for (size_t j = part.body.size(); j > 0; --j)
            if (IsKeyLineOf(part.body[j - 1], normKey, hash)) return j - 1;
        return std::nullopt;
    }
    EnsureIndexed(part);
    const auto found = part.keyIndex->find(normKey);
    if (found == part.keyIndex->end()) return std::nullopt;
    return found->second;
}

std::optional<ProfileDocument::Place> ProfileDocument::LastLineOf(const std::vector<size_t>& parts,
                                                                  const std::string& normKey) const {
    for (auto p = parts.rbegin(); p != parts.rend(); ++p)
        if (const auto line = LastLineInPart(parts_[*p], normKey)) return Place{*p, *line};
    return std::nullopt;
}

// A section given under several headers gets one index over all of its parts, so that a lookup costs
// the same however often its header is repeated.
const std::unordered_map<std::string, ProfileDocument::Place>&
ProfileDocument::KeysOfRepeated(const std::string& normSection, const std::vector<size_t>& parts) const {
    auto [entry, added] = keysOfRepeatedSections_.try_emplace(normSection);
    if (added)
        for (size_t p : parts) {
            const auto& body = parts_[p].body;
            for (size_t j = 0; j < body.size(); ++j)
                if (body[j].kind == LineKind::Key) entry->second[NormNameOf(body[j])] = Place{p, j};
        }
    return entry->second;
}

std::optional<ProfileDocument::Place> ProfileDocument::LastLineInSection(const std::string& section,
                                                                         const std::string& normKey) const {
    const std::string normSection = NormalSection(section);
    const auto parts = partsByName_.find(normSection);
    if (parts == partsByName_.end()) return std::nullopt;
    if (parts->second.size() == 1) return LastLineOf(parts->second, normKey);
    const auto& keys = KeysOfRepeated(normSection, parts->second);
    const auto found = keys.find(normKey);
    if (found == keys.end()) return std::nullopt;
    return found->second;
}

std::optional<size_t> ProfileDocument::FirstHeaderPart(const std::vector<size_t>& parts) const {
    for (size_t p : parts)
        if (parts_[p].HasHeader()) return p;
    return std::nullopt;
}

std::optional<std::string> ProfileDocument::FindValue(const std::string& section, const std::string& key) const {
    const auto place = LastLineInSection(section, NormalKey(key));
    if (!place) return std::nullopt;
    return ValueOf(parts_[place->part].body[place->line]);
}

// Samba gives a share the global per-share values when it reads the share's first header.
std::optional<std::string> ProfileDocument::FindGlobalValueSeenBy(const std::string& section, const std::string& key) const {
    const auto* global = PartsOf("global");
    const auto* parts = ExistingParts(section);
    if (!parts || parts == global) return FindValue("global", key);
    std::vector<size_t> before;
    for (size_t p : *global)
        if (p < parts->front()) before.push_back(p);
    const auto place = LastLineOf(before, NormalKey(key));
    if (!place) return std::nullopt;
    return ValueOf(parts_[place->part].body[place->line]);
}

int ProfileDocument::LastKeyOf(const std::string& section, const std::vector<std::string>& keys) const {
    const auto* parts = PartsOf(section);
    if (!parts) return -1;
    if (parts->size() == 1) return LastKeyIn(*parts, keys);
    int best = -1;
    Place bestPlace{0, 0};
    for (size_t k = 0; k < keys.size(); ++k) {
        const auto place = LastLineInSection(section, NormalKey(keys[k]));
        if (place && (best < 0 || std::tie(place->part, place->line) > std::tie(bestPlace.part, bestPlace.line))) {
            best = static_cast<int>(k);
            bestPlace = *place;
        }
    }
    return best;
}

int ProfileDocument::LastGlobalKeySeenBy(const std::string& section, const std::vector<std::string>& keys) const {
    const auto* global = PartsOf("global");
    if (!global) return -1;
    const auto* parts = ExistingParts(section);
    if (!parts || parts == global) return LastKeyIn(*global, keys);
    std::vector<size_t> before;
    for (size_t p : *global)
        if (p < parts->front()) before.push_back(p);
    return LastKeyIn(before, keys);
}

int ProfileDocument::LastKeyIn(const std::vector<size_t>& parts, const std::vector<std::string>& keys) const {
    std::vector<std::string> normKeys;
    for (const std::string& key : keys) normKeys.push_back(NormalKey(key));
    for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
        int best = -1;
        size_t bestLine = 0;
        for (size_t k = 0; k < normKeys.size(); ++k) {
            const auto found = LastLineInPart(parts_[*p], normKeys[k]);
            if (found && (best < 0 || *found > bestLine)) {
                best = static_cast<int>(k);
                bestLine = *found;
            }
        }
        if (best >= 0) return best;
    }
    return -1;
}

// The global section is listed where its first header stands, as spelt there; when only lines before
// the first header hold its keys, as "global" before every other section.
std::vector<std::string> ProfileDocument::SectionNames() const {
    std::vector<std::string> names;
    const auto& global = partsByName_.at(NormalSection("global"));
    if (global.size() == 1 && HasKeys(parts_[0])) names.push_back("global");
    for (size_t i = 1; i < parts_.size(); ++i) {
        std::string name = NameOf(parts_[i].header);
        const auto& list = partsByName_.at(NormalSection(name));
        if ((list.front() == 0 ? list[1] : list.front()) == i) names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> ProfileDocument::KeyNames(const std::string& section) const {
    std::vector<std::string> names;
    const auto* parts = PartsOf(section);
    if (!parts) return names;
    std::unordered_set<std::string> seen;
    for (size_t p : *parts)
        for (const auto& line : parts_[p].body)
            if (line.kind == LineKind::Key && seen.insert(NormNameOf(line)).second) names.push_back(NameOf(line));
    return names;
}

std::vector<std::string> ProfileDocument::KeyNamesOfLastPart(const std::string& section) const {
    std::vector<std::string> names;
    const auto* parts = PartsOf(section);
    if (!parts) return names;
    for (const auto& line : parts_[parts->back()].body)
        if (line.kind == LineKind::Key) names.push_back(NameOf(line));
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
            const auto [at, added] = position.emplace(NormNameOf(line), values.size());
            if (added)
                values.emplace_back(NameOf(line), ValueOf(line));
            else
                values[at->second].second = ValueOf(line);
        }
    return values;
}

// The first part whole; of the lines before the first header, only those from the first to the last
// line of content; of later parts, their content without the comments that close them (they introduce
// what follows, and ReplaceBody keeps them where they stand).
std::vector<std::string> ProfileDocument::BodyLines(const std::string& section) const {
    std::vector<std::string> lines;
    const auto* parts = ExistingParts(section);
    if (!parts) return lines;
    const auto firstHeader = FirstHeaderPart(*parts);
    for (size_t p : *parts) {
        const auto& body = parts_[p].body;
        size_t begin = 0, end = body.size();
        if (p == 0) {
            while (begin < end && !IsContent(body[begin])) ++begin;
            while (end > begin && !IsContent(body[end - 1])) --end;
        } else if (p != firstHeader) {
            end = TailStart(body);
        }
        for (size_t j = begin; j < end; ++j)
            ForEachPhysicalText(body[j].Bytes(), [&](std::string_view text) { lines.emplace_back(text); });
    }
    return lines;
}

ProfileDocument::KeyStyle ProfileDocument::StyleOf(const std::string& section) const {
    KeyStyle style;
    const auto* parts = PartsOf(section);
    if (!parts) return style;
    const StoredLine* model = nullptr;
    for (auto p = parts->rbegin(); p != parts->rend() && !model; ++p)
        for (auto line = parts_[*p].body.rbegin(); line != parts_[*p].body.rend(); ++line)
            if (line->kind == LineKind::Key) {
                model = &*line;
                break;
            }
    if (!model) return style;
    const std::string text(PhysicalSpansOf(model->Bytes()).front().text);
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

StoredLine ProfileDocument::MakeKeyLine(const KeyStyle& style, const std::string& key, const std::string& value) {
    std::string text = style.indent + std::string(Trim(key)) + style.beforeEquals + "=";
    if (!value.empty()) text += style.afterEquals + value;
    StoredLine line = Store(text + eol_);
    Seal(line);
    return line;
}

StoredLine ProfileDocument::MakeHeaderLine(const std::string& indent, const std::string& section) {
    return Store(indent + "[" + section + "]" + eol_);
}

StoredLine* ProfileDocument::LastLogicalLine() {
    for (size_t p = parts_.size(); p > 0; --p) {
        SectionPart& part = parts_[p - 1];
        if (!part.body.empty()) return &part.body.back();
        if (part.HasHeader()) return &part.header;
    }
    return nullptr;
}

// A new section goes at the end after one blank line; a new global section before the first header
// (Samba gives a share only the global values read before its header), after the comments that open
// the file but ahead of a comment that stands right above that header, followed by one blank line.
size_t ProfileDocument::AddSection(const std::string& section, std::vector<StoredLine> content) {
    const StoredLine blank = BlankLine();
    if (IsGlobalName(section) && parts_.size() > 1) {
        auto& preamble = parts_[0].body;
        size_t at = preamble.size();
        while (at > 0 && preamble[at - 1].kind == LineKind::Comment) --at;
        SectionPart part{MakeHeaderLine("", section), std::move(content), {}};
        part.body.push_back(blank);
        part.body.insert(part.body.end(), preamble.begin() + static_cast<long>(at), preamble.end());
        preamble.erase(preamble.begin() + static_cast<long>(at), preamble.end());
        InvalidateKeys(parts_[0]);
        parts_.insert(parts_.begin() + 1, std::move(part));
        RebuildSectionIndex();
        return 1;
    }
    StoredLine* last = LastLogicalLine();
    if (last) Seal(*last);
    if (last && last->kind != LineKind::Blank) parts_.back().body.push_back(blank);
    parts_.push_back(SectionPart{MakeHeaderLine("", section), std::move(content), {}});
    RebuildSectionIndex();
    return parts_.size() - 1;
}

void ProfileDocument::SetValue(const std::string& section, const std::string& key, const std::string& value) {
    const auto* found = ExistingParts(section);
    if (!found) {
        AddSection(section, {MakeKeyLine(KeyStyle{}, key, value)});
        return;
    }
    const std::vector<size_t> parts = *found;
    const auto place = LastLineInSection(section, NormalKey(key));
    if (!place) {
        StoredLine added = MakeKeyLine(StyleOf(section), key, value);
        for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
            auto& body = parts_[*p].body;
            size_t last = body.size();
            while (last > 0 && body[last - 1].kind != LineKind::Key) --last;
            if (last == 0) continue;
            // Samba reads an included file where the include stands: a key after an include that ends
            // the section could land in a section the included file opens.
            size_t at = last;
            if (IsKeyLineOf(body[last - 1], IncludeKey, IncludeHash)) {
                size_t firstInclude = last - 1;
                at = 0;
                for (size_t j = last - 1; j > 0; --j) {
                    if (body[j - 1].kind != LineKind::Key) continue;
                    if (!IsKeyLineOf(body[j - 1], IncludeKey, IncludeHash)) {
                        at = j;
                        break;
                    }
                    firstInclude = j - 1;
                }
                if (at == 0) at = firstInclude;
            }
            if (at > 0 && &body[at - 1] == LastLogicalLine()) Seal(body[at - 1]);
            body.insert(body.begin() + static_cast<long>(at), added);
            InvalidateKeys(parts_[*p]);
            return;
        }
        SectionPart& first = parts_[*FirstHeaderPart(parts)];
        if (first.body.empty() && &first.header == LastLogicalLine()) Seal(first.header);
        first.body.insert(first.body.begin(), added);
        InvalidateKeys(first);
        return;
    }

    // The last line of the key, the one Samba applies, takes the value where it stands; the lines up to
    // its "=" stay as they are, so a key continued from an earlier line stays a key.
    StoredLine& line = parts_[place->part].body[place->line];
    const std::vector<PhysicalSpan> lines = PhysicalSpansOf(line.Bytes());
    const std::string_view eol = lines.back().eol;
    size_t holder = 0;
    while (holder + 1 < lines.size() && lines[holder].text.find('=') == std::string_view::npos) ++holder;
    const std::string text(lines[holder].text);
    const size_t equals = text.find('=');
    std::string prefix;
    if (equals == std::string::npos) {
        prefix = text + " = "; // not reached for a line read as a key: its "=" is in one of its lines
    } else {
        prefix = text.substr(0, SkipBlanks(text, equals + 1));
        if (prefix.back() == '=' && equals > 0 && IsBlank(text[equals - 1])) prefix += ' ';
    }
    if (value.empty())
        while (IsBlank(prefix.back())) prefix.pop_back(); // the "=" is never blank, so this stops there
    // The lines before the holder stay byte for byte, their line ends included.
    std::string bytes(line.Bytes().substr(0, static_cast<size_t>(lines[holder].text.data() - line.Bytes().data())));
    bytes += prefix + value;
    bytes += eol;
    const bool wasLast = &line == LastLogicalLine();
    line = Store(std::move(bytes));
    if (!wasLast) Seal(line);
    InvalidateKeys(parts_[place->part]);
}

void ProfileDocument::RemoveKey(const std::string& section, const std::string& key) {
    const auto* parts = PartsOf(section);
    if (!parts) return;
    const std::string normKey = NormalKey(key);
    const uint32_t hash = KeyHash(normKey);
    for (size_t p : *parts) {
        auto& body = parts_[p].body;
        const auto removed = std::remove_if(body.begin(), body.end(),
                                            [&](const StoredLine& line) { return IsKeyLineOf(line, normKey, hash); });
        if (removed != body.end()) {
            body.erase(removed, body.end());
            InvalidateKeys(parts_[p]);
        }
    }
}

size_t ProfileDocument::TailStart(const std::vector<StoredLine>& body) {
    size_t start = body.size();
    while (start > 0 && (body[start - 1].kind == LineKind::Blank || body[start - 1].kind == LineKind::Comment))
        --start;
    return start;
}

// The comments and blank lines that close a removed part stay in the file, in the part before it that
// stays: they usually introduce what follows. All parts go in one pass, so a header given many times
// costs no more than one long section.
void ProfileDocument::RemoveParts(const std::vector<size_t>& doomed) {
    if (doomed.empty()) return;
    std::vector<bool> removed(parts_.size(), false);
    for (size_t p : doomed) removed[p] = true; // never part 0: it holds the lines before the first header
    size_t receiver = 0;
    for (size_t p = 1; p < parts_.size(); ++p) {
        if (!removed[p]) {
            receiver = p;
            continue;
        }
        auto& body = parts_[p].body;
        auto& into = parts_[receiver].body;
        into.insert(into.end(), std::make_move_iterator(body.begin() + static_cast<long>(TailStart(body))),
                    std::make_move_iterator(body.end()));
        InvalidateKeys(parts_[receiver]);
    }
    size_t kept = 0;
    for (size_t p = 0; p < parts_.size(); ++p)
        if (!removed[p]) {
            if (kept != p) parts_[kept] = std::move(parts_[p]);
            ++kept;
        }
    parts_.erase(parts_.begin() + static_cast<long>(kept), parts_.end());
}

// The global lines before the first header go from the first line of content to the last; the
// comments that open the file and those that introduce the first section stay.
void ProfileDocument::ClearPreambleContent() {
    auto& body = parts_[0].body;
    size_t begin = 0, end = body.size();
    while (begin < end && !IsContent(body[begin])) ++begin;
    while (end > begin && !IsContent(body[end - 1])) --end;
    body.erase(body.begin() + static_cast<long>(begin), body.begin() + static_cast<long>(end));
    InvalidateKeys(parts_[0]);
}

// Of a part's body, where the comment lines right above the next header begin: they introduce that
// section and belong to it. The last part has no next header, so every line of it is its own.
size_t ProfileDocument::IntroductionStart(size_t part) const {
    const auto& body = parts_[part].body;
    size_t start = body.size();
    if (part + 1 == parts_.size()) return start;
    while (start > 0 && body[start - 1].kind == LineKind::Comment) --start;
    return start;
}

// Where a part's own lines end: ahead of the blank lines before the next section's introduction.
size_t ProfileDocument::OwnLinesEnd(size_t part) const {
    const auto& body = parts_[part].body;
    size_t end = IntroductionStart(part);
    while (end > 0 && body[end - 1].kind == LineKind::Blank) --end;
    return end;
}

// The comment lines right above each of these headers go with it.
void ProfileDocument::RemoveIntroductions(const std::vector<size_t>& parts) {
    for (size_t p : parts) {
        auto& above = parts_[p - 1].body; // a part with a header always has one before it
        above.erase(above.begin() + static_cast<long>(IntroductionStart(p - 1)), above.end());
        InvalidateKeys(parts_[p - 1]);
    }
}

// The own lines of each part in file order; of the lines before the first header, those from the
// first line of content on.
std::vector<StoredLine> ProfileDocument::OwnLines(const std::vector<size_t>& parts) const {
    std::vector<StoredLine> lines;
    for (size_t p : parts) {
        const auto& body = parts_[p].body;
        size_t begin = 0;
        const size_t end = OwnLinesEnd(p);
        if (p == 0)
            while (begin < end && !IsContent(body[begin])) ++begin;
        lines.insert(lines.end(), body.begin() + static_cast<long>(begin), body.begin() + static_cast<long>(end));
    }
    return lines;
}

void ProfileDocument::RemoveSection(const std::string& section) {
    const auto* found = ExistingParts(section);
    if (!found) return;
    const std::vector<size_t> parts = *found;
    const bool preamble = parts.front() == 0;
    RemoveParts({parts.begin() + (preamble ? 1 : 0), parts.end()});
    if (preamble) ClearPreambleContent();
    RebuildSectionIndex();
}

void ProfileDocument::ReplaceKeys(const std::string& section, const std::vector<std::string>& lines) {
    const KeyStyle style = StyleOf(section);
    std::vector<StoredLine> content;
    bool rawLines = false;
    for (const std::string& text : lines) {
        // A comment or header holding "=" is no key: it goes in as given, as do lines without "=".
        std::vector<StoredLine> parsed = StoreLines(text + eol_);
        const bool keyLine = parsed.size() == 1 && !parsed.front().joined && parsed.front().kind == LineKind::Key;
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
    const auto* found = ExistingParts(section);
    if (!found) {
        AddSection(section, std::move(content));
    } else {
        const std::vector<size_t> parts = *found;
        const auto firstHeader = FirstHeaderPart(parts);
        RemoveParts(LaterParts(parts, firstHeader));
        if (firstHeader && parts.front() == 0) ClearPreambleContent();
        SectionPart& first = parts_[firstHeader ? *firstHeader : 0];
        size_t begin = 0, tail = TailStart(first.body);
        if (!firstHeader)
            while (begin < tail && !IsContent(first.body[begin])) ++begin;
        first.body.erase(first.body.begin() + static_cast<long>(begin), first.body.begin() + static_cast<long>(tail));
        first.body.insert(first.body.begin() + static_cast<long>(begin), std::make_move_iterator(content.begin()),
                          std::make_move_iterator(content.end()));
        InvalidateKeys(first);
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
    std::vector<StoredLine> body = StoreLines(std::move(text));
    if (!body.empty()) Seal(body.back()); // else it would continue onto the next section's header
    const auto* found = ExistingParts(section);
    if (!found) {
        AddSection(section, std::move(body));
    } else {
        const std::vector<size_t> parts = *found;
        const auto firstHeader = FirstHeaderPart(parts);
        const size_t ownLines = firstHeader ? parts_[*firstHeader].body.size() : 0;
        RemoveParts(LaterParts(parts, firstHeader));
        if (firstHeader) {
            if (parts.front() == 0) ClearPreambleContent();
            // The comments that closed a removed part right below it came over and stay after the lines.
            auto& kept = parts_[*firstHeader].body;
            body.insert(body.end(), std::make_move_iterator(kept.begin() + static_cast<long>(ownLines)),
                        std::make_move_iterator(kept.end()));
            kept = std::move(body);
        } else {
            auto& preamble = parts_[0].body;
            size_t begin = 0, end = preamble.size();
            while (begin < end && !IsContent(preamble[begin])) ++begin;
            while (end > begin && !IsContent(preamble[end - 1])) --end;
            preamble.erase(preamble.begin() + static_cast<long>(begin), preamble.begin() + static_cast<long>(end));
            preamble.insert(preamble.begin() + static_cast<long>(begin), std::make_move_iterator(body.begin()),
                            std::make_move_iterator(body.end()));
        }
    }
    Reparse();
}

// Only the name between "[" and "]" changes; a header whose name runs onto a continuation line is
// written on one line.
StoredLine ProfileDocument::RenamedHeader(const StoredLine& header, const std::string& newName) {
    const std::vector<PhysicalSpan> lines = PhysicalSpansOf(header.Bytes());
    const std::string_view first = lines.front().text;
    size_t begin = 0, end = 0;
    if (HeaderNameSpan(first, begin, end)) {
        std::string bytes(header.Bytes());
        bytes.replace(begin, end - begin, newName);
        return Store(std::move(bytes));
    }
    std::string bytes(first.substr(0, SkipBlanks(first, 0)));
    bytes += "[" + newName + "]";
    bytes += lines.back().eol;
    return Store(std::move(bytes));
}

bool ProfileDocument::Rename(const std::string& oldName, const std::string& newName) {
    const auto* found = ExistingParts(oldName);
    if (!found || !FirstHeaderPart(*found)) return false;
    for (size_t p : *found)
        if (parts_[p].HasHeader()) parts_[p].header = RenamedHeader(parts_[p].header, newName);
    RebuildSectionIndex();
    return true;
}

// Samba gives a share the global values read before its first header: right after the source's first
// part, the copy sees what the source sees. The blank lines that followed the source go between the two
// (one blank line at the end of the file); what introduces the next section stays right above it.
bool ProfileDocument::CopySection(const std::string& source, const std::string& newName) {
    const auto* found = ExistingParts(source);
    if (!found) return false;
    const auto first = FirstHeaderPart(*found);
    if (!first) return false;
    const size_t at = *first;
    const size_t end = OwnLinesEnd(at);
    Seal(end > 0 ? parts_[at].body[end - 1] : parts_[at].header); // it must not continue onto the copy
    std::vector<StoredLine> ownLines = OwnLines(*found);
    for (StoredLine& line : ownLines) Seal(line);

    auto& body = parts_[at].body;
    std::vector<StoredLine> between(body.begin() + static_cast<long>(end),
                                    body.begin() + static_cast<long>(IntroductionStart(at)));
    if (between.empty() && at + 1 == parts_.size()) between.push_back(BlankLine());
    const auto& above = parts_[at - 1].body;
    std::vector<StoredLine> introduction(above.begin() + static_cast<long>(IntroductionStart(at - 1)), above.end());

    SectionPart copy{RenamedHeader(parts_[at].header, newName), std::move(ownLines), {}};
    copy.body.insert(copy.body.end(), std::make_move_iterator(body.begin() + static_cast<long>(end)),
                     std::make_move_iterator(body.end()));
    body.erase(body.begin() + static_cast<long>(end), body.end());
    body.insert(body.end(), std::make_move_iterator(between.begin()), std::make_move_iterator(between.end()));
    body.insert(body.end(), std::make_move_iterator(introduction.begin()),
                std::make_move_iterator(introduction.end()));
    InvalidateKeys(parts_[at]);
    parts_.insert(parts_.begin() + static_cast<long>(at) + 1, std::move(copy));
    RebuildSectionIndex();
    return true;
}

bool ProfileDocument::ReplaceSection(const std::string& target, const std::string& source) {
    const auto* from = ExistingParts(source);
    if (!from || !ExistingParts(target)) return false;
    if (NormalSection(target) == NormalSection(source)) return Rename(source, target);
    if (!IsGlobalName(target) && FirstHeaderPart(*from)) {
        // The comment right above the replaced header spoke of the section that goes.
        const std::vector<size_t> replaced = *ExistingParts(target);
        RemoveIntroductions(replaced);
        RemoveSection(target);
        return Rename(source, target);
    }
    std::vector<std::string> lines;
    auto take = [&lines](const StoredLine& line) {
        ForEachPhysicalText(line.Bytes(), [&](std::string_view text) { lines.emplace_back(text); });
    };
    for (const StoredLine& line : OwnLines(*from)) take(line);
    RemoveSection(source);
    // ReplaceBody replaces the first header's whole body: what introduces the next section stays.
    if (const auto first = FirstHeaderPart(*ExistingParts(target))) {
        const auto& body = parts_[*first].body;
        for (size_t j = OwnLinesEnd(*first); j < body.size(); ++j) take(body[j]);
    }
    ReplaceBody(target, lines);
    return true;
}

} // namespace vellicor
