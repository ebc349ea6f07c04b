#pragma once
// What a section's parameters are as the server has them, for show and get: each value with the
// name the file spells it by and where it comes from (the section, the global section, the default).
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

class Document;
struct DocumentSettings;
class SambaViewFile;

// The section named on the command line as Samba reads the document (its included files too): "global"
// for any spelling of the global section, else the name as spelt at its first header. Throws Error
// naming the document's source when Samba reads no such section.
std::string SectionSambaReads(const Document& Doc, const SambaViewFile& View, const std::string& Section);
// Loads the document's settings from what Samba reads (the view), for TableValues: the global section,
// the default service and, for a share, the share.
void LoadAsSambaReads(Document& Doc, const SambaViewFile& View, const std::string& Section);

struct ShownValue {
    std::string Name;                 // canonical: the table's primary name, or Samba's
    std::optional<std::string> Spelt; // as the file spells the key that gives the value; none for a default
    std::string Value;
    std::string From;                 // "section", "global" or "default"
};

// Every field of the table for the section loaded into Settings (Globals, or CurrentService after
// LoadService), by its primary name; a field without a value is left out, unless the file sets it, to
// an empty value.
std::vector<ShownValue> TableValues(const DocumentSettings& Settings, const std::string& WorkFile,
                                    const std::string& Section);
// The keys the section sets that the table has no row for, as the file has them.
std::vector<ShownValue> OtherKeys(const std::string& WorkFile, const std::string& Section);
// The value of one parameter (any name Samba or the table knows, or a key the section sets) as Samba
// would use it, in testparm's form ("Yes", "0744", "USER"); nullopt for a name nobody knows.
std::optional<ShownValue> ValueOf(const DocumentSettings& Settings, const std::string& WorkFile, const std::string& Section,
                                  const std::string& Key);

// ValueOf for many parameters of one file: the file's lines and its sections' key spellings are read
// once, not once a value.
class ShownValueReader {
public:
    explicit ShownValueReader(const std::string& WorkFile);
    ~ShownValueReader();
    ShownValueReader(const ShownValueReader&) = delete;
    ShownValueReader& operator=(const ShownValueReader&) = delete;

    std::optional<ShownValue> ValueOf(const DocumentSettings& Settings, const std::string& Section, const std::string& Key);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vellicor
