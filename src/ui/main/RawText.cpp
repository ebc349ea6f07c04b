/*
 * Splits bytes into lines that each remember their content, line end and encoding, and rebuilds
 * bytes from edited text. The constructor decodes every line and joins the results into the shown
 * text. BytesOf compares the edited lines with the stored ones through MatchLines: a matched line
 * returns its stored bytes, the others are encoded in the manner of the line they replace.
 * DecodeRawLine and EncodeRawLine must stay exact opposites for the 8-bit case, or bytes would
 * change on the way through.
 */
#include "RawText.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <map>

#include "ProfileSyntax.h"

namespace {

// Windows-1252 from 0x80 to 0x9F; its unassigned bytes map to the control characters of their number.
constexpr char16_t kHighHalf[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t kCarriageReturnMark = 0x240D;

// The Windows-1252 byte of a character; -1 when it has none.
int EightBitByte(char16_t c) {
    // ASCII and the range from 0xA0 to 0xFF have the same number in Unicode and in Windows-1252;
    // only the 32 between need the table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i)
        if (kHighHalf[i] == c) return 0x80 + i;
    return -1;
}

// Which new lines match which old lines, as the longest common subsequence of the two, or for a
// region too large for its table, in order by equal text.
std::vector<int> MatchLines(const std::vector<QString>& before, const QStringList& after) {
    const std::size_t oldCount = before.size();
    const std::size_t newCount = static_cast<std::size_t>(after.size());
    // One entry per new line: the index of its old line, or -1. Matched indexes rise from top to
    // bottom, which BytesOf relies on.
    std::vector<int> match(newCount, -1);
    std::size_t prefix = 0;
    while (prefix < oldCount && prefix < newCount && before[prefix] == after[qsizetype(prefix)]) {
        match[prefix] = int(prefix);
        ++prefix;
    }
    std::size_t suffix = 0;
    // Both limits leave out the prefix, so no line is matched twice: old "a, a" against new "a"
    // ends with a prefix of 1 and a suffix of 0.
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           before[oldCount - 1 - suffix] == after[qsizetype(newCount - 1 - suffix)]) {
        match[newCount - 1 - suffix] = int(oldCount - 1 - suffix);
        ++suffix;
    }
    const std::size_t rows = oldCount - prefix - suffix;
    const std::size_t columns = newCount - prefix - suffix;
    // Lines were purely added or purely removed; added ones keep their -1.
    if (rows == 0 || columns == 0) return match;

    // 2000 by 2000 changed lines just fit. With two bytes a cell the table then takes about 8 MB.
    if (rows * columns <= 4'000'000) {
        // The longest common subsequence is at most min(rows, columns) <= 2000 long.
        std::vector<std::uint16_t> length((rows + 1) * (columns + 1), 0);
        // Cell (r, c) holds the longest match possible from old line r and new line c onwards. The
        // extra row and column stay 0 and end the recurrence, which is why the table is filled
        // from the back.
        auto at = [&](std::size_t r, std::size_t c) -> std::uint16_t& { return length[r * (columns + 1) + c]; };
        for (std::size_t r = rows; r-- > 0;)
            for (std::size_t c = columns; c-- > 0;)
                at(r, c) = before[prefix + r] == after[qsizetype(prefix + c)]
                               ? std::uint16_t(at(r + 1, c + 1) + 1)
                               : std::max(at(r + 1, c), at(r, c + 1));
        std::size_t r = 0, c = 0;
        while (r < rows && c < columns) {
            // Walks the table forwards, and on a tie gives up the old line first. Old "a, b"
            // against new "b, a" thus matches "b" and leaves the new "a" unmatched.
            if (before[prefix + r] == after[qsizetype(prefix + c)]) {
                match[prefix + c] = int(prefix + r);
                ++r;
                ++c;
            } else if (at(r + 1, c) >= at(r, c + 1)) {
                ++r;
            } else {
                ++c;
            }
        }
        return match;
    }
    QHash<QString, std::vector<int>> where;
    for (std::size_t r = rows; r-- > 0;) where[before[prefix + r]].push_back(int(prefix + r));
    // Each match must lie below the previous one, so candidates at or above last are dropped. This
    // keeps the order but may find fewer matches than the table would.
    int last = int(prefix) - 1;
    for (std::size_t c = 0; c < columns; ++c) {
        auto found = where.find(after[qsizetype(prefix + c)]);
        if (found == where.end()) continue;
        std::vector<int>& candidates = found.value();  // descending: the first is at the back
        while (!candidates.empty() && candidates.back() <= last) candidates.pop_back();
        if (candidates.empty()) continue;
        last = candidates.back();
        candidates.pop_back();
        match[prefix + c] = last;
    }
    return match;
}

} // namespace

QString DecodeRawLine(const std::string& bytes, bool& eightBit) {
    // Stateless: a line cut short in a sequence is an error, not a start held for more bytes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    eightBit = utf8.hasError();
    // One invalid sequence sends the whole line through the 8-bit table again, one character per
    // byte, so a line never mixes encodings.
    if (eightBit) {
        text.clear();
        text.reserve(qsizetype(bytes.size()));
        for (const char byte : bytes) {
            const auto b = static_cast<unsigned char>(byte);
            text += QChar(b >= 0x80 && b < 0xA0 ? kHighHalf[b - 0x80] : char16_t(b));
        }
    }
    text.replace(QChar('\r'), QChar(kCarriageReturnMark));
    return text;
}

std::string EncodeRawLine(const QString& text, bool eightBit, bool carriageReturns) {
    QString source = text;
    if (carriageReturns) source.replace(QChar(kCarriageReturnMark), QChar('\r'));
    if (eightBit) {
        std::string bytes;
        bytes.reserve(std::size_t(source.size()));
        bool fits = true;
        for (const QChar c : source) {
            const int byte = EightBitByte(c.unicode());
            // A character such as U+0142 has no Windows-1252 byte; the half-built result is
            // dropped and the whole line becomes UTF-8.
            if (byte < 0) {
                fits = false;
                break;
            }
            bytes.push_back(char(byte));
        }
        if (fits) return bytes;
    }
    const QByteArray utf8 = source.toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

RawText::RawText(const std::string& bytes) : original_(bytes) {
    std::map<std::string, int> endCounts;
    for (vellicor::PhysicalLine& physical : vellicor::PhysicalLinesOf(bytes)) {
        Line line;
        line.content = std::move(physical.text);
        line.end = std::move(physical.eol);
        line.carriageReturns = line.content.find('\r') != std::string::npos;
        line.text = DecodeRawLine(line.content, line.eightBit);
        eightBitLines_ = eightBitLines_ || line.eightBit;
        if (!line.end.empty()) ++endCounts[line.end];
        lines_.push_back(std::move(line));
    }
    int most = 0;
    // On a tie the end that sorts first wins: one "\n" and one "\r\n" give "\n". Without any line
    // end the default "\r\n" stays.
    for (const auto& [end, count] : endCounts)
        if (count > most) {
            most = count;
            usualEnd_ = end;
        }
    lastEnd_ = lines_.empty() ? usualEnd_ : lines_.back().end;
    QStringList texts;
    texts.reserve(qsizetype(lines_.size()));
    for (const Line& line : lines_) texts.append(line.text);
    shown_ = texts.join('\n');
}

std::string RawText::BytesOf(const QString& edited) const {
    if (edited == shown_) return original_;
    if (edited.isEmpty()) return {};  // every line deleted: an empty file, not one empty line
    const QStringList after = edited.split('\n');
    std::vector<QString> before;
    before.reserve(lines_.size());
    for (const Line& line : lines_) before.push_back(line.text);
    const std::vector<int> match = MatchLines(before, after);

    // The next matched old line at or after each new line, for the changed lines between two matches.
    std::vector<int> nextMatched(match.size() + 1, int(lines_.size()));
    for (std::size_t i = match.size(); i-- > 0;) nextMatched[i] = match[i] >= 0 ? match[i] : nextMatched[i + 1];

    std::string bytes;
    int nextOld = 0;
    for (std::size_t i = 0; i < match.size(); ++i) {
        const QString& text = after[qsizetype(i)];
        const Line* old = nullptr;
        bool same = false;
        if (match[i] >= 0) {
            old = &lines_[std::size_t(match[i])];
            same = true;
            nextOld = match[i] + 1;
        } else if (nextOld < nextMatched[i]) {
            old = &lines_[std::size_t(nextOld++)];  // the line this one replaces
        }
        if (same) bytes += old->content;
        else bytes += EncodeRawLine(text, old && old->eightBit, old && old->carriageReturns);
        // The final line takes the file's closing end whatever line it came from. A former last
        // line without an end gets the usual one when text now follows it.
        const bool last = i + 1 == match.size();
        if (last) bytes += lastEnd_;
        else bytes += old && !old->end.empty() ? old->end : usualEnd_;
    }
    return bytes;
}
