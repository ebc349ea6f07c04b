#pragma once
// What is wrong or has no effect in a configuration file as a whole, beyond what Samba's testparm
// says of it: parameters this Samba does not know or calls deprecated, global parameters in a share
// (Samba ignores them), keys set twice in a section (the earlier line is dead), a share's header
// given twice, values Samba refuses, keys a later include may override, and included files Samba
// cannot read (missing, or named by the client's details), and where Samba's registry comes in
// (`include = registry`, `config backend = registry`). Each finding names its
// section and line, and may offer a fix that changes only the lines it is about.
#include <string>
#include <string_view>
#include <vector>

#include "ConfigurationCheck.h"
#include "ParameterCatalogue.h"

namespace vellicor {

enum class FindingSeverity { Error, Warning };

enum class FixKind {
    None,
    RenameKey,     // the key gets NewKey, the rest of its line stays
    RemoveLine,    // the line has no effect: it goes
    MoveToGlobal,  // a global parameter in a share: the line goes, the global section gets it
};

struct FindingFix {
    FixKind Kind = FixKind::None;
    std::string NewKey;       // RenameKey
    std::string Description;  // what the fix does, for a button or a menu ("Rename to \"writable\"")
};

struct Finding {
    FindingSeverity Severity = FindingSeverity::Warning;
    std::string Section;  // as the file spells it ("global" for lines before the first header); empty: the file
    int Line = 0;         // the first line it is about, counted from 1; 0 when none is known
    std::string Message;
    FindingFix Fix;
    // The key line the finding is about: its physical lines as they stood, so that a fix refuses to
    // change a file that no longer holds them; the key as spelt and its value as Samba reads it.
    std::vector<std::string> Lines;
    std::string Key, Value;
};

// Our own findings of the file's bytes, in line order. Without a catalogue (no Samba installed) only
// those that need no knowledge of the parameters: keys set twice, headers given twice, includes.
// RegistryShares, when known, are the shares Samba's registry holds, named where the file includes it.
std::vector<Finding> FindingsOf(std::string_view Bytes, const ParameterCatalogue& Catalogue,
                                const std::vector<std::string>* RegistryShares = nullptr);

// The line of the file's [global] section that sets `config backend = registry`: from it on, Samba reads
// its configuration from its registry alone. 0 when the file has none.
int RegistryBackendLine(std::string_view Bytes);
// The first line that reads the registry's global settings in (`include = registry` in [global], the
// one place it has effect); 0 when none does.
int RegistryIncludeLine(std::string_view Bytes);

// Our findings with testparm's errors and warnings, in line order (those without a line first). A
// message of testparm's about a line we already have a finding for is left out: ours says more. A
// skipped check adds nothing (its Note is the caller's to show).
std::vector<Finding> MergedWithTestparm(std::vector<Finding> Own, const ConfigurationCheck& Check,
                                        std::string_view Bytes);

// The name of the catalogue (synonyms included) nearest to Key by edit distance, when near enough to
// be a typing slip; empty otherwise.
std::string NearestKnownName(const ParameterCatalogue& Catalogue, std::string_view Key);

// The finding of Now that is Then after other lines of the file moved: the same kind of fix for the
// same key line of the same section, nearest to Then's line; null when there is none.
const Finding* FindAgain(const std::vector<Finding>& Now, const Finding& Then);

// Applies the finding's fix to FileName (a working copy) through the profile engine, and flushes.
// Only the finding's lines change (a move adds one line to the global section). Throws Error, changing
// nothing, when the file no longer holds those lines as they were, or the finding offers no fix.
void ApplyFindingFix(const std::string& FileName, const Finding& Found);

} // namespace vellicor
