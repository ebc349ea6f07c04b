#pragma once
// What the installed Samba knows of its parameters: every name (synonyms included) with its type,
// class, enumeration words, flags and default. Pure data: src/server fills it by asking testparm;
// the model reads it to show and write values as that Samba reads them. An empty catalogue means
// no Samba was found, and the model falls back to its own table and built-in defaults.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vellicor {

// Samba's value types, as testparm names them (P_BOOL ... P_CHAR).
enum class SambaType { Bool, BoolRev, Integer, Octal, Bytes, Enum, String, UString, List, CmdList, Char };

struct SambaParameter {
    std::string Name;                  // as Samba spells it, e.g. "read only"
    SambaType Type = SambaType::String;
    bool Global = false;               // false: per-share (may also stand in the global section)
    std::vector<std::string> EnumWords; // Enum only: the accepted words, in testparm's order
    // Enum only, beside EnumWords where known: the word testparm prints for each (of words that give
    // one value, the first: "SMB3" for "SMB3_11"); empty where it prints the word itself.
    std::vector<std::string> EnumPrinted;
    bool Deprecated = false;
    bool Synonym = false;              // another name of SynonymOf
    bool Inverse = false;              // a synonym holding the negation (writeable of read only)
    std::string SynonymOf;             // the primary's name, for a synonym
    std::optional<std::string> Default; // testparm's text of the default (the primary's, for a synonym)
};

class ParameterCatalogue {
public:
    ParameterCatalogue() = default;
    ParameterCatalogue(std::string version, std::vector<SambaParameter> parameters);

    bool Empty() const { return parameters_.empty(); }
    const std::string& Version() const { return version_; }
    const std::vector<SambaParameter>& All() const { return parameters_; }

    // The parameter of this name, matched as Samba matches names (case and blanks do not count);
    // null when this Samba does not know it.
    const SambaParameter* Find(std::string_view name) const;
    // The parameter itself, or the one it is a synonym of.
    const SambaParameter& PrimaryOf(const SambaParameter& parameter) const;
    // The primary and all of its synonyms, primary first.
    std::vector<const SambaParameter*> GroupOf(const SambaParameter& parameter) const;

private:
    // Names are kept in their normal form and found in any spelling without making its normal form:
    // a value shown looks up several names, and a file shown looks up thousands.
    struct KeyHasher {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const;
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    template <typename Value> using ByKey = std::unordered_map<std::string, Value, KeyHasher, KeyEqual>;

    std::string version_;
    std::vector<SambaParameter> parameters_;
    ByKey<std::size_t> byKey_;
    // The synonyms of each name, by the name they stand for, in the catalogue's order.
    ByKey<std::vector<std::size_t>> synonymsOf_;
};

// The catalogue of the installed Samba for this process (empty until a front end installs one).
const ParameterCatalogue& InstalledParameters();
void InstallParameters(ParameterCatalogue catalogue);
// Changes with every InstallParameters, so what is derived from the catalogue knows when to renew.
std::uint64_t InstalledParametersGeneration();

} // namespace vellicor
