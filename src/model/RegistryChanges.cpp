/*
 * Parses two listings into shares and compares them, producing the ordered steps that turn the
 * first into the second. RegistrySharesOf merges repeated sections and keys on the way in, so a
 * later lookup by name has at most one match. Names are compared in normal form, through
 * SectionKey and NormalKey, while the listing's own spelling is kept for the output.
 */
#include "RegistryChanges.h"

#include <algorithm>
#include <optional>

#include "ProfileDocument.h"
#include "ProfileSyntax.h"

namespace vellicor {
namespace {

// Gives the global section one key, so that any spelling IsGlobalName accepts meets the "global"
// entry RegistrySharesOf makes for lines before a header.
std::string SectionKey(std::string_view name) { return IsGlobalName(name) ? "global" : NormalSection(name); }

// Null when no name matches. The pointer goes into shares and holds only while that vector is not
// changed.
const RegistryShare* Find(const std::vector<RegistryShare>& shares, const std::string& name) {
    const std::string key = SectionKey(name);
    const auto found = std::find_if(shares.begin(), shares.end(),
                                    [&](const RegistryShare& share) { return SectionKey(share.Name) == key; });
    return found == shares.end() ? nullptr : &*found;
}

// nullopt means the key is missing, which RegistryChangesBetween must tell apart from a key with
// an empty value.
std::optional<std::string> ValueOf(const RegistryShare& share, const std::string& key) {
    const std::string normal = NormalKey(key);
    for (const auto& [spelt, value] : share.Values)
        if (NormalKey(spelt) == normal) return value;
    return std::nullopt;
}

} // namespace

std::vector<RegistryShare> RegistrySharesOf(std::string_view Listing) {
    std::vector<RegistryShare> shares;
    // The share that takes the key lines that follow. Adding a share can move the vector's
    // elements, so each branch that adds one sets this pointer again.
    RegistryShare* current = nullptr;
    ForEachLogicalLine(Listing, [&](LogicalLine&& line) {
        if (line.kind == LineKind::Header) {
            auto found = std::find_if(shares.begin(), shares.end(), [&](const RegistryShare& share) {
                return SectionKey(share.Name) == SectionKey(line.name);
            });
            // A header seen before continues its earlier share: [a], [b], [a] gives two shares,
            // and the first spelling stays.
            if (found == shares.end()) {
                shares.push_back({line.name, {}});
                current = &shares.back();
            } else {
                current = &*found;
            }
            return;
        }
        if (line.kind != LineKind::Key) return;
        if (!current) {  // lines before any header are the global section's
            // The list is still empty here, as a header would have set current. A later [global]
            // header finds this entry through SectionKey and joins it.
            shares.insert(shares.begin(), {"global", {}});
            current = &shares.front();
        }
        auto& values = current->Values;
        const auto same = std::find_if(values.begin(), values.end(),
                                       [&](const auto& value) { return NormalKey(value.first) == line.normName; });
        // A repeated key keeps its first place and spelling and takes the later value: "Comment =
        // a", then "comment = b", is held as Comment with b.
        if (same == values.end()) values.emplace_back(line.name, line.value);
        else same->second = line.value;
    });
    return shares;
}

std::string ShareText(const RegistryShare& Share) {
    std::string text = "[" + Share.Name + "]\n";
    for (const auto& [key, value] : Share.Values) text += "\t" + key + " = " + value + "\n";
    return text;
}

// Before with [a] x=1, y=2 and [b], against After with [a] x=3 and [c], gives: delete b, unset y
// in a, set x = 3 in a, add c.
std::vector<RegistryChange> RegistryChangesBetween(std::string_view Before, std::string_view After) {
    const std::vector<RegistryShare> before = RegistrySharesOf(Before), after = RegistrySharesOf(After);
    std::vector<RegistryChange> changes;
    for (const RegistryShare& share : before)
        if (!Find(after, share.Name)) changes.push_back({RegistryChange::Kind::DeleteShare, share.Name, {}, {}, {}});
    for (const RegistryShare& now : after) {
        // Changes to a share that stays carry then->Name, the spelling in the listing being
        // changed. A share without a match is left to the last loop, which adds it whole.
        const RegistryShare* then = Find(before, now.Name);
        if (!then) continue;
        // Keys go first: a synonym set below is stored under the primary name a removed key had.
        for (const auto& [key, value] : then->Values)
            if (!ValueOf(now, key)) changes.push_back({RegistryChange::Kind::Unset, then->Name, key, {}, {}});
        // A key Before lacks gives nullopt, which differs from any text, so one test finds both
        // new and changed keys, even a new key with an empty value.
        for (const auto& [key, value] : now.Values)
            if (ValueOf(*then, key) != value)
                changes.push_back({RegistryChange::Kind::Set, then->Name, key, value, {}});
    }
    for (const RegistryShare& now : after)
        if (!Find(before, now.Name))
            changes.push_back({RegistryChange::Kind::AddShare, now.Name, {}, {}, ShareText(now)});
    return changes;
}

std::string DescribeChange(const RegistryChange& Change) {
    switch (Change.What) {
    case RegistryChange::Kind::AddShare: return "add [" + Change.Share + "]";
    case RegistryChange::Kind::DeleteShare: return "delete [" + Change.Share + "]";
    case RegistryChange::Kind::Unset: return "unset [" + Change.Share + "] " + Change.Key;
    case RegistryChange::Kind::Set: return "set [" + Change.Share + "] " + Change.Key + " = " + Change.Value;
    }
    return {};
}

} // namespace vellicor
