#pragma once
// The value the installed Samba would use for one parameter of one section, read from the working
// copy as Samba reads it: the catalogue's meaning of the text, its synonym groups, the parameter's
// class (a global parameter in a share is ignored), the last line among them winning, a share's
// inheritance of the global lines above its header, and the rules Samba applies after loading a
// section ([printers] is printable and not browseable, a share without a path is unavailable, and the
// rules of ValueByLoadRule).
#include <memory>
#include <optional>
#include <string>

#include "ParameterCatalogue.h"

namespace vellicor {

struct ValueInEffect {
    std::optional<std::string> Meaning;  // MeaningOf's form; nullopt when Samba ignores the line or would not know
    std::string Why;                     // where the value comes from, for a message
    // Not empty when the file alone cannot tell (an include or copy after the line that sets it): what it is.
    std::string Unsure;
    // Set when one of Samba's rules after loading decides the value, not the lines as they stand.
    bool ByLoadRule = false;
};

ValueInEffect ValueSambaUses(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                             const SambaParameter& Parameter);

// ValueSambaUses and ValueByLoadRule for many values of one file while it stays as it is: what its global
// section decides for the values of every section (the role of an active directory domain controller,
// the settings held in the registry) is worked out once, not once a value.
class ValuesSambaUses {
public:
    ValuesSambaUses(const std::string& FileName, const ParameterCatalogue& Catalogue);
    ~ValuesSambaUses();
    ValuesSambaUses(const ValuesSambaUses&) = delete;
    ValuesSambaUses& operator=(const ValuesSambaUses&) = delete;

    ValueInEffect Of(const std::string& Section, const SambaParameter& Parameter);
    std::optional<ValueInEffect> ByLoadRule(const std::string& Section, const SambaParameter& Parameter);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// ValueSambaUses with the file's includes and copies applied as Samba applies them (SambaViewFile):
// only an include whose file depends on the client leaves the value Unsure.
ValueInEffect ValueSambaReads(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                              const SambaParameter& Parameter);

// What Samba would give the section if it had no line of its own of the parameter (under any of its
// names): what a copy or an include gives it, else the global value it sees, else the default, with
// the rules after loading; the meaning in the primary's sense, nullopt for no value. The value a line
// may be left out for, because the section gets it anyway.
std::optional<std::string> MeaningWithoutOwnLines(const std::string& FileName, const std::string& Section,
                                                  const ParameterCatalogue& Catalogue, const SambaParameter& Parameter);

// The value, when one of Samba's rules after loading decides it rather than the file's lines as they
// stand: what Samba forces (the role's values, [printers], a share without a path), a share's
// "printing =" over its print commands, a list edited by "+x -y" or kept by an empty text, the realm
// in capitals, a credit limit below one; nullopt where the lines decide.
std::optional<ValueInEffect> ValueByLoadRule(const std::string& FileName, const std::string& Section,
                                             const ParameterCatalogue& Catalogue, const SambaParameter& Parameter);

// Whether Samba keeps the section's line of Key: of a share given under several headers, it keeps the
// parametric options ("name:option") of the last part only, as each header given again drops them.
bool SambaKeepsKey(const std::string& FileName, const std::string& Section, const std::string& Key);

// After a write of Value for Parameter into Section: throws Error naming the parameter, the value
// Samba would use (ValueSambaReads) and why, when that is not Value's meaning. Returns a note when the file alone
// cannot tell (empty otherwise).
std::string CheckTakesEffect(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                             const SambaParameter& Parameter, const std::string& Value);

} // namespace vellicor
