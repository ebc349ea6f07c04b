#pragma once
// What the installed Samba said of the bytes a save is about to write. The model only carries it;
// the server library asks testparm (TestparmCheck.h), and the front ends show it.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

struct CheckMessage {
    std::string Text;
    int Line = 0;  // the line of the file it refers to, counted from 1; 0 when none is known
    // Not said of the file as it stood before the edit (CompareWithBefore); true when nothing was
    // compared, since then every message is the edit's to answer for.
    bool New = true;
    // What it says follows from its line alone, in its section, whatever else the file holds (an
    // unknown or deprecated parameter, a global one in a share): the same line in the same section of
    // the file as it was had it too.
    bool OfItsLine = false;
};

struct ConfigurationCheck {
    bool Skipped = false;  // no verdict (no testparm, no check asked for, or Unanswered): Note says why
    // testparm was there but gave no answer (past its limit, ended by a signal): nothing is known of the
    // bytes, so the save stops as for an error (SaveAnyway goes on). Skipped too; Note says how it ran.
    bool Unanswered = false;
    bool Loaded = true;    // false: Samba refuses to load the file (Errors)
    std::vector<CheckMessage> Errors;
    std::vector<CheckMessage> Warnings;  // unknown or deprecated parameters and the like: no reason to stop
    std::string Note;                    // one line for the user, or empty
};

// Checks Bytes as the content of Target (whose folder relative includes are read from).
using ConfigurationChecker = std::function<ConfigurationCheck(const std::string& Bytes, const std::string& Target)>;

// Marks which messages of After are the edit's: those Before did not have, or had fewer times. Messages
// match by their text alone, as a multiset; their lines are left out, since an edit moves lines.
void CompareWithBefore(ConfigurationCheck& After, const ConfigurationCheck& Before);

// The check of Bytes, to be written to Target, against the file as it stood (Before, as read from
// BeforeFile): the result's messages are marked new or not. Before is checked only when it must be:
// when Bytes have errors, or a warning that is not OfItsLine, or one of a line Before did not hold in
// that section; else each warning is old. A message about a line that Before held word for word after
// the one Samba stopped at is not new either: Samba never read it there. Without Before, or with
// Before equal to Bytes, only one check runs (every message new, or none).
ConfigurationCheck CheckAgainstBefore(const ConfigurationChecker& Check, const std::string& Bytes,
                                      const std::string& Target, const std::optional<std::string>& Before,
                                      const std::string& BeforeFile);

// CheckAgainstBefore for After, the check already made of the new bytes, where the bytes are read
// only when what After says needs them: Bytes gives the new bytes, Before the file as it stood (none:
// there is nothing to compare with), SameAsBefore says the two are equal (by their fingerprints).
ConfigurationCheck CompareAgainstBefore(ConfigurationCheck After, const ConfigurationChecker& Check,
                                        const std::function<std::string()>& Bytes,
                                        const std::function<std::optional<std::string>()>& Before, bool SameAsBefore,
                                        const std::string& BeforeFile);

// Whether Samba cannot load the bytes, and one of their errors is new. A file that could not be
// loaded before and gains no error is no worse for the edit.
bool AddsErrors(const ConfigurationCheck& Check);

// Whether the check stops a save: it adds errors, or it gave no answer at all.
bool StopsSave(const ConfigurationCheck& Check);

// How many of Check's messages were there before the edit.
std::size_t OldCount(const std::vector<CheckMessage>& Messages);

} // namespace vellicor
