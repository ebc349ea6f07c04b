#include "FileSnapshot.h"

#include <algorithm>

#include "ProfileDocument.h"
#include "ProfileSyntax.h"

namespace vellicor::fuzz {
namespace {

bool IsBlankOrComment(const std::string& line) {
    const std::string_view text = Trim(line);
    return text.empty() || text.front() == '#' || text.front() == ';';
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
            bool kept = body.size() >= old.size() && std::equal(old.begin(), old.end(), body.begin());
            for (size_t j = old.size(); kept && j < body.size(); ++j) kept = IsBlankOrComment(body[j]);
            if (!kept) return "the lines of [" + name + "] changed";
        }
        if (written && !keys) continue;
        for (const auto& entry : before.values[i]) {
            const std::string& k = entry.first;
            if (written && std::any_of(keys->begin(), keys->end(),
                                       [&](const std::string& n) { return NormalKey(n) == NormalKey(k); }))
                continue;
            if (after.ReadValue(name, k) != entry.second) return "the value of " + k + " in [" + name + "] changed";
        }
    }
    return {};
}

} // namespace vellicor::fuzz
