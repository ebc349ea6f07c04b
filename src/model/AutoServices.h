#pragma once
// The shares Samba adds for the names of "auto services" (or "preload"): a name that no section
// has and that is a user's gets a share made from [homes], as Samba lists it.
#include <string_view>
#include <vector>

#include "SectionListing.h"

namespace vellicor {

// The shares added to Listed (the file's own sections, as ListSectionsOf gives them for Bytes), in
// the order the names stand: [homes]'s path and comment, else the user's home folder and
// "Home directory of NAME". Printers named there are not looked up.
std::vector<ListedSection> SharesAddedByAutoServices(std::string_view Bytes, const std::vector<ListedSection>& Listed);

} // namespace vellicor
