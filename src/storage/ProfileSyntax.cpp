#include "ProfileSyntax.h"

#include "TextHelpers.h"

namespace vellicor {

bool EndsWithBackslash(std::string_view text) {
    const auto trimmed = Trim(text);
    return !trimmed.empty() && trimmed.back() == '\\';
}

namespace {

struct PhysicalView {
    std::string_view text; // without its line end
    std::string_view eol;  // the carriage returns and the line feed; empty for a last line without one
};

// The physical lines of a text, one after the other, as views into it.
class PhysicalLineReader {
public:
    explicit PhysicalLineReader(std::string_view bytes) : bytes_(bytes) {}

    bool Next(PhysicalView& line) {
        if (start_ >= bytes_.size()) return false;
        const size_t feed = bytes_.find('\n', start_);
        if (feed == std::string_view::npos) {
            line.text = bytes_.substr(start_);
            line.eol = {};
            start_ = bytes_.size();
            return true;
        }
        // Carriage returns before the line feed belong to the line end, however many there are.
        size_t textEnd = feed;
        while (textEnd > start_ && bytes_[textEnd - 1] == '\r') --textEnd;
        line.text = bytes_.substr(start_, textEnd - start_);
        line.eol = bytes_.substr(textEnd, feed + 1 - textEnd);
        start_ = feed + 1;
        return true;
    }
    size_t Position() const { return start_; }

private:
    std::string_view bytes_;
    size_t start_ = 0;
};

// Samba's text of a logical line, fed one physical line at a time: the first line's leading blanks
// skipped; at each line feed, a "\" that closes the line (blanks after it allowed) dropped and the next
// physical line appended, the blanks around the join folded into the first of them. Samba's reader
// folds every run of blanks so; the bytes of the file stay as they stand, and a value reads folded.
class SambaJoin {
public:
    // False when the logical line ends with this physical line.
    bool Add(std::string_view text, bool hasLineEnd) {
        if (first_) {
            text.remove_prefix(SkipBlanks(text, 0));
            first_ = false;
        } else {
            FoldJoin(text);
        }
        buf_.append(text);
        // Without a line feed (the end of the file) Samba keeps the "\"; a line may follow it later.
        const size_t end = TrimmedEnd();
        open_ = end > 0 && buf_[end - 1] == '\\';
        if (!hasLineEnd || !open_) return false;
        buf_.resize(end - 1);
        return true;
    }
    std::string_view Text() const { return buf_; }
    bool Open() const { return open_; }

private:
    size_t TrimmedEnd() const {
        size_t end = buf_.size();
        while (end > 0 && IsBlank(buf_[end - 1])) --end;
        return end;
    }
    void FoldJoin(std::string_view& text) {
        const size_t lead = SkipBlanks(text, 0);
        const size_t end = TrimmedEnd();
        if (end < buf_.size()) {
            buf_.resize(end + 1);
            text.remove_prefix(lead);
        } else if (lead > 0) {
            buf_ += text[0];
            text.remove_prefix(lead);
        }
    }

    std::string buf_;
    bool first_ = true;
    bool open_ = false;
};

// Blank lines and comments stand alone (Samba skips them before it looks for a "\"); every other
// line may continue onto the next.
bool StandsAlone(std::string_view text, LineKind& kind) {
    const size_t first = SkipBlanks(text, 0);
    if (first == text.size()) {
        kind = LineKind::Blank;
        return true;
    }
    if (text[first] == '#' || text[first] == ';') {
        kind = LineKind::Comment;
        return true;
    }
    return false;
}

// Samba's classification of a joined text: "[" first is a header up to the first "]" (none: Samba
// rejects the file; here it is a line of no meaning); otherwise a key when "=" comes before any NUL
// byte and the key is not empty (an empty one, too, makes Samba reject the file). A NUL byte ends
// the value, and a text starting with one is skipped.
void Classify(LineReading& line, std::string_view text) {
    line.kind = LineKind::Other;
    if (text.empty() || text[0] == '\0') return;
    if (text[0] == '[') {
        const size_t close = text.find(']', 1);
        if (close == std::string::npos) return;
        line.kind = LineKind::Header;
        line.name = text.substr(1, close - 1);
        return;
    }
    const size_t nul = text.find('\0');
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals > nul) return;
    const auto key = Trim(text.substr(0, equals));
    if (key.empty()) return;
    line.kind = LineKind::Key;
    line.name = key;
    const size_t valueEnd = nul == std::string_view::npos ? text.size() : nul;
    line.rawValue = Trim(text.substr(equals + 1, valueEnd - equals - 1));
}

LogicalLine ToLogicalLine(const LineReading& reading, std::vector<PhysicalLine> lines) {
    LogicalLine line;
    line.lines = std::move(lines);
    line.kind = reading.kind;
    line.open = reading.open;
    if (reading.kind == LineKind::Header) {
        line.name = std::string(reading.name);
        line.normName = NormalSection(line.name);
    } else if (reading.kind == LineKind::Key) {
        line.name = std::string(reading.name);
        line.normName = NormalKey(reading.name);
        line.value = FoldedBlanks(reading.rawValue);
    }
    return line;
}

// A line that stands alone or does not continue is read where it stands, without Samba's joining
// buffer; false, leaving the reading to the join, for a line that continues onto the next.
bool ReadStandingLine(const PhysicalView& physical, LineReading& reading) {
    if (StandsAlone(physical.text, reading.kind)) return true;
    const std::string_view text = physical.text;
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    if (!physical.eol.empty() && end > 0 && text[end - 1] == '\\') return false;
    reading.open = end > 0 && text[end - 1] == '\\';
    const size_t first = SkipBlanks(text, 0);
    Classify(reading, text.substr(first, end - first));
    return true;
}

} // namespace

// Samba reads each run of blanks as its first blank: "a    b" is "a b".
std::string FoldedBlanks(std::string_view text) {
    size_t run = 1;
    while (run < text.size() && !(IsBlank(text[run]) && IsBlank(text[run - 1]))) ++run;
    if (run >= text.size()) return std::string(text);  // the usual case: no run to fold
    std::string folded(text.substr(0, run));
    for (size_t i = run; i < text.size(); ++i)
        if (!IsBlank(text[i]) || !IsBlank(text[i - 1])) folded += text[i];
    return folded;
}

bool HeaderNameSpan(std::string_view text, size_t& begin, size_t& end) {
    const size_t open = SkipBlanks(text, 0);
    if (open >= text.size() || text[open] != '[') return false;
    const size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) return false;
    begin = open + 1;
    end = close;
    return true;
}

LogicalLine BuildLogicalLine(std::vector<PhysicalLine> lines) {
    LineReading reading;
    if (lines.size() == 1 && StandsAlone(lines.front().text, reading.kind)) return ToLogicalLine(reading, std::move(lines));
    SambaJoin join; // holds the text the reading's views look into
    for (const PhysicalLine& physical : lines) join.Add(physical.text, !physical.eol.empty());
    reading.open = join.Open();
    Classify(reading, join.Text());
    return ToLogicalLine(reading, std::move(lines));
}

void ScanLogicalLines(std::string_view bytes, const std::function<void(const LineReading&)>& take) {
    PhysicalLineReader reader(bytes);
    PhysicalView physical;
    size_t begin = 0;
    while (reader.Next(physical)) {
        LineReading reading;
        if (ReadStandingLine(physical, reading)) {
            reading.bytes = bytes.substr(begin, reader.Position() - begin);
            take(reading);
            begin = reader.Position();
            continue;
        }
        SambaJoin join;
        bool more = join.Add(physical.text, true);
        while (more && reader.Next(physical)) more = join.Add(physical.text, !physical.eol.empty());
        reading.open = join.Open();
        Classify(reading, join.Text());
        reading.bytes = bytes.substr(begin, reader.Position() - begin);
        take(reading);
        begin = reader.Position();
    }
}

std::vector<PhysicalLine> PhysicalLinesOf(std::string_view bytes) {
    std::vector<PhysicalLine> lines;
    PhysicalLineReader reader(bytes);
    PhysicalView physical;
    while (reader.Next(physical)) lines.push_back({std::string(physical.text), std::string(physical.eol)});
    return lines;
}

std::vector<PhysicalSpan> PhysicalSpansOf(std::string_view bytes) {
    std::vector<PhysicalSpan> lines;
    PhysicalLineReader reader(bytes);
    PhysicalView physical;
    while (reader.Next(physical)) lines.push_back({physical.text, physical.eol});
    return lines;
}

void ReadAsOneLogicalLine(std::string_view bytes, const std::function<void(const LineReading&)>& take) {
    LineReading reading;
    reading.bytes = bytes;
    PhysicalLineReader reader(bytes);
    PhysicalView physical;
    if (!reader.Next(physical) || (reader.Position() == bytes.size() && ReadStandingLine(physical, reading))) {
        take(reading);
        return;
    }
    SambaJoin join; // holds the text the reading's views look into
    do {
        join.Add(physical.text, !physical.eol.empty());
    } while (reader.Next(physical));
    reading.open = join.Open();
    Classify(reading, join.Text());
    take(reading);
}

void ForEachPhysicalText(std::string_view bytes, const std::function<void(std::string_view)>& take) {
    PhysicalLineReader reader(bytes);
    PhysicalView physical;
    while (reader.Next(physical)) take(physical.text);
}

void ForEachLogicalLine(std::string_view bytes, const std::function<void(LogicalLine&&)>& take) {
    ScanLogicalLines(bytes, [&](const LineReading& reading) { take(ToLogicalLine(reading, PhysicalLinesOf(reading.bytes))); });
}

std::vector<LogicalLine> LogicalLines(std::string_view bytes) {
    std::vector<LogicalLine> result;
    ForEachLogicalLine(bytes, [&](LogicalLine&& line) { result.push_back(std::move(line)); });
    return result;
}

namespace {

// Samba's strwicmp: equal when case and every blank are ignored.
bool SameIgnoringCaseAndBlanks(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && IsBlank(a[i])) ++i;
        while (j < b.size() && IsBlank(b[j])) ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
        if (upper(a[i]) != upper(b[j])) return false;
        ++i, ++j;
    }
}

// The token every spelling of the global section is filed under: no other name upper-cases to it.
const std::string GlobalToken = "GLOBAL";

} // namespace

bool IsGlobalName(std::string_view name) {
    return SameIgnoringCaseAndBlanks(name, "global") || SameIgnoringCaseAndBlanks(name, "globals");
}

// As Samba's service hash compares names: runs of blanks folded as its reader folds them, then the
// Unicode upper case; no trimming, so "[ x ]" and "[x]" are two sections.
std::string NormalSection(std::string_view name) {
    if (IsGlobalName(name)) return GlobalToken;
    std::string folded;
    folded.reserve(name.size());
    bool ascii = true;
    for (char c : name) {
        if (IsBlank(c) && !folded.empty() && IsBlank(folded.back())) continue;
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        folded += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return ascii ? folded : UpperUtf8(folded);
}

std::string NormalKey(std::string_view key) {
    std::string result;
    result.reserve(key.size());
    for (char c : key)
        if (!IsBlank(c)) result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return result;
}

// FNV-1a over the bytes NormalKey keeps.
uint32_t KeyHash(std::string_view key) {
    uint32_t hash = 2166136261u;
    for (char c : key) {
        if (IsBlank(c)) continue;
        hash ^= static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
        hash *= 16777619u;
    }
    return hash;
}

bool SameKey(std::string_view a, std::string_view b) {
    auto folded = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && IsBlank(a[i])) ++i;
        while (j < b.size() && IsBlank(b[j])) ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (folded(a[i++]) != folded(b[j++])) return false;
    }
}

std::string WhyNotReadable(const std::string& key, const std::string& value) {
    const std::string trimmedKey(Trim(key));
    const std::string whose = "the value of \"" + trimmedKey + "\"";
    if (value.find_first_of("\r\n") != std::string::npos)
        return whose + " holds a line break, which would end the line there";
    if (value.find('\0') != std::string::npos)
        return whose + " holds a NUL byte, at which Samba would end the value";
    if (value.find('\x1a') != std::string::npos)
        return whose + " holds a Ctrl-Z, at which the copy of the file would end";
    if (EndsWithBackslash(value))
        return whose + " ends in \"\\\", which Samba would join with the next line";
    const std::string named = "the key \"" + trimmedKey + "\"";
    if (trimmedKey.empty()) return "a key without a name cannot be written: Samba would refuse the file";
    if (trimmedKey.find_first_of("\n\0\x1a=", 0, 4) != std::string::npos)
        return named + " holds a line break, NUL byte, Ctrl-Z or \"=\", which Samba would not read as the key";
    if (trimmedKey.back() == '\\') return named + " ends in \"\\\", which Samba would join with the next line";
    return "";
}

std::string WhyNotNewKey(const std::string& key) {
    const std::string trimmedKey(Trim(key));
    if (!trimmedKey.empty() && (trimmedKey[0] == '[' || trimmedKey[0] == '#' || trimmedKey[0] == ';'))
        return "the key \"" + trimmedKey + "\" starts with \"" + trimmedKey.substr(0, 1) +
               "\", which Samba would read as a section header or a comment";
    return "";
}

std::string WhyNotNewSection(const std::string& section) {
    if (section.find_first_of("]\n") != std::string::npos)
        return "the section name \"" + section + "\" holds \"]\" or a line feed, which Samba would not read as its name";
    return "";
}

} // namespace vellicor
