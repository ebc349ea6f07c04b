#pragma once
// Whether a folder is one the running user can trust to write in: no other user can swap what lies on
// the way to it. Root given a user's environment (sudo -E keeps HOME, XDG_RUNTIME_DIR and the rest)
// must not write where that user's folders and links lead.
#include <string>

namespace vellicor {

// True when path is absolute and each part of it that exists is a folder (or a link to one, itself so
// owned and leading to such folders) of the running user's or root's that no one else may write, or
// that is sticky as /tmp is. Parts that do not exist yet would be made by the running user; below a
// part that is a file nothing can be made, so the way ends there.
bool NoOneElseCanChange(const std::string& path);

} // namespace vellicor
