#include "AccessHomes.h"

#include "AccessExplainer.h"
#include "AccessLists.h"
#include "AccessUserMap.h"

namespace vellicor {

namespace {

// [homes] as the home share of an account, named as the client asked.
ShareAccessSettings HomeShare(ShareAccessSettings settings, const std::string& name, const SystemUser& account) {
    settings.Share = name;
    settings.HomeOf = account.Name;
    AccessValue& path = settings.Values["path"];
    if (path.Value.empty()) {
        path.Value = path.Text = account.Home;
        path.File.clear();
        path.Line = 0;
        path.Why.clear();
    }
    return settings;
}

} // namespace

bool IsHomesName(const std::string& Share) { return SameName(Share, "homes"); }

ShareAccessSettings HomeShareOf(const ShareAccessSettings& Homes, const std::string& User, AccessSystem& System) {
    if (User == GuestUser) {
        ShareAccessSettings refused = Homes;
        refused.Refusal = "a guest has no home share: [homes] serves only users who log on with a name";
        return refused;
    }
    const auto account = System.User(User);
    if (account && !account->Home.empty()) return HomeShare(Homes, User, *account);
    ShareAccessSettings refused = Homes;
    refused.Share = User;
    refused.Refusal = account ? User + " has no home folder in the system's user database, so [homes] gives no share"
                              : User + " has no account on this system, so [homes] gives no share";
    return refused;
}

std::string HomesSessionName(const ShareAccessSettings& Homes, const std::string& User, AccessSystem& System) {
    return User == GuestUser ? User : MapSessionName(Homes, User, System).Name;
}

std::optional<ShareAccessSettings> ReachedShare(const AccessReader& Reader, const std::string& Name, const std::string& User,
                                                AccessSystem& System) {
    std::string spelt, homes;
    const bool hasHomes = Reader.HasShare("homes", homes);
    const bool guest = User == GuestUser;
    const ShareAccessSettings homesSettings = hasHomes ? Reader.Settings(homes) : ShareAccessSettings{};
    // The session's name: the given one after the username map.
    const std::string session = hasHomes ? HomesSessionName(homesSettings, User, System) : User;
    // "homes", and the session's own name, reach the home share smbd made for the session at logon: a
    // share of the user's name where there is one.
    if (hasHomes && (IsHomesName(Name) || (!guest && SameName(Name, session)))) {
        if (!guest && Reader.HasShare(session, spelt)) return Reader.Settings(spelt);
        ShareAccessSettings home = HomeShareOf(homesSettings, session, System);
        if (!IsHomesName(Name) && home.Refusal.empty()) home.Share = Name;
        return home;
    }
    if (Reader.HasShare(Name, spelt)) return Reader.Settings(spelt);
    if (!hasHomes) return std::nullopt;
    // Another name: the home share of the account of that name, or of the name the map makes of it
    // (the share is then named after the account).
    std::string owner = Name;
    auto account = System.User(owner);
    if (!account) {
        owner = MapSessionName(homesSettings, Name, System).Name;
        account = System.User(owner);
    }
    if (!account || account->Home.empty() || account->Home == "/") return std::nullopt;
    return HomeShare(homesSettings, owner, *account);
}

} // namespace vellicor
