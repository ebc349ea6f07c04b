#pragma once
// The print commands a share's "printing =" line gives it: Samba sets every one of them anew for the
// style named, over what the share had before that line.
#include <optional>
#include <string>

namespace vellicor {

// Whether the parameter (a primary's name, as NormalKey folds it) is one of the commands a style sets.
bool IsPrintCommand(const std::string& NormalName);

// The command of that style ("bsd", as NormalKey folds it); nullopt for a style or name not known here.
std::optional<std::string> PrintCommandOfStyle(const std::string& NormalStyle, const std::string& NormalName);

} // namespace vellicor
