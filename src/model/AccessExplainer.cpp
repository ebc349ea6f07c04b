/*
 * Works out whether one user, coming from one client, can connect to, read and write a Samba
 * share, and keeps the reason for each verdict. ExplainAccess takes the checks in a fixed order,
 * and each check appends a step to the answer through Explanation. A refusal that bars the
 * connection ends the walk at once, while a check that cannot be decided lets it go on. The final
 * answers are folded from the collected steps, so step names are keys as well as labels.
 * AccessSystem supplies what the machine knows: accounts, groups, files and the kept share
 * descriptors.
 */
#include "AccessExplainer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "AccessShareSecurity.h"
#include "AccessUserMap.h"
#include "DocumentFiles.h"
#include "Error.h"
#include "IoError.h"
#include "ProfileDocument.h"

namespace vellicor {

namespace {

// vfs modules known to leave the decision of who may open what to the file system.
const char* const NeutralModules[] = {"recycle", "full_audit", "audit", "extd_audit", "fruit", "streams_xattr",
                                      "catia", "shadow_copy2", "shadow_copy", "btrfs", "glusterfs", "ceph",
                                      "dirsort", "fileid", "linux_xfs_sgid", "offline", "preopen", "readahead",
                                      "time_audit", "xattr_tdb", "default_quota", "expand_msdfs", "worm"};

// Only the permission bits and the setuid, setgid and sticky bits are kept, so a full st_mode such
// as 040755 prints as "0755", and 02770 as "2770".
std::string Octal(unsigned mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

// Empty text, or text that does not begin with a number, gives 0 instead of an exception.
// std::stoul reads base 10 here, so a mode has to arrive as decimal digits: "484" is the mode
// 0744.
unsigned Mask(const AccessValue& value) {
    try {
        return value.Value.empty() ? 0 : static_cast<unsigned>(std::stoul(value.Value));
    } catch (...) {
        return 0;
    }
}

// "name = text", as the line (or Samba's default) gives it.
std::string Said(const AccessValue& value) {
    // A setting found on a line is quoted with the spelling used there, so the reader can find it;
    // a default has no such spelling and goes by its Name.
    const std::string& name = value.FromLine() ? value.Spelt : value.Name;
    return "\"" + name + " = " + (value.Text.empty() ? value.Value : value.Text) + "\"";
}

// Collects the steps of one answer. It holds references only, so the settings and the answer must
// both outlive it, and code that reads answer.Steps directly sees each step as soon as it is
// added.
class Explanation {
public:
    Explanation(const ShareAccessSettings& share, AccessAnswer& answer) : share_(share), answer_(answer) {}

    // Returns false only for a refusal that counts for the connection, which lets callers write
    // "if (!explain.Add(...)) return finish();". CannotTell returns true, so later checks can
    // still find a firm refusal. Pass forConnect as false for steps that bear only on listing,
    // reading, writing or new files. The name, file and line are copied out of by, so it may point
    // to a local value; null means that no setting decided.
    bool Add(const std::string& step, AccessVerdict verdict, std::string reason, const AccessValue* by,
             bool forConnect = true) {
        AccessStep added{step, verdict, std::move(reason), by ? by->Name : "", by ? by->File : "", by ? by->Line : 0,
                         forConnect};
        // A value that comes from no line has nothing to point the reader to, so its own
        // explanation, where there is one, goes into the reason.
        if (by && !by->FromLine() && !by->Why.empty()) added.Reason += " (" + by->Why + ")";
        answer_.Steps.push_back(std::move(added));
        return !(forConnect && verdict == AccessVerdict::Refused);
    }
    const AccessValue& Get(std::string_view name) const { return share_.Get(name); }

private:
    const ShareAccessSettings& share_;
    AccessAnswer& answer_;
};

Tri VerdictTri(AccessVerdict verdict) {
    return verdict == AccessVerdict::Allowed ? Tri::Yes : verdict == AccessVerdict::Refused ? Tri::No : Tri::CannotTell;
}

// The inverse of VerdictTri. The Tri must mean "is allowed", so a test such as "is in invalid
// users" has to be turned round before it comes here.
AccessVerdict VerdictOf(Tri allowed) {
    return allowed == Tri::Yes ? AccessVerdict::Allowed : allowed == Tri::No ? AccessVerdict::Refused : AccessVerdict::CannotTell;
}

// Joins the steps into one verdict: a single refusal gives No, otherwise a single unknown gives
// CannotTell, otherwise Yes. Steps that count for the connection take part each time; the others
// only when connectOnly is false and their name is in also. Renaming a step therefore means
// changing the lists in ExplainAccess too, or the step silently stops counting.
Tri Fold(const std::vector<AccessStep>& steps, bool connectOnly, std::initializer_list<std::string_view> also) {
    Tri result = Tri::Yes;
    for (const AccessStep& step : steps) {
        const bool counts = step.ForConnect || (!connectOnly && std::find(also.begin(), also.end(), step.Step) != also.end());
        if (!counts) continue;
        if (step.Verdict == AccessVerdict::Refused) return Tri::No;
        // No early return here, since a later step may still refuse, and a refusal outweighs an
        // unknown.
        if (step.Verdict == AccessVerdict::CannotTell) result = Tri::CannotTell;
    }
    return result;
}

// These two values turn a name missing from Samba's database into a guest. Both sides go through
// NormalKey, so the comparison does not hang on how the setting was typed.
bool IsGuestMapping(const std::string& value) {
    const std::string word = NormalKey(value);
    return word == NormalKey("bad user") || word == NormalKey("bad password");
}

// With access based share enum, the step that keeps the share out of the user's list: the user
// lists or the share's security descriptor refusing (or not telling).
const AccessStep* BarredBy(const AccessAnswer& answer) {
    // The first match in step order wins. The pointer leads into answer.Steps, so it is good only
    // until the next step is added, as the vector may then move its contents.
    for (const AccessStep& step : answer.Steps)
        if (step.Verdict != AccessVerdict::Allowed &&
            (step.Step == "invalid users" || step.Step == "valid users" || step.Step == "share security"))
            return &step;
    return nullptr;
}

// Whether the share shows in the list of shares the session gets.
void AddListing(Explanation& explain, const ShareAccessSettings& share, bool guestSession, const std::string& user,
                AccessAnswer& answer) {
    const AccessValue& restrictAnonymous = explain.Get("restrict anonymous");
    const AccessValue& browseable = explain.Get("browseable");
    const AccessValue& available = explain.Get("available");
    const AccessValue& enumerated = explain.Get("access based share enum");
    // A guest session owns no home share, even when its name happens to match.
    const bool owner = !guestSession && SameName(share.HomeOf, user);
    // The order of the cases decides which reason is given. A guest who gets no list at all comes
    // first, then the owner rule for home shares, then a share switched off; only after these do
    // access based share enum and browseable count. The steps are added with forConnect false,
    // because a hidden share can still be connected to by name.
    if (guestSession && Mask(restrictAnonymous) >= 2)
        explain.Add("browseable", AccessVerdict::Refused, Said(restrictAnonymous) + ": a guest gets no list of shares",
                    &restrictAnonymous, false);
    else if (!share.HomeOf.empty())
        explain.Add("browseable", owner ? AccessVerdict::Allowed : AccessVerdict::Refused,
                    owner ? "a home share shows in the list of its owner"
                          : "a home share shows only in the list of its owner, " + share.HomeOf,
                    nullptr, false);
    else if (available.Value == "no")
        explain.Add("browseable", AccessVerdict::Refused, Said(available) + ": a share switched off is not in the list of shares",
                    &available, false);
    else if (const AccessStep* barred = BarredBy(answer); barred && enumerated.IsOn() && browseable.IsOn())
        explain.Add("browseable", barred->Verdict,
                    Said(enumerated) + ": the list shows only the shares the user may use, and " + barred->Step +
                        (barred->Verdict == AccessVerdict::Refused ? " refuses this one" : " cannot be told"),
                    &enumerated, false);
    else
        explain.Add("browseable", browseable.IsOn() ? AccessVerdict::Allowed : AccessVerdict::Refused,
                    browseable.IsOn() ? Said(browseable) + ": the share shows in the list of shares"
                                      : Said(browseable) + ": the share does not show in the list of shares; a client that "
                                                           "knows its name still connects",
                    &browseable, false);
    // Each branch above adds exactly one step, so the last step is the listing verdict.
    answer.Listed = VerdictTri(answer.Steps.back().Verdict);
}

// The name Samba works with after the username map, with the map's step.
std::string MappedName(Explanation& explain, const ShareAccessSettings& share, AccessSystem& system, const std::string& given) {
    // Three outcomes lead to a step: the map could not be judged, it has no line for this name
    // (Line is 0), or a line maps it. Without a map in force By is null, and the name passes
    // through with no step. No outcome refuses, so the results of Add need no check.
    const SessionName session = MapSessionName(share, given, system);
    if (!session.By) return given;
    if (!session.CannotTell.empty()) {
        explain.Add("username map", AccessVerdict::CannotTell,
                    (session.By->Name == "username map script" ? Said(*session.By) + ": " : "") + session.CannotTell, session.By);
    } else if (session.Line == 0) {
        explain.Add("username map", AccessVerdict::Allowed, "the username map " + session.By->Value + " leaves " + given + " as it is",
                    session.By);
    } else {
        // The step should lead the reader to the matching line inside the map file, not to the
        // setting that names the map. A copy is changed so that the share's own settings stay as
        // they are.
        AccessValue line = *session.By;
        line.File = session.By->Value;
        line.Line = session.Line;
        explain.Add("username map", AccessVerdict::Allowed,
                    "the username map " + session.By->Value + " maps " + given + " to " + session.Name +
                        ": Samba checks the password of " + session.Name + ", and the steps below judge that name",
                    &line);
    }
    return session.Name;
}

} // namespace

std::optional<std::string> AccessSystem::FileText(const std::string& Path, std::string& Why) {
    // As the document reads a file: a named pipe or a folder is refused, not waited on.
    try {
        std::optional<std::string> text = ReadFileBytes(Path);
        // An empty result without an exception is taken as a missing file, so it gets the system's
        // text for ENOENT. Either way, a caller that receives nullopt finds the cause in Why.
        if (!text) Why = IoErrorText(ENOENT);
        return text;
    } catch (const Error& error) {
        Why = error.what();
        return std::nullopt;
    }
}

const std::map<std::string, std::vector<ShareAce>>* AccessSystem::KeptDescriptors(const std::string& StateDirectory,
                                                                                  std::string& Why) {
    // The descriptors are read once and then kept, failures included: the outer optional says
    // whether reading was tried, the inner one whether it worked. Later calls get the first result
    // and do not look at StateDirectory again, so one AccessSystem must serve a single state
    // directory. The pointer returned leads into this object and must not outlive it.
    if (!kept_) {
        const std::optional<std::string> text = ShareDescriptors(StateDirectory, keptWhy_);
        kept_ = text ? std::optional(ShareDescriptorsOf(*text)) : std::nullopt;
    }
    Why = keptWhy_;
    return *kept_ ? &**kept_ : nullptr;
}

Tri AccessSystem::HasSambaUser(const std::string& Name) {
    const auto users = SambaUsers();
    // An unreadable database is not an empty one. Answering No here would make every user unknown,
    // and so refused or turned into a guest by "map to guest".
    if (!users) return Tri::CannotTell;
    return std::any_of(users->begin(), users->end(), [&](const std::string& user) { return SameName(user, Name); }) ? Tri::Yes
                                                                                                                 : Tri::No;
}

const char* VerdictWord(AccessVerdict Verdict) {
    switch (Verdict) {
    case AccessVerdict::Allowed: return "allowed";
    case AccessVerdict::Refused: return "refused";
    // Leaves the switch for the shared return below, which also gives a word for a value outside
    // the enumeration. With no default case, a compiler can warn when a new verdict is left out.
    case AccessVerdict::CannotTell: break;
    }
    return "cannot tell";
}

AccessAnswer ExplainAccess(const ShareAccessSettings& Share, const AccessQuestion& Question, AccessSystem& System) {
    AccessAnswer answer;
    answer.Share = Share.Share;
    answer.User = Question.User;
    answer.From = Question.From.Address.empty() ? Question.From.Name : Question.From.Address;
    Explanation explain(Share, answer);
    // session becomes true once the user step is passed, and without it no listing step is added.
    // guestSession is fixed at that point, while guest can still turn true later through "guest
    // only": such a user works with the guest account's rights but lists shares as itself.
    bool session = false, guestSession = false, guest = false;  // guest: the guest account's rights, guest only included
    std::string user = Question.User;  // the name Samba works with
    // Each way out of the function goes through here, exactly once, as a second call would add a
    // second listing step. The listing must come before the folds only in the sense that it reads
    // the steps so far; being no connect step, and named in neither list, it does not alter them.
    auto finish = [&] {
        if (session) AddListing(explain, Share, guestSession, user, answer);
        answer.Connect = Fold(answer.Steps, true, {});
        // Reading and writing need a connection that is certain. A refused connection makes both
        // No, and an unknown one makes both CannotTell below, even if a later step refused
        // writing.
        answer.Read = answer.Connect == Tri::Yes ? Fold(answer.Steps, false, {"path", "list", "vfs objects"}) : Tri::No;
        answer.Write = answer.Connect == Tri::Yes ? Fold(answer.Steps, false, {"read only", "path", "write", "vfs objects"}) : Tri::No;
        if (answer.Connect == Tri::CannotTell) answer.Read = answer.Write = Tri::CannotTell;
        return answer;
    };

    // The client: [global]'s lists for every connection (the share's own come once the user is known).
    const HostsDecision global = DecideHosts(ListItems(Share.GlobalHostsAllow.Value), ListItems(Share.GlobalHostsDeny.Value), Question.From);
    // The step points to the list that decided. When both lists are empty no line had a say, so
    // null is passed instead.
    const AccessValue& globalBy = global.ByDeny ? Share.GlobalHostsDeny : Share.GlobalHostsAllow;
    if (!explain.Add("hosts", VerdictOf(global.Allowed), "[global]: " + global.Reason,
                     Share.GlobalHostsAllow.Value.empty() && Share.GlobalHostsDeny.Value.empty() ? nullptr : &globalBy))
        return finish();

    // The user: the username map, Samba's password database, else the guest mapping.
    const AccessValue& mapToGuest = explain.Get("map to guest");
    // "bad user" helps only names missing from the database, whereas "bad password" also covers a
    // known user with a wrong password. That is why this test stands apart from IsGuestMapping.
    const bool badPasswordGuest = NormalKey(mapToGuest.Value) == NormalKey("bad password");
    if (Question.User == GuestUser) {
        guest = true;
        explain.Add("user", AccessVerdict::Allowed, "no user name: a guest connection", nullptr);
    } else {
        user = MappedName(explain, Share, System, Question.User);
        const Tri inSamba = System.HasSambaUser(user);
        const bool listed = inSamba == Tri::Yes;
        // The walk goes on with the name as given, treated as a user and not as a guest. The
        // connection can then end only as CannotTell or, if a later check refuses, as No.
        if (inSamba == Tri::CannotTell) {
            explain.Add("user", AccessVerdict::CannotTell, "cannot read Samba's password database" +
                        (System.SambaUsersNote().empty() ? "" : ": " + System.SambaUsersNote()), nullptr);
        } else if (listed && !System.User(user)) {
            explain.Add("user", AccessVerdict::Refused,
                        user + " is in Samba's password database but has no account on this system", nullptr);
            return finish();
        } else if (listed && Question.WrongPassword && badPasswordGuest) {
            guest = true;
            explain.Add("user", AccessVerdict::Allowed,
                        user + " is in Samba's password database, given a wrong password: " + Said(mapToGuest) +
                            " makes it a guest",
                        &mapToGuest);
        } else if (listed && Question.WrongPassword) {
            explain.Add("user", AccessVerdict::Refused,
                        user + " is in Samba's password database, given a wrong password: " + Said(mapToGuest) +
                            " refuses it (only \"bad password\" makes it a guest)",
                        &mapToGuest);
            return finish();
        } else if (listed) {
            explain.Add("user", AccessVerdict::Allowed,
                        user + " is in Samba's password database (taken to give its own password)", nullptr);
        } else if (IsGuestMapping(mapToGuest.Value)) {
            guest = true;
            explain.Add("user", AccessVerdict::Allowed,
                        user + " is not in Samba's password database: " + Said(mapToGuest) + " makes it a guest",
                        &mapToGuest);
        } else {
            explain.Add("user", AccessVerdict::Refused,
                        user + " is not in Samba's password database, and " + Said(mapToGuest) +
                            " refuses an unknown user",
                        &mapToGuest);
            return finish();
        }
    }
    // From here on the client has a session, so even when a later step refuses the share, finish
    // still says whether the share is listed.
    session = true;
    guestSession = guest;
    // restrict anonymous limits what a guest session may ask of the server, not the shares it takes.
    const AccessValue& restrictAnonymous = explain.Get("restrict anonymous");
    // Changes only the wording of this step, which stays Allowed; AddListing applies the same
    // limit of 2 and adds the refusal of the list itself.
    const bool guestListsNothing = guest && Mask(restrictAnonymous) >= 2;
    if (guest)
        explain.Add("restrict anonymous", AccessVerdict::Allowed,
                    Said(restrictAnonymous) +
                        (guestListsNothing ? ": a guest may not list the server's shares (IPC$ refuses it), but still connects to a share"
                         : Mask(restrictAnonymous) == 1 ? ": only a guest's queries of the user database are refused, not its shares"
                                                        : ": a guest session is not limited"),
                    &restrictAnonymous);

    // The share's own lists, met when the session connects to it.
    const AccessValue& allow = explain.Get("hosts allow");
    const AccessValue& deny = explain.Get("hosts deny");
    // When both of the share's lists come from the same lines as [global]'s, they were judged
    // above, and a second step would only repeat the first. If just one differs, both are judged
    // again, since the decision rests on the pair.
    const auto sameLine = [](const AccessValue& a, const AccessValue& b) { return a.Line == b.Line && a.File == b.File; };
    if (!sameLine(allow, Share.GlobalHostsAllow) || !sameLine(deny, Share.GlobalHostsDeny)) {
        const HostsDecision own = DecideHosts(ListItems(allow.Value), ListItems(deny.Value), Question.From);
        if (!explain.Add("hosts", VerdictOf(own.Allowed), "[" + Share.Share + "]: " + own.Reason, own.ByDeny ? &deny : &allow))
            return finish();
    }

    // The share the name reaches: a home share from [homes], or nothing.
    if (!Share.Refusal.empty()) {
        explain.Add("share", AccessVerdict::Refused, Share.Refusal, nullptr);
        return finish();
    }
    if (!Share.HomeOf.empty())
        explain.Add("share", AccessVerdict::Allowed,
                    "[homes] serves the home folder of " + Share.HomeOf + " (from the system's user database, unless [homes] gives a path) as the share " + Share.Share, nullptr);

    const AccessValue& guestOk = explain.Get("guest ok");
    const AccessValue& guestOnly = explain.Get("guest only");
    const AccessValue& guestAccount = explain.Get("guest account");
    // A guest session needs "guest ok". For a named user, "guest only" has an effect only together
    // with "guest ok"; alone it leaves the user as it is.
    if (guest) {
        if (!explain.Add("guest", guestOk.IsOn() ? AccessVerdict::Allowed : AccessVerdict::Refused,
                         guestOk.IsOn() ? Said(guestOk) + " takes guests, as " + guestAccount.Value
                                        : Said(guestOk) + ": the share takes no guests",
                         &guestOk))
            return finish();
    } else if (guestOnly.IsOn() && guestOk.IsOn()) {
        guest = true;
        explain.Add("guest", AccessVerdict::Allowed, Said(guestOnly) + ": every user works as the guest account " + guestAccount.Value,
                    &guestOnly);
    }

    const AccessValue& available = explain.Get("available");
    if (!explain.Add("available", available.Value == "no" ? AccessVerdict::Refused : AccessVerdict::Allowed,
                     available.Value == "no" ? Said(available) + ": the share is switched off" : "the share is available",
                     &available))
        return finish();

    // The name lists see the user's name, or the guest account's for a guest.
    const std::string listName = guest ? guestAccount.Value : user;
    const auto listedUser = System.User(listName);
    // An account unknown to the system has no groups here, so group entries in the lists are
    // judged against an empty set while the name itself can still match.
    const ListedUser listed{listName, listedUser ? System.GroupNamesOf(*listedUser) : std::vector<std::string>{}};
    // Fills matched with the entry that decided, or the one that could not be judged. The string
    // is shared by all the lists, so a reason has to be built before the next call.
    auto names = [&](const AccessValue& list, std::string& matched) {
        return UserListNames(ListItems(Substituted(list.Value, Share.Share, listName)), listed, matched);
    };
    std::string matched;
    const AccessValue& invalid = explain.Get("invalid users");
    // The two lists treat empty in opposite ways: an empty invalid users bars no one, and an empty
    // valid users admits everyone. Handling it before names is called keeps an empty list from
    // counting as "not in the list".
    const Tri isInvalid = invalid.Value.empty() ? Tri::No : names(invalid, matched);
    // Being in this list refuses, so Yes and No are swapped before they become a verdict.
    // CannotTell stays what it is.
    if (!explain.Add("invalid users", isInvalid == Tri::Yes ? AccessVerdict::Refused : VerdictOf(isInvalid == Tri::No ? Tri::Yes : Tri::CannotTell),
                     isInvalid == Tri::Yes        ? listName + " is in invalid users (\"" + matched + "\")"
                     : isInvalid == Tri::CannotTell ? "cannot tell whether \"" + matched + "\" names " + listName
                     : invalid.Value.empty()        ? "invalid users is empty"
                                                    : listName + " is not in invalid users",
                     &invalid))
        return finish();
    const AccessValue& valid = explain.Get("valid users");
    const Tri isValid = valid.Value.empty() ? Tri::Yes : names(valid, matched);
    if (!explain.Add("valid users", VerdictOf(isValid),
                     valid.Value.empty()          ? "valid users is empty: it names no one and limits no one"
                     : isValid == Tri::Yes        ? listName + " is in valid users (\"" + matched + "\")"
                     : isValid == Tri::CannotTell ? "cannot tell whether \"" + matched + "\" names " + listName
                                                  : listName + " is not in valid users",
                     &valid))
        return finish();
    // Only a note to the reader, which never refuses. A limit of 0 adds no step.
    if (const AccessValue& most = explain.Get("max connections"); Mask(most) > 0)
        explain.Add("max connections", AccessVerdict::Allowed,
                    "at most " + most.Value + " connections at once; how many there are now only the server knows", &most);

    // The share's security descriptor, where one is kept.
    Tri descriptorWrites = Tri::Yes;
    std::string why;
    const auto* descriptors = System.KeptDescriptors(explain.Get("state directory").Value, why);
    const std::string descriptor = "the share's security descriptor (sharesec)";
    std::string key = Share.Share;
    // The descriptors are looked up by share name in lower case, so "Data" is sought as "data".
    // The cast to unsigned char is needed because std::tolower is undefined for negative values.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!descriptors) {
        explain.Add("share security", AccessVerdict::CannotTell, "cannot read the share's security descriptor: " + why, nullptr);
        descriptorWrites = Tri::CannotTell;
    } else if (const auto found = descriptors->find(key); found != descriptors->end() && !IsDefaultDescriptor(found->second)) {
        const ShareRights rights = RightsOf(found->second, guest);
        if (rights.Read == Tri::CannotTell) {
            explain.Add("share security", AccessVerdict::CannotTell, "cannot tell what " + descriptor + " grants: " + rights.Why, nullptr);
            descriptorWrites = Tri::CannotTell;
        } else if (rights.Read == Tri::No) {
            explain.Add("share security", AccessVerdict::Refused, descriptor + " grants this session no reading: " + rights.Why, nullptr);
            return finish();
        } else {
            explain.Add("share security", AccessVerdict::Allowed,
                        descriptor + (rights.Write == Tri::Yes ? " grants reading and writing: " : " grants reading only: ") + rights.Why,
                        nullptr);
            // Reading alone is enough to connect, so a descriptor without write rights does not
            // end the walk; it is carried on to the write verdict.
            descriptorWrites = rights.Write;
        }
    }

    // The identity the file system sees.
    std::string identityName = listName;
    const AccessValue* identityBy = guest ? &guestAccount : nullptr;
    const AccessValue& admins = explain.Get("admin users");
    // Only a certain match gives root. An entry that cannot be judged leaves the user's own
    // identity in place.
    if (!guest && !admins.Value.empty() && names(admins, matched) == Tri::Yes) {
        identityName = "root";
        identityBy = &admins;
    }
    const AccessValue& forceUser = explain.Get("force user");
    if (!forceUser.Value.empty()) {
        identityName = Substituted(forceUser.Value, Share.Share, user);
        identityBy = &forceUser;
    }
    const auto account = System.User(identityName);
    if (!account) {
        explain.Add("identity", AccessVerdict::Refused, "no user " + identityName + " on this system", identityBy);
        return finish();
    }
    // Built after "force user", so the groups are those of the forced account, and the "+" test
    // below asks about that account's membership, not the connecting user's.
    AccessIdentity identity{account->Name, System.GroupName(account->Gid), account->Uid, account->Gid, System.GroupIdsOf(*account)};
    const AccessValue& forceGroup = explain.Get("force group");
    if (!forceGroup.Value.empty()) {
        std::string group = Substituted(forceGroup.Value, Share.Share, user);
        // A leading "+" makes the group conditional. With "+staff", a member of staff gets it as
        // primary group, and anyone else keeps the account's own group; plain "staff" applies to
        // everyone. The sign must come off before the group is looked up.
        const bool ifMember = group.front() == '+';
        if (ifMember) group.erase(0, 1);
        const auto gid = System.GroupId(group);
        if (!gid) {
            explain.Add("identity", AccessVerdict::Refused, "no group " + group + " on this system", &forceGroup);
            return finish();
        }
        const bool member = std::find(identity.Groups.begin(), identity.Groups.end(), *gid) != identity.Groups.end();
        if (!ifMember || member) {
            identity.Gid = *gid;
            identity.Group = group;
            // The forced group also has to be among the groups, as the folder check receives the
            // whole identity.
            if (!member) identity.Groups.push_back(*gid);
            identityBy = &forceGroup;
        }
    }
    answer.IdentityUser = identity.User;
    answer.IdentityGroup = identity.Group;
    explain.Add("identity", AccessVerdict::Allowed, "works on the files as " + identity.User + ":" + identity.Group, identityBy);

    // Reading or writing, as the share sets it for this user.
    bool readOnly = explain.Get("read only").IsOn();
    const AccessValue* writeBy = &explain.Get("read only");
    std::string writeReason = readOnly ? Said(*writeBy) + ": the share is read only" : Said(*writeBy) + ": the share is writeable";
    // The order matters, because the later match wins. With "read only = yes" and a user in both
    // lists, the first pass keeps the share read only and the second makes it writeable. A list
    // that is empty or cannot be judged changes nothing.
    for (const char* listNameOf : {"read list", "write list"}) {
        const AccessValue& list = explain.Get(listNameOf);
        if (list.Value.empty()) continue;
        const Tri in = names(list, matched);
        if (in == Tri::Yes) {
            readOnly = std::string(listNameOf) == "read list";
            writeBy = &list;
            writeReason = listName + " is in " + listNameOf + " (\"" + matched + "\"): " + (readOnly ? "read only" : "writeable");
        }
    }
    AccessVerdict writeVerdict = readOnly ? AccessVerdict::Refused : AccessVerdict::Allowed;
    // The descriptor can only take writing away. A share that is already read only for this user
    // stays refused with its own reason, whatever the descriptor says.
    if (!readOnly && descriptorWrites != Tri::Yes) {
        writeVerdict = descriptorWrites == Tri::No ? AccessVerdict::Refused : AccessVerdict::CannotTell;
        writeReason += descriptorWrites == Tri::No ? ", but the share's security descriptor grants reading only"
                                                   : ", but what the share's security descriptor grants cannot be told";
    }
    explain.Add("read only", writeVerdict, writeReason, writeBy, false);

    // The folder, as that identity.
    const AccessValue& path = explain.Get("path");
    // Here and in the checks for a missing folder or a plain file, the refusal counts for the
    // connection, unlike that of a folder which exists but cannot be entered.
    if (path.Value.empty()) {
        explain.Add("path", AccessVerdict::Refused, "the share has no path", &path);
        return finish();
    }
    // A home share's folder comes from the user database, not from a line (the share step says so).
    const AccessValue* pathBy = Share.HomeOf.empty() || path.FromLine() ? &path : nullptr;
    const std::string folderPath = Substituted(path.Value, Share.Share, listName);
    const FolderAnswer folder = System.Folder(folderPath, identity);
    const std::string how = folder.Computed ? " (worked out from owner, mode and ACLs)" : "";
    const std::string who = identity.User + ":" + identity.Group;
    // An error means the folder could not be judged, not that it is absent, so this comes before
    // the test of Exists and leaves connecting, reading and writing untold unless something else
    // refused.
    if (!folder.Error.empty()) {
        explain.Add("path", AccessVerdict::CannotTell, "cannot look at " + folderPath + ": " + folder.Error, pathBy);
        return finish();
    }
    if (!folder.Exists || !folder.IsFolder) {
        explain.Add("path", AccessVerdict::Refused, folderPath + (folder.Exists ? " is not a folder" : " does not exist"), pathBy);
        return finish();
    }
    const std::string described = folderPath + " (" + folder.Owner + ":" + folder.Group + " " + Octal(folder.Mode) +
                                  (folder.HasAcl ? " with an ACL" : "") + ")";
    // Samba connects to a share whose folder the identity cannot enter; listing and writing fail then.
    explain.Add("path", folder.Traverse ? AccessVerdict::Allowed : AccessVerdict::Refused,
                folder.Traverse ? who + " can enter " + described + how
                                : who + " cannot enter " + (folder.BlockedAt.empty() ? described : folder.BlockedAt) + how +
                                      ": the share connects, but nothing in it can be listed or written",
                pathBy, false);
    // Without entry the refused "path" step already makes both reading and writing No, so these
    // two steps would add nothing.
    if (folder.Traverse) {
        explain.Add("list", folder.Read ? AccessVerdict::Allowed : AccessVerdict::Refused,
                    who + (folder.Read ? " can list " : " cannot list ") + folderPath + how, pathBy, false);
        explain.Add("write", folder.Write ? AccessVerdict::Allowed : AccessVerdict::Refused,
                    who + (folder.Write ? " can create files in " : " cannot create files in ") + folderPath + how, pathBy, false);
    }

    // What the model does not see.
    const AccessValue& vfs = explain.Get("vfs objects");
    std::vector<std::string> deciding;
    // Modules outside NeutralModules may change the outcome in ways not worked out here. Together
    // they add a single CannotTell, which turns a Yes for reading or writing into CannotTell; a
    // refusal found elsewhere still stands, and the connection is not affected.
    for (const std::string& module : ListItems(vfs.Value))
        if (std::none_of(std::begin(NeutralModules), std::end(NeutralModules), [&](const char* n) { return SameName(module, n); }))
            deciding.push_back(module);
    if (!deciding.empty()) {
        std::string list;
        for (const std::string& module : deciding) list += (list.empty() ? "" : " ") + module;
        explain.Add("vfs objects", AccessVerdict::CannotTell,
                    "vfs objects " + list + (std::find(deciding.begin(), deciding.end(), "acl_xattr") != deciding.end()
                                                 ? ": Windows ACLs on the folder decide as well"
                                                 : ": the module may decide access as well"),
                    &vfs, false);
    }

    // The modes new files and folders get.
    const bool inherit = explain.Get("inherit permissions").IsOn();
    // Files start from 0666, plus the owner's execute bit when "map archive" is on. With that bit,
    // a create mask of 0744 and no forced mode, 0766 & 0744 gives 0744.
    const unsigned fileBase = 0666 | (explain.Get("map archive").IsOn() ? 0100 : 0);
    // With "inherit permissions" the masks and forced modes play no part: a folder of mode 0775
    // gives files 0664, or 0764 with "map archive".
    answer.NewFileMode = inherit ? (folder.Mode & 0666) | (fileBase & 0100)
                                 : (fileBase & Mask(explain.Get("create mask"))) | Mask(explain.Get("force create mode"));
    // The folder's setgid bit is added after the mask, so the mask cannot remove it: a directory
    // mask of 0755 in a folder of mode 02770 gives 02755. When permissions are inherited, the
    // whole mode is taken over.
    answer.NewFolderMode = inherit ? folder.Mode & 07777
                                   : (0777 & Mask(explain.Get("directory mask"))) | Mask(explain.Get("force directory mode")) |
                                         (folder.Mode & 02000);
    std::string made = "new files get mode " + Octal(answer.NewFileMode) + ", new folders " + Octal(answer.NewFolderMode);
    const AccessValue* madeBy = inherit ? &explain.Get("inherit permissions") : &explain.Get("create mask");
    if (explain.Get("inherit acls").IsOn()) {
        made += "; the folder's default ACL is given to them as well";
        madeBy = &explain.Get("inherit acls");
    }
    made += explain.Get("inherit owner").IsOn() ? "; they belong to the folder's owner" : ", owned by " + who;
    // Describes what would be created and does not promise that creating works; that is the matter
    // of the write steps. The modes are set only when the walk gets this far, past a folder that
    // was found.
    explain.Add("new files", AccessVerdict::Allowed, made, madeBy, false);
    return finish();
}

} // namespace vellicor
