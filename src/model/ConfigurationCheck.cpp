#include "ConfigurationCheck.h"

#include <algorithm>
#include <exception>
#include <future>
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
    // testparm takes a noticeable part of a second: the file as it was is read at the same time.
    std::future<ConfigurationCheck> before = std::async(std::launch::async, Check, *Before, BeforeFile);
    ConfigurationCheck after = Check(Bytes, Target);
    try {
        const ConfigurationCheck was = before.get();
        CompareWithBefore(after, was);
        MarkUnreadAsOld(after, was, Bytes, *Before);
    } catch (const std::exception&) {
        // Without the file as it was, every message stays the edit's to answer for.
    }
    return after;
}

bool AddsErrors(const ConfigurationCheck& Check) {
    if (Check.Loaded) return false;
    return Check.Errors.empty() ||
           std::any_of(Check.Errors.begin(), Check.Errors.end(), [](const CheckMessage& m) { return m.New; });
}

std::size_t OldCount(const std::vector<CheckMessage>& Messages) {
    return static_cast<std::size_t>(
        std::count_if(Messages.begin(), Messages.end(), [](const CheckMessage& m) { return !m.New; }));
}

} // namespace vellicor
