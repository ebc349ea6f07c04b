#include "ConfigurationCheck.h"

#include <algorithm>
#include <exception>
#include <future>
#include <unordered_map>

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
        CompareWithBefore(after, before.get());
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
