#pragma once
// Share security descriptors (what `sharesec` keeps in share_info.tdb): who may connect to a share,
// and whether for reading or for writing, before the folder's own permissions are looked at.
#include <map>
#include <string>
#include <vector>

#include "AccessLists.h"

namespace vellicor {

struct ShareAce {
    std::string Sid;
    bool Allowed = true;  // false: a DENIED entry
    unsigned Flags = 0;
    unsigned Mask = 0;
};

// The entries of each share in the text `sharesec --view-all` prints, by the share's name in lower
// case. An entry that cannot be read is kept with Sid empty, and so is a share sharesec printed no
// descriptor for (its name alone, as when it cannot open the database).
std::map<std::string, std::vector<ShareAce>> ShareDescriptorsOf(const std::string& Text);

struct ShareRights {
    Tri Read = Tri::Yes, Write = Tri::Yes;
    std::string Why;  // the deciding entries, or what cannot be placed
};

// What a descriptor grants a session: a guest's, or a user's who logged on with a password. Entries
// are applied in order, as Windows and Samba apply them. Only Everyone (S-1-1-0) and Authenticated
// Users (S-1-5-11) are placed; an entry for any other SID makes the answer CannotTell.
ShareRights RightsOf(const std::vector<ShareAce>& Aces, bool Guest);

// Whether the entries are the descriptor Samba uses where none is kept: Everyone, full control.
bool IsDefaultDescriptor(const std::vector<ShareAce>& Aces);

} // namespace vellicor
