// The profile engine's properties under any input: an untouched file comes back byte for byte, and
// one write changes only what it names.
#include <exception>
#include <optional>
#include <sstream>
#include <vector>

#include "Error.h"
#include "FuzzChecks.h"
#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "FileSnapshot.h"
#include "ProfileDocument.h"
#include "ProfileFile.h"
#include "ProfileSyntax.h"

namespace vellicor::fuzz {
namespace {

// Physical lines with their line ends.
std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < bytes.size()) {
        size_t end = bytes.find('\n', from);
        // The end lies just past the line feed, so the lines joined again give the same bytes:
        // "a\n\nb" becomes "a\n", "\n" and "b". A last line without a line feed is kept as it is.
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        lines.emplace_back(bytes.substr(from, end - from));
        from = end;
    }
    return lines;
}

// A line that was altered, not only a new one, appears in added with its new text.
struct Hunk {
    size_t oldCount = 0, newCount = 0;
    std::vector<std::string> added;
};

// The one changed stretch between the common start and the common end of two texts.
Hunk ChangedStretch(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    // The suffix may not run into the prefix. For two equal lines growing to three, the prefix is
    // 2 and the suffix must stay 0, leaving one added line; counting the shared lines twice would
    // make the sizes below wrap around.
    size_t suffix = 0;
    while (suffix + prefix < before.size() && suffix + prefix < after.size() &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    Hunk hunk;
    hunk.oldCount = before.size() - prefix - suffix;
    hunk.newCount = after.size() - prefix - suffix;
    hunk.added.assign(after.begin() + static_cast<long>(prefix), after.end() - static_cast<long>(suffix));
    return hunk;
}

// The value as Samba reads it from a key line: trimmed, each run of blanks read as its first blank.
std::string AsRead(const std::string& value) {
    // " a  b " is trimmed to "a  b" and read as "a b": the second blank is dropped because a blank
    // stands before it.
    const std::string_view trimmed = Trim(value);
    std::string read;
    for (size_t i = 0; i < trimmed.size(); ++i)
        if (i == 0 || !IsBlank(trimmed[i]) || !IsBlank(trimmed[i - 1])) read += trimmed[i];
    return read;
}

// A write must not leave bytes that the engine itself would alter the next time it parses and
// serializes them.
std::string Reparses(const std::string& bytes) {
    if (ProfileDocument::Parse(bytes).Serialize() != bytes) return "the written file does not serialize back unchanged";
    return {};
}

// The names are indexed by op and must keep the order of the cases in CheckWrite. For a rename,
// value is the new section name.
std::string Describe(int op, const std::string& section, const std::string& key, const std::string& value) {
    static const char* names[] = {"set", "delete key", "rename section", "erase section"};
    std::ostringstream out;
    out << names[op] << " [" << section << "] key '" << key << "' value '" << value << "': ";
    return out.str();
}

// Takes a snapshot, makes one write, flushes it, then judges the result from a fresh parse of the
// disk. Returns the first broken property, or an empty text.
std::string CheckWrite(int op, const std::string& path, const std::string& section, const std::string& key,
                       const std::string& value, const std::string& original) {
    ProfileFile file(path);
    // The snapshot and both flags describe the file before the write, so they have to be taken
    // ahead of it.
    const Snapshot before = Take(file);
    bool renamed = false;
    const bool sectionWasThere = file.HasSection(section);
    const bool targetWasThere = op == 2 && file.HasSection(value);
    try {
        switch (op) {
        case 0: file.WriteString(section, key, value); break;
        case 1: file.DeleteKey(section, key); break;
        case 2: renamed = file.RenameSection(section, value); break;
        default: file.EraseSection(section); break;
        }
        file.UpdateFile();
    } catch (const Error&) {
        // Edits made before the refusal may still be in the cache; they are dropped, and the disk
        // must hold the original bytes.
        ProfileFile::ForgetFile(path);
        if (ReadWholeFile(path) != original) return "a refused write changed the file";
        return {};
    }
    const std::string written = ReadWholeFile(path);
    ProfileFile::ForgetFile(path); // read back from disk, not from the cache
    ProfileFile reread(path);
    if (std::string why = Reparses(written); !why.empty()) return why;

    switch (op) {
    case 0: {
        const auto read = reread.ReadValue(section, key);
        if (!read || *read != AsRead(value)) return "reads back '" + read.value_or("(absent)") + "'";
        const Hunk hunk = ChangedStretch(SplitLines(original), SplitLines(written));
        // The key's line, and for a new section its header (and blank lines: before it, and those that
        // end a last line the server would continue onto them, which itself gains a line end).
        size_t filled = 0;
        // Blank lines are not counted, so only lines with content weigh against the limit.
        for (const auto& line : hunk.added) {
            std::string_view text = line;
            if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
            filled += Trim(text).empty() ? 0 : 1;
        }
        // Three is reached when a key goes into a new section after a last line without a line
        // feed: that old line counts as changed, then come the header and the key's line.
        if (filled > 3) {
            std::string added;
            for (const auto& line : hunk.added) added += line;
            return "more lines were added than one key needs:\n" + added;
        }
        // The written key is excused by name; the section's other values and the other sections
        // must read as before.
        return CompareOthers(before, reread, section, std::vector<std::string>{key});
    }
    case 1:
        if (reread.ReadValue(section, key)) return "the key is still there";
        return CompareOthers(before, reread, section, std::vector<std::string>{key});
    case 2: {
        if (!renamed) return written == original ? std::string() : "a rename that did not happen changed the file";
        if (!reread.HasSection(value)) return "the new name is not there";
        // The lines before the first header are the global section's: a rename from or to a global
        // name keeps them there, so only a rename between other names moves a body whole.
        if (!targetWasThere && !SameSection(section, value) && !IsGlobalName(section) && !IsGlobalName(value)) {
            // Checked only if the new name was free: a section already there has lines of its own,
            // so its body need not equal the old one. The match is exact, with no allowance for
            // added blanks or comments.
            for (size_t i = 0; i < before.sections.size(); ++i)
                if (SameSection(before.sections[i], section) && reread.ReadSectionLines(value) != before.bodies[i])
                    return "the renamed section's lines changed";
        }
        std::string why;
        // A rename concerns two sections, the old name and the new, while CompareOthers sets only
        // one apart; hence a loop of its own that skips both.
        for (size_t i = 0; i < before.sections.size() && why.empty(); ++i) {
            const std::string& name = before.sections[i];
            if (SameSection(name, section) || SameSection(name, value)) continue;
            if (reread.ReadSectionLines(name) != before.bodies[i]) why = "the lines of [" + name + "] changed";
        }
        return why;
    }
    default:
        // The global section is exempt from having to disappear. Passing no key names leaves the
        // erased section out of the comparison altogether.
        if (sectionWasThere && !IsGlobalName(section) && reread.HasSection(section)) return "the section is still there";
        return CompareOthers(before, reread, section, std::nullopt);
    }
}

} // namespace

// Tests the parser in memory first, then the same bytes through a file. Reading every section and
// value before the flush shows that reads alone do not cause a rewrite.
std::string CheckUntouchedRoundTrip(std::string_view input) {
    try {
        const std::string bytes(input);
        if (ProfileDocument::Parse(bytes).Serialize() != bytes) return "parse and serialize changed the bytes";
        const std::string path = ScratchFile("untouched.conf");
        WriteWholeFile(path, input);
        ProfileFile file(path);
        const Snapshot shot = Take(file);
        for (const auto& section : shot.sections)
            if (!file.HasSection(section)) return "listed section [" + section + "] is not there";
        file.UpdateFile();
        if (ReadWholeFile(path) != bytes) return "a flush without writes changed the file";
        return {};
    } catch (const std::exception& e) {
        return std::string("threw: ") + e.what();
    }
}

// The first byte picks the operation, the next two the section and key; three NUL-ended texts
// follow, then the file. Leading bytes 0x02 0x80 0x00 mean a rename, the section name taken from
// the first text, and the section's first key if it has one.
std::string CheckOneWrite(std::string_view input) {
    try {
        InputReader in(input);
        const int op = in.Byte() % 4;
        const unsigned char sectionChoice = in.Byte(), keyChoice = in.Byte();
        const std::string sectionText = in.Text(), keyText = in.Text(), value = in.Text();
        const std::string original(in.Rest());

        const std::string path = ScratchFile("write.conf");
        WriteWholeFile(path, original);
        ProfileFile file(path);
        std::vector<std::string> names;
        file.ReadSections(names);
        const std::string section = NameOf(sectionChoice, names, sectionText);
        std::vector<std::string> keys;
        // The keys come from the section just chosen, so the same key byte can name different keys
        // in different sections; a section without keys falls back to the input's text.
        file.ReadSection(section, keys);
        const std::string key = NameOf(keyChoice, keys, keyText);
        std::string why = CheckWrite(op, path, section, key, value, original);
        return why.empty() ? why : Describe(op, section, key, value) + why;
    } catch (const std::exception& e) {
        return std::string("threw: ") + e.what();
    }
}

} // namespace vellicor::fuzz
