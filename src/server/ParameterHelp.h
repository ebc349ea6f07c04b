#pragma once
// The help of each parameter, from the installed smb.conf(5) page as the system formats it: split by
// parameter once, then kept in the cache beside the catalogue, keyed by the page file's identity.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "InstalledSamba.h"

namespace vellicor {

struct ParameterHelpEntry {
    std::string Name;  // as the page names it, "read only"
    std::string Class; // "G" for a global parameter, "S" for a per-share one, empty for a synonym's entry
    std::string Text;  // the paragraph: its text, synonyms and default, without the page's indentation
};

class ParameterHelp {
public:
    ParameterHelp() = default;
    explicit ParameterHelp(std::vector<ParameterHelpEntry> entries);

    bool Empty() const { return entries_.empty(); }
    const std::vector<ParameterHelpEntry>& Entries() const { return entries_; }
    // The entry of a name, matched as Samba matches keys; null when the page has none.
    const ParameterHelpEntry* Find(std::string_view name) const;

private:
    std::vector<ParameterHelpEntry> entries_;
    std::unordered_map<std::string, std::size_t> byKey_;
};

// The text without the overstrikes that man's formatter writes for bold ("b\bb") and underline ("_\bx").
std::string WithoutOverstrike(std::string_view formatted);

// Splits the formatted page (overstrikes allowed) into one entry per parameter of its
// "EXPLANATION OF EACH PARAMETER" part; empty when the text has no such part.
ParameterHelp SplitManPage(std::string_view formatted);

// The cache file's text of a split page, and back (nothing for a damaged or foreign text).
std::string HelpCacheText(std::string_view pageKey, const ParameterHelp& help);
std::optional<ParameterHelp> HelpFromCacheText(std::string_view text, std::string_view pageKey);

struct HelpOptions {
    // Empty: DefaultCacheFolder(); no cache at all when that is empty too.
    std::string CacheFolder;
    std::chrono::milliseconds Limit{20000};
    // Runs man; RunProgram unless a test watches the calls.
    ProgramRunnerFunction Runner;
};

// The help of the installed page: from the cache when the page file is the one split before, else by
// formatting it with man at a fixed width (80 columns) and filling the cache. Empty when man or the page
// is missing, and note then holds one line for the user; note also tells of a cache that could not be
// written.
ParameterHelp LoadParameterHelp(const HelpOptions& options, std::string& note);

// The help of this machine's page, loaded with the default options on the first call.
const ParameterHelp& InstalledHelp();
// Puts this help in place of the page's (the tests' stored excerpt; an empty help with its note).
void InstallHelp(ParameterHelp help, std::string note);
// Why InstalledHelp is empty (after its first call); empty when it is not.
const std::string& InstalledHelpNote();

} // namespace vellicor
