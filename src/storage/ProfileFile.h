#pragma once
// The profile engine: INI-style access to a configuration file that keeps every byte the caller
// did not change. A ProfileFile holds only the file name; the parsed file lives in a process-wide
// cache keyed by path, parsed once and re-read when the file changes on disk. Writes change the
// cache; UpdateFile() (the flush) writes the file out through a temporary file and a rename.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

class ProfileFile {
public:
    explicit ProfileFile(std::string fileName);
    virtual ~ProfileFile() = default;

    const std::string& FileName() const { return fileName_; }

    // Value of Key in Section as Samba reads it (names match as Samba matches them: sections by their
    // Unicode upper case, any spelling of "global" or "globals" being the global section, which also
    // holds the keys before the first header; keys without regard to case and blanks); Default when
    // the key is absent. A key given twice reads as its last occurrence. No length limit.
    std::string ReadString(const std::string& Section, const std::string& Key,
                           const std::string& Default) const;

    // The same, telling an absent key (nullopt) from an empty value ("comment =").
    std::optional<std::string> ReadValue(const std::string& Section, const std::string& Key) const;

    // The global section's value of Key as Section sees it: Samba copies the global per-share values
    // into a share when it reads the share's first header, so only the global lines before it count.
    // When Section is absent (a new one goes at the end), the global section's value.
    std::optional<std::string> ReadGlobalValueSeenBy(const std::string& Section, const std::string& Key) const;

    // The index in Keys of the key whose line comes last in Section, the one Samba applies when a
    // setting is given under several names or on several lines; -1 when none of them is present.
    int LastKeyOf(const std::string& Section, const std::vector<std::string>& Keys) const;
    // The same among the global section's lines that Section sees (those before its first header).
    int LastGlobalKeySeenBy(const std::string& Section, const std::vector<std::string>& Keys) const;

    // Whether the file exists but cannot be read: it then reads as empty, and is never written.
    bool Unreadable() const;

    // Whether the file has the section (the global section also when only lines before the first header
    // hold its keys).
    bool HasSection(const std::string& Section) const;
    // The section's name as ReadSections lists it; none when the file has no such section.
    std::optional<std::string> SpeltSectionName(const std::string& Section) const;

    // Replaces the value on the key's last line (the one Samba applies), keeping that line's spelling,
    // indentation and spacing; earlier lines of the key stay as they are. Else adds the key after the
    // section's last key line (ahead of include lines that end it), else adds the section at the end
    // of the file (the global section before the first header).
    // Throws Error("Unable to write to <file>") when the file cannot be read for the change (as do
    // all the other writes). Throws Error, changing nothing, for a key or value Samba could not read
    // back as written: a value holding CR, LF, NUL or Ctrl-Z or ending in "", a key that is empty,
    // starts with "[", "#" or ";", or holds "=", LF, NUL or Ctrl-Z; a new section whose name holds "]"
    // or LF (the writes that add a section and RenameSection refuse such a name too).
    void WriteString(const std::string& Section, const std::string& Key, const std::string& Value);

    // Removes every line of the key (a continued key whole); nothing when absent.
    void DeleteKey(const std::string& Section, const std::string& Key);

    // Removes the header and every line of the section (all of its headers when given twice). The
    // comments and blank lines that close it stay: they usually introduce what follows.
    void EraseSection(const std::string& Section);

    // Clears List, then adds every section name as Samba reads it, in file order, each once: the global
    // section where its first header stands, as spelt there, or as "global" first when only lines
    // before the first header hold its keys.
    void ReadSections(std::vector<std::string>& List) const;

    // Clears List, then adds the section's key names as spelt in the file, in file order.
    void ReadSection(const std::string& Section, std::vector<std::string>& List) const;
    // The key names under the section's last header, as spelt there (a name given twice twice).
    std::vector<std::string> KeysUnderLastHeader(const std::string& Section) const;

    // Appends "key=value" for each key of the section whose value is not empty (List not cleared).
    void ReadSectionValues(const std::string& Section, std::vector<std::string>& List) const;

    // Lines are "key=value" texts; replaces the section's whole content (up to the comments and blank
    // lines that close it), or adds the section at the end; with no lines the section stays as an empty
    // header. New lines take the indentation and spacing of the section's last key line. A line ending
    // in "\" is followed by an empty line for each closing "\", so it stands alone.
    void WritePrivateProfileSection(const std::string& Section, const std::vector<std::string>& Lines);

    // Every body line of the section exactly as it stands (comments, blank lines, continuations and
    // lines that are not keys included), without line ends; empty when the section is absent. Of a
    // header given again, the comments and blank lines that close its later parts are left out (they
    // introduce what follows them); of the global lines before the first header, those from its first
    // to its last line that is neither blank nor a comment.
    std::vector<std::string> ReadSectionLines(const std::string& Section) const;

    // Replaces the section's body with Lines (raw, as ReadSectionLines gives them); adds the section
    // at the end when absent. Keeps the header line; a header given again goes, the comments closing
    // its part staying. A last line ending in "\" is followed by an empty line, so it does not continue
    // onto the header after it.
    void WriteSectionLines(const std::string& Section, const std::vector<std::string>& Lines);

    // Changes only the header text of OldName to NewName, where it stands; false when OldName is absent
    // or has no header (global keys before the first header stay global).
    // A section already named NewName becomes one section with it: erase that first to replace it.
    bool RenameSection(const std::string& OldName, const std::string& NewName);

    // Adds a copy of the section's lines (its header, its body up to the comment lines right above the
    // next header, and the comment lines right above its own header) under NewName right after the source's
    // first header and its body, where it sees the same global values; the lines of a header given
    // again follow in the copy's body. False when Source is absent or has no header. Throws Error for
    // a name RenameSection refuses and for a NewName the file holds.
    bool CopySection(const std::string& Source, const std::string& NewName);

    // Source becomes the section named Target, which goes as EraseSection erases it, together with the
    // comment lines right above its header. A share stays where Source stands,
    // every line of it kept; onto the global section, Source's body goes under the global header where
    // that stands, since each share sees only the global values above it. False when either is absent.
    bool ReplaceSection(const std::string& Target, const std::string& Source);

    // Rewrites the whole text: Change is given the text as it stands (writes not yet flushed included)
    // and gives the new one, read as any file is read, for the flush to write. Throws Error("Unable to
    // write to <file>") when the file cannot be read for a change; a Change that throws changes nothing.
    void RewriteText(const std::function<std::string(const std::string&)>& Change);

    // The flush: every earlier write of this file is on disk afterwards (nothing when unchanged).
    // Throws Error("Unable to write to <file>") when it cannot be written; the writes stay pending.
    void UpdateFile();

    // Drops the cached copy of a file (used after the file was deleted), unflushed writes included.
    static void ForgetFile(const std::string& fileName);

private:
    std::string fileName_;
};

// One operation made of many calls (a listing of every section, the load of a service): while one
// lives, each file is looked at on disk once, at its first call, instead of at every call; a change
// made by another program during it shows at the next operation. Scopes nest; the outermost counts.
class ProfileOperationScope {
public:
    ProfileOperationScope();
    ~ProfileOperationScope();
    ProfileOperationScope(const ProfileOperationScope&) = delete;
    ProfileOperationScope& operator=(const ProfileOperationScope&) = delete;
};

} // namespace vellicor
