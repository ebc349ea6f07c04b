/*
 * Reads and edits a configuration file through a parsed document held in a cache shared by path,
 * so objects naming the same file see each other's pending writes. Reads take the cached document
 * and return what its lookups give. Writes first check that the names, and for a single key also
 * the value, can be read back, then edit the document and mark it dirty. Nothing here reaches the
 * disk until UpdateFile, so a caller has to end its changes with that flush.
 */
#include "ProfileFile.h"

#include "ProfileCache.h"

#include "Error.h"
#include "ProfileSyntax.h"

namespace vellicor {

namespace {

// Marks the file dirty before the caller has edited anything, so each check that may throw or
// return early has to come before this call.
ProfileDocument& ForChange(const std::string& path) {
    CachedProfile& profile = CachedFileForWriting(path);
    profile.dirty = true;
    return profile.document;
}

// The reference points into the cached entry, not to a copy, so callers finish with it before they
// write to the same path.
const ProfileDocument& ForReading(const std::string& path) { return CachedFileForReading(path).document; }

// A write that adds the section needs a name its header can hold.
std::string WhyNotAddedSection(const std::string& path, const std::string& section) {
    // An empty result means the write may go ahead. A section that exists skips the name check
    // because no new header is needed for it.
    return ForReading(path).HasSection(section) ? std::string() : WhyNotNewSection(section);
}

} // namespace

ProfileFile::ProfileFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string ProfileFile::ReadString(const std::string& Section, const std::string& Key,
                                    const std::string& Default) const {
    // Default stands in only for an absent key: a line "comment =" yields the empty string, not
    // Default.
    return ForReading(fileName_).FindValue(Section, Key).value_or(Default);
}

std::optional<std::string> ProfileFile::ReadValue(const std::string& Section, const std::string& Key) const {
    return ForReading(fileName_).FindValue(Section, Key);
}

std::optional<std::string> ProfileFile::ReadGlobalValueSeenBy(const std::string& Section, const std::string& Key) const {
    return ForReading(fileName_).FindGlobalValueSeenBy(Section, Key);
}

int ProfileFile::LastGlobalKeySeenBy(const std::string& Section, const std::vector<std::string>& Keys) const {
    return ForReading(fileName_).LastGlobalKeySeenBy(Section, Keys);
}

int ProfileFile::LastKeyOf(const std::string& Section, const std::vector<std::string>& Keys) const {
    return ForReading(fileName_).LastKeyOf(Section, Keys);
}

bool ProfileFile::Unreadable() const { return CachedFileForReading(fileName_).unreadable; }

bool ProfileFile::HasSection(const std::string& Section) const { return ForReading(fileName_).HasSection(Section); }

std::optional<std::string> ProfileFile::SpeltSectionName(const std::string& Section) const {
    return ForReading(fileName_).SpeltName(Section);
}

void ProfileFile::WriteString(const std::string& Section, const std::string& Key, const std::string& Value) {
    std::string why = WhyNotReadable(Key, Value);
    // The stricter check on how a key starts applies only when a new line would be added. Writing
    // "#path" with "/srv" passes WhyNotReadable, but where no such key is found WhyNotNewKey gives
    // a reason and the write throws with the document untouched.
    if (why.empty() && !ForReading(fileName_).FindValue(Section, Key)) why = WhyNotNewKey(Key);
    if (why.empty()) why = WhyNotAddedSection(fileName_, Section);
    if (!why.empty()) throw Error(why);
    ForChange(fileName_).SetValue(Section, Key, Value);
}

void ProfileFile::DeleteKey(const std::string& Section, const std::string& Key) {
    const ProfileDocument& current = ForReading(fileName_);
    if (!current.FindValue(Section, Key)) return; // nothing to change: the file stays as it is
    ForChange(fileName_).RemoveKey(Section, Key);
}

void ProfileFile::EraseSection(const std::string& Section) {
    // ForChange would set dirty even for an absent section, so the entry is fetched directly and
    // marked only once the section is found.
    CachedProfile& profile = CachedFileForWriting(fileName_);
    if (!profile.document.HasSection(Section)) return;
    profile.dirty = true;
    profile.document.RemoveSection(Section);
}

void ProfileFile::ReadSections(std::vector<std::string>& List) const {
    List = ForReading(fileName_).SectionNames();
}

void ProfileFile::ReadSection(const std::string& Section, std::vector<std::string>& List) const {
    List = ForReading(fileName_).KeyNames(Section);
}

std::vector<std::string> ProfileFile::KeysUnderLastHeader(const std::string& Section) const {
    return ForReading(fileName_).KeyNamesOfLastPart(Section);
}

void ProfileFile::ReadSectionValues(const std::string& Section, std::vector<std::string>& List) const {
    // A key "path" with the value "/srv" is added as "path=/srv", while "comment =" is left out,
    // so the list can be shorter than the one from ReadSection.
    for (const auto& [key, value] : ForReading(fileName_).KeyValues(Section))
        if (!value.empty()) List.push_back(key + "=" + value);
}

void ProfileFile::WritePrivateProfileSection(const std::string& Section, const std::vector<std::string>& Lines) {
    if (std::string why = WhyNotAddedSection(fileName_, Section); !why.empty()) throw Error(why);
    ForChange(fileName_).ReplaceKeys(Section, Lines);
}

std::vector<std::string> ProfileFile::ReadSectionLines(const std::string& Section) const {
    return ForReading(fileName_).BodyLines(Section);
}

void ProfileFile::WriteSectionLines(const std::string& Section, const std::vector<std::string>& Lines) {
    // Only the section name is checked; Lines are handed to the document as given.
    if (std::string why = WhyNotAddedSection(fileName_, Section); !why.empty()) throw Error(why);
    ForChange(fileName_).ReplaceBody(Section, Lines);
}

bool ProfileFile::RenameSection(const std::string& OldName, const std::string& NewName) {
    CachedProfile& profile = CachedFileForWriting(fileName_);
    // An absent OldName returns false before NewName is looked at, so an unusable new name throws
    // only when there is a section to rename.
    if (!profile.document.HasSection(OldName)) return false;
    if (std::string why = WhyNotNewSection(NewName); !why.empty()) throw Error(why);
    const bool renamed = profile.document.Rename(OldName, NewName);
    // Keeps a mark left by earlier unflushed writes: with dirty true and renamed false it stays
    // true, where a plain assignment would clear it and the flush could miss those writes.
    profile.dirty = profile.dirty || renamed;
    return renamed;
}

bool ProfileFile::CopySection(const std::string& Source, const std::string& NewName) {
    CachedProfile& profile = CachedFileForWriting(fileName_);
    if (!profile.document.HasSection(Source)) return false;
    if (std::string why = WhyNotNewSection(NewName); !why.empty()) throw Error(why);
    // HasSection matches names without regard to case, so copying "data" to "DATA" is refused as
    // well.
    if (profile.document.HasSection(NewName)) throw Error("Section " + NewName + " already exists");
    const bool copied = profile.document.CopySection(Source, NewName);
    profile.dirty = profile.dirty || copied;
    return copied;
}

bool ProfileFile::ReplaceSection(const std::string& Target, const std::string& Source) {
    CachedProfile& profile = CachedFileForWriting(fileName_);
    if (!profile.document.HasSection(Source) || !profile.document.HasSection(Target)) return false;
    if (std::string why = WhyNotNewSection(Target); !why.empty()) throw Error(why);
    const bool replaced = profile.document.ReplaceSection(Target, Source);
    profile.dirty = profile.dirty || replaced;
    return replaced;
}

void ProfileFile::RewriteText(const std::function<std::string(const std::string&)>& Change) {
    CachedProfile& profile = CachedFileForWriting(fileName_);
    // The new document is complete before the cached one is replaced, so an exception from Change
    // leaves both the text and the dirty mark as they were.
    ProfileDocument rewritten = ProfileDocument::Parse(Change(profile.document.Serialize()));
    profile.document = std::move(rewritten);
    profile.dirty = true;
}

void ProfileFile::UpdateFile() { FlushCachedFile(fileName_); }

void ProfileFile::ForgetFile(const std::string& fileName) { ForgetCachedFile(fileName); }

} // namespace vellicor
