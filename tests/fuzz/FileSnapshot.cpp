#include "FileSnapshot.h"

#include <algorithm>
#include <vector>

#include "ProfileDocument.h"
#include "ProfileSyntax.h"

namespace vellicor::fuzz {
namespace {

bool IsBlankOrComment(const std::string& line) {
    const std::string_view text = Trim(line);
    return text.empty() || text.front() == '#' || text.front() == ';';
}

// Every old line is there, in order; a line added between them is blank or a comment: those that
// closed a removed section stay where it stood, and a blank line goes before an added one.
// A last line without a line feed holds its carriage returns; they become its line end once a line
// is written after it, so lines compare without them.
bool KeptWithin(const std::vector<std::string>& old, const std::vector<std::string>& now) {
    const auto same = [](std::string_view a, std::string_view b) {
        while (!a.empty() && a.back() == '\r') a.remove_suffix(1);
        while (!b.empty() && b.back() == '\r') b.remove_suffix(1);
        return a == b;
    };
    size_t matched = 0;
    for (const auto& line : now) {
        if (matched < old.size() && same(line, old[matched]))
            ++matched;
        else if (!IsBlankOrComment(line))
            return false;
    }
    return matched == old.size();
}

// A last line ending in "\" without a line end keeps its "\" only while nothing follows it: a line
// written after it ends it, and Samba drops the "\" of each continued line (a "\" left at the end
// continues once more, onto an empty line).
bool SameValueOrSealed(const std::optional<std::string>& old, const std::optional<std::string>& now) {
    if (old == now) return true;
    if (!old || !now || old->empty() || old->back() != '\\') return false;
    std::string_view sealed = *old;
    while (!sealed.empty() && (sealed.back() == '\\' || IsBlank(sealed.back()))) sealed.remove_suffix(1);
    return *now == sealed;
}

} // namespace

bool SameSection(const std::string& a, const std::string& b) {
    return NormalSection(a) == NormalSection(b) || (IsGlobalName(a) && IsGlobalName(b));
}

Snapshot Take(const ProfileFile& file) {
    Snapshot shot;
    file.ReadSections(shot.sections);
    for (const auto& section : shot.sections) {
        shot.bodies.push_back(file.ReadSectionLines(section));
        std::vector<std::string> keys;
        file.ReadSection(section, keys);
        auto& values = shot.values.emplace_back();
        for (const auto& key : keys) values.emplace_back(key, file.ReadValue(section, key));
    }
    return shot;
}

std::string CompareOthers(const Snapshot& before, const ProfileFile& after, const std::string& section,
                          const std::optional<std::vector<std::string>>& keys) {
    for (size_t i = 0; i < before.sections.size(); ++i) {
        const std::string& name = before.sections[i];
        const bool written = SameSection(name, section);
        if (!written) {
            const auto body = after.ReadSectionLines(name);
            const auto& old = before.bodies[i];
            if (!KeptWithin(old, body)) return "the lines of [" + name + "] changed";
        }
        if (written && !keys) continue;
        for (const auto& entry : before.values[i]) {
            const std::string& k = entry.first;
            if (written && std::any_of(keys->begin(), keys->end(),
                                       [&](const std::string& n) { return NormalKey(n) == NormalKey(k); }))
                continue;
            if (!SameValueOrSealed(entry.second, after.ReadValue(name, k))) return "the value of " + k + " in [" + name + "] changed";
        }
    }
    return {};
}

} // namespace vellicor::fuzz
