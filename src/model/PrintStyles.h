#pragma once
// The print commands a share's "printing =" line gives it: Samba sets them anew for the style named,
// over what the share had before that line (a style without commands to pause and resume leaves those
// as they were).
#include <optional>
#include <string>

namespace vellicor {

// Whether the parameter (a primary's name, as NormalKey folds it) is one of the commands a style sets.
bool IsPrintCommand(const std::string& NormalName);

// The command of that style ("bsd", as NormalKey folds it); nullopt for a style or name not known here,
// and for a command the style leaves as it was.
std::optional<std::string> PrintCommandOfStyle(const std::string& NormalStyle, const std::string& NormalName);

} // namespace vellicor
