#include "ProfileSyntax.h"

#include "TextHelpers.h"

namespace vellicor {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

size_t SkipBlanks(std::string_view text, size_t from) {
    while (from < text.size() && IsBlank(text[from])) ++from;
    return from;
}

std::string_view Trim(std::string_view text) {
    size_t begin = SkipBlanks(text, 0);
    size_t end = text.size();
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool EndsWithBackslash(std::string_view text) {
    const auto trimmed = Trim(text);
    return !trimmed.empty() && trimmed.back() == '\\';
}

namespace {

// The physical lines of a text, one after the other.
class PhysicalLineReader {
public:
    explicit PhysicalLineReader(std::string_view bytes) : bytes_(bytes) {}

    bool Next(PhysicalLine& line) {
        if (start_ >= bytes_.size()) return false;
        const size_t feed = bytes_.find('\n', start_);
        if (feed == std::string_view::npos) {
            line.text.assign(bytes_.substr(start_));
            line.eol.clear();
            start_ = bytes_.size();
            return true;
        }
        // Carriage returns before the line feed belong to the line end, however many there are.
        size_t textEnd = feed;
        while (textEnd > start_ && bytes_[textEnd - 1] == '\r') --textEnd;
        line.text.assign(bytes_.substr(start_, textEnd - start_));
        line.eol.assign(bytes_.substr(textEnd, feed + 1 - textEnd));
        start_ = feed + 1;
        return true;
    }

private:
    std::string_view bytes_;
    size_t start_ = 0;
};

} // namespace

bool HeaderNameSpan(std::string_view text, size_t& begin, size_t& end) {
    const size_t open = SkipBlanks(text, 0);
    if (open >= text.size() || text[open] != '[') return false;
    const size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) return false;
    begin = SkipBlanks(text, open + 1);
    end = close;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return true;
}

namespace {

// Blank lines, comments and headers stand alone; every other line may continue onto the next.
LineKind KindOfFirstLine(std::string_view text) {
    const size_t first = SkipBlanks(text, 0);
    if (first == text.size()) return LineKind::Blank;
    if (text[first] == '#' || text[first] == ';') return LineKind::Comment;
    size_t begin = 0, end = 0;
    if (HeaderNameSpan(text, begin, end)) return LineKind::Header;
    return LineKind::Other;
}

// The text of a continued line as one line: each "\" and the line end after it go, and the blanks
// around the join fold into one blank, as the server reads it. A last line ending in "\" and a line
// end continues onto nothing: the server drops that "\" too (the file ends there, or what follows
// could not be continued onto). Without a line end the server keeps it.
std::string JoinedText(const std::vector<PhysicalLine>& lines) {
    std::string joined = lines.front().text;
    const bool openEnd = !lines.back().eol.empty() && EndsWithBackslash(lines.back().text);
    for (size_t i = 1; i <= lines.size(); ++i) {
        if (i == lines.size() && !openEnd) break;
        while (!joined.empty() && IsBlank(joined.back())) joined.pop_back();
        if (!joined.empty() && joined.back() == '\\') joined.pop_back();
        bool blankAtJoin = false;
        while (!joined.empty() && IsBlank(joined.back())) {
            joined.pop_back();
            blankAtJoin = true;
        }
        const std::string_view next = i < lines.size() ? std::string_view(lines[i].text) : std::string_view();
        const size_t lead = SkipBlanks(next, 0);
        if (blankAtJoin || lead > 0) joined += ' ';
        joined.append(next.substr(lead));
    }
    return joined;
}

} // namespace

LogicalLine BuildLogicalLine(std::vector<PhysicalLine> lines, LineKind kind) {
    LogicalLine line;
    line.lines = std::move(lines);
    line.kind = kind;
    if (kind == LineKind::Header) {
        size_t begin = 0, end = 0;
        HeaderNameSpan(line.lines.front().text, begin, end);
        line.name = line.lines.front().text.substr(begin, end - begin);
        line.normName = NormalSection(line.name);
    } else if (kind == LineKind::Other) {
        std::string joined;
        std::string_view text = line.lines.front().text;
        if (line.lines.size() > 1 || EndsWithBackslash(text)) text = joined = JoinedText(line.lines);
        const size_t equals = text.find('=');
        if (equals != std::string::npos) {
            const auto key = Trim(text.substr(0, equals));
            if (!key.empty()) {
                line.kind = LineKind::Key;
                line.name = std::string(key);
                line.normName = NormalKey(key);
                line.value = std::string(Trim(text.substr(equals + 1)));
            }
        }
    }
    return line;
}

void ForEachLogicalLine(std::string_view bytes, const std::function<void(LogicalLine&&)>& take) {
    PhysicalLineReader reader(bytes);
    PhysicalLine physical;
    while (reader.Next(physical)) {
        const LineKind kind = KindOfFirstLine(physical.text);
        std::vector<PhysicalLine> lines(1, std::move(physical));
        if (kind == LineKind::Other)
            while (EndsWithBackslash(lines.back().text) && reader.Next(physical)) lines.push_back(std::move(physical));
        take(BuildLogicalLine(std::move(lines), kind));
    }
}

std::vector<LogicalLine> LogicalLines(std::string_view bytes) {
    std::vector<LogicalLine> result;
    ForEachLogicalLine(bytes, [&](LogicalLine&& line) { result.push_back(std::move(line)); });
    return result;
}

std::string NormalSection(std::string_view name) { return LowerAsciiText(std::string(name)); }

std::string NormalKey(std::string_view key) {
    std::string result;
    result.reserve(key.size());
    for (char c : key)
        if (!IsBlank(c)) result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return result;
}

} // namespace vellicor
