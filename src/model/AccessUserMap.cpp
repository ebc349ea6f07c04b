/*
 * Finds the name a session runs under. The settings decide between a script, a map file and no
 * mapping; only a map file is read, and its lines are then matched against the client's name.
 * Group membership is passed in as a callback, so accounts are looked up only when a group item is
 * reached.
 */
#include "AccessUserMap.h"

#include <algorithm>
#include <string_view>

#include "AccessLists.h"

namespace vellicor {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

} // namespace

UserMapping MapUserName(const std::string& MapText, const std::string& Given,
                        const std::function<std::vector<std::string>(const std::string&)>& GroupsOf) {
    UserMapping mapping{Given, 0};
    int number = 0;
    std::vector<std::string> groups;
    // A flag rather than a test for an empty list, since a name may have no groups; GroupsOf runs
    // at most once per call.
    bool groupsRead = false;
    for (std::size_t start = 0; start < MapText.size();) {
        std::size_t end = MapText.find('\n', start);
        if (end == std::string::npos) end = MapText.size();
        std::string_view line = Trimmed(std::string_view(MapText).substr(start, end - start));
        start = end + 1;
        // Blank and comment lines count too, so Line matches the position in the file.
        ++number;
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        const bool last = line.front() == '!';
        if (last) line.remove_prefix(1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string unix(Trimmed(line.substr(0, equals)));
        if (unix.empty()) continue;
        bool matches = false;
        for (const std::string& item : ListItems(line.substr(equals + 1))) {
            // Compared with the name as given, not with what an earlier line made of it.
            if (item == "*" || SameName(item, Given)) {
                matches = true;
            } else if (item.size() > 1 && (item.front() == '@' || item.front() == '+')) {
                if (!groupsRead) {
                    groups = GroupsOf(Given);
                    groupsRead = true;
                }
                const std::string group = item.substr(1);
                matches = std::any_of(groups.begin(), groups.end(), [&](const std::string& g) { return SameName(g, group); });
            }
            if (matches) break;
        }
        if (!matches) continue;
        mapping = {unix, number};
        if (last) break;
    }
    return mapping;
}

SessionName MapSessionName(const ShareAccessSettings& Settings, const std::string& Given, AccessSystem& System) {
    SessionName session;
    session.Name = Given;
    // A script wins over a map file, which is then not read; Name stays as given.
    if (const AccessValue& script = Settings.Get("username map script"); !script.Value.empty()) {
        // Points at the settings' own value, so Settings must outlive the result.
        session.By = &script;
        session.CannotTell = "a program maps the name, and only running it tells to what";
        return session;
    }
    const AccessValue& map = Settings.Get("username map");
    if (map.Value.empty()) return session;
    session.By = &map;
    std::string why;
    const std::optional<std::string> text = System.FileText(map.Value, why);
    if (!text) {
        session.CannotTell = "cannot read the username map " + map.Value + ": " + why;
        return session;
    }
    const UserMapping mapped = MapUserName(*text, Given, [&](const std::string& name) {
        const auto account = System.User(name);
        // A name without an account has no groups, so group items cannot match it.
        return account ? System.GroupNamesOf(*account) : std::vector<std::string>{};
    });
    session.Name = mapped.Name;
    session.Line = mapped.Line;
    return session;
}

} // namespace vellicor
