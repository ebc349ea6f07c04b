/*
 * Works out which user names listed in the global section get a share modelled on [homes]. The
 * listed sections supply both the template and the names already taken; each remaining name must
 * be a system user to be added. Without a [homes] section or a list of names, the result is empty.
 */
#include "AutoServices.h"

#include <pwd.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "ProfileDocument.h"
#include "SectionListing.h"

namespace vellicor {

namespace {

// The user's home folder; nullopt when the system knows no such user.
std::optional<std::string> HomeOf(const std::string& user) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An unknown user gives a zero return with found left null, so both are tested. The entry's
    // strings lie in buffer, hence the copy on return.
    if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
    return std::string(found->pw_dir ? found->pw_dir : "");
}

std::vector<std::string> NamesOf(const std::string& text) {
    std::vector<std::string> names;
    std::string name;
    // The added blank ends the last name: "alice, bob" gives alice and bob, and runs of separators
    // give no empty names.
    for (const char c : text + " ") {
        if (c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r') {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

} // namespace

std::vector<ListedSection> SharesAddedByAutoServices(std::string_view Bytes, const std::vector<ListedSection>& Listed) {
    std::vector<ListedSection> added;
    // Only the global section's lines name the users: the rest of a large file is not parsed again.
    const auto global = OneSectionOf(Bytes, "global");
    const ProfileDocument document = ProfileDocument::Parse(global ? std::string_view(*global) : Bytes);
    const std::vector<std::string> keys = {"auto services", "preload"};
    const int last = document.LastKeyOf("global", keys);
    // Negative means neither key is set; otherwise it is an index into keys.
    if (last < 0) return added;
    const auto text = document.FindValue("global", keys[static_cast<std::size_t>(last)]);
    const ListedSection* homes = nullptr;
    std::unordered_set<std::string> taken;
    for (const ListedSection& section : Listed) {
        taken.insert(NormalSection(section.name));
        // No break here: the loop must still collect the remaining names into taken.
        if (NormalSection(section.name) == NormalSection("homes")) homes = &section;
    }
    if (!text || !homes) return added;
    for (const std::string& name : NamesOf(*text)) {
        if (taken.count(NormalSection(name))) continue;
        const auto home = HomeOf(name);
        if (!home) continue;
        // A name listed twice is added once.
        taken.insert(NormalSection(name));
        added.push_back({name, homes->path.empty() ? *home : homes->path,
                         homes->comment.empty() ? "Home directory of " + name : homes->comment});
    }
    return added;
}

} // namespace vellicor
