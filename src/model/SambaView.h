#pragma once
// A configuration file as Samba reads it at load time: each "include = FILE" line followed by the
// lines of FILE (Samba reads an included file where its include line stands, relative names from the
// current folder), and each "copy = SECTION" line followed by the lines of SECTION read so far whose
// parameters the section has not set before it (a copy gives the section every value of the source
// that its own lines do not set). Read by the same readers as the file itself, this gives the values
// the server uses; the file stays the only thing a write changes.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ParameterCatalogue.h"
#include "ScratchFiles.h"

namespace vellicor {

enum class IncludeState {
    Read,             // its lines are part of what Samba reads
    Missing,          // no such file, or one that cannot be read: Samba reads nothing in its place
    DependsOnClient,  // the name holds a %-substitution: which file it is depends on the client
    Nested,           // a file already being read: reading it again would never end
};

struct IncludeLine {
    int Line = 0;          // in the file it stands in, from 1
    std::string File;      // empty: the file itself; else the included file that holds the line
    std::string Section;   // as spelt at its header ("global" before the first header)
    std::string Target;    // the value of the line, the name of the file to include
    IncludeState State = IncludeState::Read;
};

struct SambaReading {
    std::string Bytes;                  // what Samba reads, as one text
    std::vector<IncludeLine> Includes;  // every include line met, nested ones too, in reading order
    // The sections whose every header stands in an included file (by NormalSection): the file of the
    // first. The file itself cannot change them.
    std::map<std::string, std::string> IncludedSections;
    bool Expanded = false;              // an include was read or a copy applied: Bytes differ from the file's
};

// Reads Bytes as Samba would, including files from disk. Without a catalogue a copy's parameters are
// told apart by their key's spelling (case and blanks aside), without synonyms. File, when given, is
// the file Bytes are read from: an include of it again is Nested.
SambaReading ReadAsSamba(std::string_view Bytes, const ParameterCatalogue& Catalogue, const std::string& File = "");

// What Samba finds at the name an include line gives (its value), a loop aside.
IncludeState IncludeTargetState(const std::string& Target);

// "depends on the client" and the like, for a message about an include line.
std::string IncludeStateText(IncludeState State);

// The file whose sections are those Samba reads: File itself when nothing is included or copied, else
// a private scratch file holding ReadAsSamba's text, removed (and forgotten by the profile cache) with
// the object. The profile readers read Path(). Its text ends with the shares "auto services" adds
// (AutoServices.h), which the file itself holds no section of.
class SambaViewFile {
public:
    SambaViewFile(const std::string& File, const ParameterCatalogue& Catalogue);
    ~SambaViewFile();
    SambaViewFile(const SambaViewFile&) = delete;
    SambaViewFile& operator=(const SambaViewFile&) = delete;

    const std::string& Path() const { return path_; }
    // Of a file Samba reads as it stands (no include, copy or auto services), nothing is read again:
    // the reading is empty, Bytes too, and not Expanded.
    const SambaReading& Reading() const { return reading_; }
    // The included file that holds Section (NormalSection compared), when the file itself has no header of it.
    std::optional<std::string> IncludedFileOf(const std::string& Section) const;
    // The section's name as the reading spells it at its first header; nullopt when Samba reads no such section.
    std::optional<std::string> SectionAsSpelt(const std::string& Section) const;

private:
    SambaReading reading_;
    std::optional<ScratchFile> scratch_;
    std::string path_;
};

} // namespace vellicor
