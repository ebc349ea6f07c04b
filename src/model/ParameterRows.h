#pragma once
// Every parameter a section of the working copy can hold, as the installed Samba reads it: one row per
// parameter of the catalogue (its synonyms in the same row), and one per key the section holds that this
// Samba does not know. Edits are staged in the rows and written only by Apply, through the model's
// write rules, so an editor that is left without OK writes nothing.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ParameterCatalogue.h"

namespace vellicor {

enum class ValueSource { Section, Global, Default };

enum ParameterMark : unsigned {
    MarkDeprecated = 1u << 0,
    MarkUnknown = 1u << 1,  // a key this Samba does not know
    MarkSynonym = 1u << 2,  // the file holds another name of the parameter
    MarkInvalid = 1u << 3,  // Samba refuses the section's text and ignores the line
};

struct ParameterRow {
    std::string Name;                          // as the file spells it where it holds it, else the catalogue's
    const SambaParameter* Parameter = nullptr; // the parameter of Name; null for a key this Samba does not know
    std::string Value;                         // the text in the sense of Name
    ValueSource Source = ValueSource::Default;
    unsigned Marks = 0;
    bool Staged = false;                       // changed here, not yet written
};

class ParameterRows {
public:
    // The rows of Section (per-share parameters for a share; global and per-share ones for the global
    // section), in the catalogue's order, then the unknown keys in file order. The catalogue must
    // outlive the rows.
    ParameterRows(std::string FileName, std::string Section, const ParameterCatalogue& Catalogue);

    const std::vector<ParameterRow>& Rows() const { return rows_; }
    const std::string& Section() const { return section_; }

    // The row of a name (any synonym of its parameter, matched as Samba matches keys); none when absent.
    std::optional<std::size_t> RowOf(std::string_view Name) const;

    // Stages Value for the row, Value read in the sense of Name (a name of the row's parameter: an
    // inverse synonym's flag is turned round). Returns what the parameter accepts when it refuses the
    // text (a value Samba cannot read back, or one of another type), staging nothing.
    std::string Set(std::size_t Row, const std::string& Value);
    std::string Set(std::size_t Row, std::string_view Name, const std::string& Value);
    // Stages the removal of every line of the row's parameter: it shows what the section inherits.
    void Reset(std::size_t Row);
    // The value the row's parameter has without a line of the section, in the sense of the row's name.
    const std::string& InheritedValue(std::size_t Row) const { return inherited_[Row].Value; }

    bool Changed() const { return !staged_.empty(); }
    // Writes the staged changes into Section (the section's name now; a rename may have changed it),
    // passing over the settings WrittenElsewhere says another editor writes; no flush.
    void Apply(const std::string& Section, const std::function<bool(const ParameterRow&)>& WrittenElsewhere = {});

private:
    struct Inherited {
        std::string Value;
        ValueSource Source;
    };
    void AddKnownRow(const class ProfileFile& profile, const SambaParameter& primary,
                     const std::unordered_map<std::string, std::string>& spelt);

    std::string file_;
    std::string section_;
    const ParameterCatalogue& catalogue_;
    std::vector<ParameterRow> rows_;
    std::vector<Inherited> inherited_;
    std::unordered_map<std::string, std::size_t> byKey_;
    std::vector<std::size_t> staged_;  // rows in the order they were first staged
    std::unordered_set<std::size_t> removed_;  // staged rows whose lines go
};

} // namespace vellicor
