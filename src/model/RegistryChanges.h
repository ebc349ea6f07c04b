#pragma once
// Samba's registry configuration as text: the shares of a listing in smb.conf form (what `net conf
// list` prints, and what the model writes when it edits a copy of it), and the changes that turn one
// listing into another, one share or one parameter at a time, for `net conf` to make.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellicor {

struct RegistryShare {
    std::string Name;  // as the listing spells it ("global" for its global settings)
    // Key as spelt and value as Samba reads it, in the order of the listing; a key given twice once,
    // with its last value.
    std::vector<std::pair<std::string, std::string>> Values;
};

// The shares of a listing, in its order; a share given twice is one, its lines together.
std::vector<RegistryShare> RegistrySharesOf(std::string_view Listing);

// The share in smb.conf form, as `net conf import` reads it.
std::string ShareText(const RegistryShare& Share);

struct RegistryChange {
    enum class Kind { AddShare, DeleteShare, Unset, Set };
    Kind What = Kind::Set;
    std::string Share;
    std::string Key, Value;  // Unset, Set
    std::string Text;        // AddShare: the share in smb.conf form, with every value it has
};

// What turns Before into After: shares that went, then per share the keys that went and the values
// that are new or changed, then the shares that are new. Shares and keys match as Samba matches them
// (case, blanks); a value that reads the same is no change.
std::vector<RegistryChange> RegistryChangesBetween(std::string_view Before, std::string_view After);

// One line for the user: "set [data] comment = Data", "delete [old]".
std::string DescribeChange(const RegistryChange& Change);

} // namespace vellicor
