#pragma once
// The values of the parameters that decide who may use a share, as the installed Samba reads the file,
// each with the line that gives it (or none: Samba's default).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ParameterCatalogue.h"

namespace vellicor {

class SambaViewFile;
class ValuesSambaUses;

struct AccessValue {
    std::string Name;   // the parameter, as Samba spells it
    std::string Value;  // its meaning: "yes"/"no" for flags, decimal for masks, lower case for a word
    std::string File;   // the file whose line gives it; empty for Samba's default
    int Line = 0;       // from 1; 0 with File empty
    std::string Spelt;  // the key as that line spells it
    std::string Text;   // the value as that line (or Samba's default) spells it, for a message
    std::string Why;    // where it comes from when no line of the file gives it (an include, a rule of Samba's)

    bool FromLine() const { return Line > 0; }
    bool IsOn() const { return Value == "yes"; }
};

struct ShareAccessSettings {
    std::string Share;  // as the file spells it
    // Share values, by the name Samba gives the parameter, with their [global] and default fallbacks.
    std::map<std::string, AccessValue, std::less<>> Values;
    // The [global] section's host lists, which every connection meets first.
    AccessValue GlobalHostsAllow, GlobalHostsDeny;
    // For a user's home share made from [homes]: the user it belongs to; empty for any other share.
    std::string HomeOf;
    // Why a connection to the name reaches no share at all; empty when it reaches this one.
    std::string Refusal;

    const AccessValue& Get(std::string_view Name) const;
};

// Reads one configuration file once for any number of shares.
class AccessReader {
public:
    AccessReader(const std::string& File, const ParameterCatalogue& Catalogue);
    ~AccessReader();
    AccessReader(const AccessReader&) = delete;
    AccessReader& operator=(const AccessReader&) = delete;

    // The shares Samba reads from the file, in file order (not the global section).
    std::vector<std::string> Shares() const;
    // Whether Samba reads a share of that name; the name as spelt there.
    bool HasShare(const std::string& Share, std::string& Spelt) const;
    ShareAccessSettings Settings(const std::string& Share) const;

    // The parameters Settings reads (share parameters and global ones).
    static const std::vector<std::string>& ParameterNames();

private:
    struct KeyLine {
        std::string Section;  // normalised; "global" for the global section
        std::string Key;      // normalised
        std::string Spelt, Text;
        int Line = 0;
        std::size_t Position = 0;
    };
    AccessValue ValueOf(const std::string& Section, const std::string& Name) const;
    const KeyLine* LineOf(const std::string& Section, const std::vector<std::string>& Keys, bool Global) const;

    std::string file_;
    const ParameterCatalogue& catalogue_;
    std::unique_ptr<SambaViewFile> view_;
    std::unique_ptr<ValuesSambaUses> values_;  // of view_'s file: its global facts read once, not once a value
    std::vector<KeyLine> lines_;
    std::map<std::string, std::size_t> firstHeader_;  // normalised section -> position of its first header
};

} // namespace vellicor
