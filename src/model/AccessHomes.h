#pragma once
// The share a connection to a name reaches, [homes] included: smbd serves a user's home folder as a
// share named after the user, made from the [homes] section when no share has that name.
#include <optional>
#include <string>

#include "AccessSettings.h"
#include "AccessSystem.h"

namespace vellicor {

// What User reaches by connecting to Name, as smbd finds it: the share of that name; for "homes", or
// the user's own name, the user's home share; for the name of another account, that account's home
// share. A refusal (Refusal set) where [homes] gives the user nothing; nullopt where nothing at all
// answers to the name.
std::optional<ShareAccessSettings> ReachedShare(const AccessReader& Reader, const std::string& Name, const std::string& User,
                                                AccessSystem& System);

// [homes] as the home share User reaches by connecting to "homes": named after the user, its folder
// the user's home folder unless [homes] gives a path; a refusal where the user has no home.
ShareAccessSettings HomeShareOf(const ShareAccessSettings& Homes, const std::string& User, AccessSystem& System);
// The name User's session has under the settings of [homes] (Homes): the given one after the username
// map; a guest keeps its name.
std::string HomesSessionName(const ShareAccessSettings& Homes, const std::string& User, AccessSystem& System);

// Whether the file's share of that name is the [homes] section.
bool IsHomesName(const std::string& Share);

} // namespace vellicor
