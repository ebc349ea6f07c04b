#include "ConfigurationCheck.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <unordered_map>

#include "ProfileSyntax.h"

namespace vellicor {

namespace {

// Each message of After is old while Before still has one of the same text left to match it.
void MarkNew(std::vector<CheckMessage>& after, const std::vector<CheckMessage>& before) {
    std::unordered_map<std::string, std::size_t> left;
    for (const CheckMessage& message : before) ++left[message.Text];
    for (CheckMessage& message : after) {
        const auto found = left.find(message.Text);
        message.New = found == left.end() || found->second == 0;
        if (!message.New) --found->second;
    }
}

// The lines of Bytes, trimmed of the blanks Samba skips, counted from 1 (index 0 unused).
std::vector<std::string> TrimmedLines(const std::string& bytes) {
    std::vector<std::string> lines{""};
    for (const PhysicalLine& line : PhysicalLinesOf(bytes)) lines.emplace_back(Trim(line.text));
    return lines;
}

// Samba stops reading a file at the first value it refuses: what the file said after that line was
// never checked. A message of After about a line that stood there unread in Before, word for word, is
// the file's, not the edit's (an edit that mends the first error shows the next one).
void MarkUnreadAsOld(ConfigurationCheck& after, const ConfigurationCheck& before, const std::string& afterBytes,
                     const std::string& beforeBytes) {
    if (before.Loaded || before.Skipped || after.Skipped || before.Errors.empty()) return;
    const int stoppedAt = before.Errors.back().Line;  // the one that ended the load comes last
    if (stoppedAt <= 0) return;                        // where Samba stopped is not known
    const std::vector<std::string> was = TrimmedLines(beforeBytes), now = TrimmedLines(afterBytes);
    std::unordered_map<std::string, std::size_t> unread;
    for (std::size_t line = static_cast<std::size_t>(stoppedAt) + 1; line < was.size(); ++line)
        if (!was[line].empty()) ++unread[was[line]];
    for (std::vector<CheckMessage>* messages : {&after.Errors, &after.Warnings})
        for (CheckMessage& message : *messages) {
            if (!message.New || message.Line <= 0 || static_cast<std::size_t>(message.Line) >= now.size()) continue;
            const auto found = unread.find(now[static_cast<std::size_t>(message.Line)]);
            if (found == unread.end() || found->second == 0) continue;
            --found->second;
            message.New = false;
        }
}

// Where a line stands: the header above it, and its own text, both trimmed.
std::string PlaceKey(std::string_view header, std::string_view text) {
    std::string key(header);
    key += '\n';
    key += text;
    return key;
}

std::string_view TrimmedView(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Calls take(number, header, text) for each line of bytes, counted from 1.
template <typename Take>
void ForEachPlacedLine(std::string_view bytes, Take&& take) {
    std::string_view header;
    int number = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string_view text = TrimmedView(bytes.substr(start, end - start));
        start = end + 1;
        if (!text.empty() && text.front() == '[') header = text;
        take(++number, header, text);
    }
}

// Whether After, which loads without an error, has only warnings Before had too: each OfItsLine, of a
// line that stands in Before in the same section as often. Then they are marked old, and Before need
// not be checked at all.
bool WarnedLinesWereThere(ConfigurationCheck& after, const std::string& afterBytes, const std::string& beforeBytes) {
    if (!after.Loaded || !after.Errors.empty()) return false;
    std::unordered_map<int, std::size_t> warned;  // line -> how many warnings it has
    for (const CheckMessage& message : after.Warnings) {
        if (!message.OfItsLine || message.Line <= 0) return false;
        ++warned[message.Line];
    }
    if (warned.empty()) return true;
    std::unordered_map<std::string, std::size_t> wanted;  // the place of each warned line: how often
    std::unordered_map<std::string_view, bool> texts;     // their texts, to pass over the other lines
    ForEachPlacedLine(afterBytes, [&](int number, std::string_view header, std::string_view text) {
        if (!warned.count(number)) return;
        ++wanted[PlaceKey(header, text)];
        texts[text] = true;
    });
    ForEachPlacedLine(beforeBytes, [&](int, std::string_view header, std::string_view text) {
        if (!texts.count(text)) return;
        if (const auto found = wanted.find(PlaceKey(header, text)); found != wanted.end() && found->second > 0)
            --found->second;
    });
    for (const auto& [place, left] : wanted)
        if (left > 0) return false;
    for (CheckMessage& message : after.Warnings) message.New = false;
    return true;
}

} // namespace

void CompareWithBefore(ConfigurationCheck& After, const ConfigurationCheck& Before) {
    if (After.Skipped || Before.Skipped) return;
    MarkNew(After.Errors, Before.Errors);
    MarkNew(After.Warnings, Before.Warnings);
}

ConfigurationCheck CheckAgainstBefore(const ConfigurationChecker& Check, const std::string& Bytes,
                                      const std::string& Target, const std::optional<std::string>& Before,
                                      const std::string& BeforeFile) {
    if (!Before) return Check(Bytes, Target);
    if (*Before == Bytes) {
        ConfigurationCheck same = Check(Bytes, Target);
        CompareWithBefore(same, same);
        return same;
    }
    // testparm takes as long as the file is large: the file as it was is read only when what it said
    // cannot be told from the lines.
    ConfigurationCheck after = Check(Bytes, Target);
    if (after.Skipped || WarnedLinesWereThere(after, Bytes, *Before)) return after;
    try {
        const ConfigurationCheck was = Check(*Before, BeforeFile);
        CompareWithBefore(after, was);
        MarkUnreadAsOld(after, was, Bytes, *Before);
    } catch (const std::exception&) {
        // Without the file as it was, every message stays the edit's to answer for.
    }
    return after;
}

ConfigurationCheck CompareAgainstBefore(ConfigurationCheck After, const ConfigurationChecker& Check,
                                        const std::function<std::string()>& Bytes,
                                        const std::function<std::optional<std::string>()>& Before, bool SameAsBefore,
                                        const std::string& BeforeFile) {
    if (After.Skipped) return After;
    if (SameAsBefore) {
        CompareWithBefore(After, After);
        return After;
    }
    // Nothing said: nothing to mark, and neither text is needed.
    if (After.Loaded && After.Errors.empty() && After.Warnings.empty()) return After;
    const std::optional<std::string> before = Before();
    if (!before) return After;
    const std::string bytes = Bytes();
    if (WarnedLinesWereThere(After, bytes, *before) || !Check) return After;
    try {
        const ConfigurationCheck was = Check(*before, BeforeFile);
        CompareWithBefore(After, was);
        MarkUnreadAsOld(After, was, bytes, *before);
    } catch (const std::exception&) {
        // Without the file as it was, every message stays the edit's to answer for.
    }
    return After;
}

bool AddsErrors(const ConfigurationCheck& Check) {
    if (Check.Loaded) return false;
    return Check.Errors.empty() ||
           std::any_of(Check.Errors.begin(), Check.Errors.end(), [](const CheckMessage& m) { return m.New; });
}

bool StopsSave(const ConfigurationCheck& Check) { return Check.Unanswered || AddsErrors(Check); }

std::size_t OldCount(const std::vector<CheckMessage>& Messages) {
    return static_cast<std::size_t>(
        std::count_if(Messages.begin(), Messages.end(), [](const CheckMessage& m) { return !m.New; }));
}

} // namespace vellicor
