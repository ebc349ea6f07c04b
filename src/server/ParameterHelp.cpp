/*
 * Gets the explanation of each smb.conf parameter out of the manual page as man formats it, and
 * keeps the split result in the cache folder. LoadParameterHelp asks man where the page is,
 * derives a key from that file's stat data, and takes the cached entries when they carry the same
 * key; otherwise it formats the page, splits it and stores the entries. Problems are told through
 * the note rather than thrown by this code. InstalledHelp and InstalledHelpNote share one
 * process-wide result, loaded at the first call of either unless InstallHelp has put one there
 * before.
 */
#include "ParameterHelp.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "CacheRecords.h"
#include "CatalogueCache.h"
#include "ProfileDocument.h"

namespace vellicor {

namespace {

constexpr std::string_view HelpFormat = "vellicor parameter help 1";
constexpr std::string_view HelpFile = "smb.conf.5-help.cache";
constexpr std::string_view PartTitle = "EXPLANATION OF EACH PARAMETER";
// man indents an entry's name by 7 columns and its paragraph by 11.
constexpr std::size_t NameIndent = 7;
constexpr std::size_t TextIndent = 11;

// The lines are views into text, which must outlive them. A final line end adds no empty line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Counts spaces only. A line of nothing but spaces has its whole length as indent, so seven spaces
// would look like a name's line: SplitManPage tests Blank first.
std::size_t IndentOf(std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? line.size() : first;
}

bool Blank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// The paragraph's lines without the page's indentation and without blank lines at either end or twice.
std::string ParagraphOf(const std::vector<std::string_view>& lines) {
    std::string text;
    // A blank line is only noted here and written once another text line follows, which drops
    // those at both ends and joins repeated ones: "", "a", "", "", "b", "" becomes "a\n\nb\n".
    bool blankPending = false;
    for (std::string_view line : lines) {
        if (Blank(line)) {
            blankPending = !text.empty();
            continue;
        }
        if (blankPending) text += '\n';
        blankPending = false;
        // Takes off at most 11 columns, so a line indented by 15 keeps 4 and nested lists and
        // examples hold their shape; a shallower line loses just the spaces it has.
        line.remove_prefix(std::min(IndentOf(line), TextIndent));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        text.append(line);
        text += '\n';
    }
    return text;
}

// "name (G)" as name and class; a synonym's entry has no class.
ParameterHelpEntry EntryNamed(std::string_view header) {
    while (!header.empty() && header.back() == ' ') header.remove_suffix(1);
    ParameterHelpEntry entry;
    // The size test leaves at least one character for the name. "workgroup (G)" has 13 characters:
    // " (" is found at 9, the class at 11, and cutting 4 leaves "workgroup". Other endings in
    // brackets stay part of the name.
    if (header.size() > 4 && header.substr(header.size() - 4, 2) == " (" && header.back() == ')' &&
        (header[header.size() - 2] == 'G' || header[header.size() - 2] == 'S')) {
        entry.Class = std::string(1, header[header.size() - 2]);
        header.remove_suffix(4);
    }
    entry.Name = std::string(header);
    return entry;
}

// The page file's identity, so an upgraded page is split again.
std::string PageKey(const std::string& path) {
    struct stat info {};
    // An empty key makes LoadParameterHelp neither read nor write the cache, as nothing would tell
    // a changed page from the old one.
    if (::stat(path.c_str(), &info) != 0) return {};
    return path + " " + std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + " " +
           std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + " " +
           std::to_string(info.st_mtim.tv_nsec);
}

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

} // namespace

ParameterHelp::ParameterHelp(std::vector<ParameterHelpEntry> entries) : entries_(std::move(entries)) {
    // The index holds positions in entries_, so entries_ must not be reordered afterwards. Find
    // has to pass names through the same NormalKey.
    for (std::size_t i = 0; i < entries_.size(); ++i) byKey_.emplace(NormalKey(entries_[i].Name), i);
}

const ParameterHelpEntry* ParameterHelp::Find(std::string_view name) const {
    const auto found = byKey_.find(NormalKey(name));
    return found == byKey_.end() ? nullptr : &entries_[found->second];
}

// Bold "N\bN" becomes "N" and underlined "_\bx" becomes "x". A backspace with nothing before it is
// dropped.
std::string WithoutOverstrike(std::string_view formatted) {
    std::string text;
    text.reserve(formatted.size());
    for (char c : formatted) {
        // A backspace takes back the character before it: what follows is printed over it.
        if (c == '\b') {
            if (!text.empty()) text.pop_back();
        } else {
            text += c;
        }
    }
    return text;
}

ParameterHelp SplitManPage(std::string_view formatted) {
    const std::string plain = WithoutOverstrike(formatted);
    std::vector<ParameterHelpEntry> entries;
    std::vector<std::string_view> paragraph;
    bool inPart = false;
    // Ends the entry being collected. Its lines are views into plain, and ParagraphOf copies them.
    // Before the first entry there is nothing to end.
    auto close = [&] {
        if (!entries.empty()) entries.back().Text = ParagraphOf(paragraph);
        paragraph.clear();
    };
    for (std::string_view line : LinesOf(plain)) {
        if (!inPart) {
            inPart = line.substr(0, PartTitle.size()) == PartTitle;
            continue;
        }
        if (!Blank(line) && IndentOf(line) == 0) break;  // the next part of the page
        // Only an indent of exactly 7 starts an entry; other lines, blank ones included, go to the
        // entry before, and those ahead of the first name are dropped.
        if (!Blank(line) && IndentOf(line) == NameIndent) {
            close();
            entries.push_back(EntryNamed(line.substr(NameIndent)));
        } else if (!entries.empty()) {
            paragraph.push_back(line);
        }
    }
    // No further name follows the last entry, so its text is set here.
    close();
    return ParameterHelp(std::move(entries));
}

// HelpFromCacheText reads the fields back in this same order: the page once, then name, class and
// text for each entry. A change to one needs the same change in the other.
std::string HelpCacheText(std::string_view pageKey, const ParameterHelp& help) {
    RecordWriter writer(HelpFormat);
    writer.Field("page", pageKey);
    for (const ParameterHelpEntry& entry : help.Entries()) {
        writer.Field("name", entry.Name);
        writer.Field("class", entry.Class);
        writer.Field("text", entry.Text);
    }
    return writer.Finish();
}

// All or nothing: another page's key, a missing field, something left over or no entries at all
// gives nothing, and LoadParameterHelp then formats the page anew.
std::optional<ParameterHelp> HelpFromCacheText(std::string_view text, std::string_view pageKey) {
    RecordReader reader(text, HelpFormat);
    const auto page = reader.Next("page");
    if (!page || *page != pageKey) return std::nullopt;
    std::vector<ParameterHelpEntry> entries;
    while (reader.NextIs("name")) {
        const auto name = reader.Next("name");
        const auto kind = reader.Next("class");
        const auto paragraph = reader.Next("text");
        if (!name || !kind || !paragraph) return std::nullopt;
        entries.push_back({std::string(*name), std::string(*kind), std::string(*paragraph)});
    }
    if (!reader.AtEnd() || entries.empty()) return std::nullopt;
    return ParameterHelp(std::move(entries));
}

ParameterHelp LoadParameterHelp(const HelpOptions& options, std::string& note) {
    note.clear();
    const ProgramRunnerFunction run = options.Runner ? options.Runner : ProgramRunnerFunction(RunProgram);
    const RunResult where = run({"man", "-w", "smb.conf"}, options.Limit);
    const std::string page = where.Succeeded() ? FirstLine(where.out) : std::string();
    if (page.empty() || page.front() != '/') {
        note = "No help: the manual page smb.conf(5) is not installed (man -w smb.conf: " +
               (where.Succeeded() ? std::string("no page") : DescribeFailure(where, options.Limit)) + ").";
        return {};
    }
    const std::string key = PageKey(page);
    const std::string folder = options.CacheFolder.empty() ? DefaultCacheFolder() : options.CacheFolder;
    const CatalogueCache cache(folder);
    if (!folder.empty() && !key.empty())
        if (const auto stored = cache.LoadFile(HelpFile))
            if (auto help = HelpFromCacheText(*stored, key)) return std::move(*help);

    // A fixed width, so the split sees the same layout on every terminal; the page named by its path, so
    // the text is the one the key describes. No shell: env sets the width for man.
    const RunResult formatted = run({"/usr/bin/env", "MANWIDTH=80", "MAN_KEEP_FORMATTING=0", "man", "-P", "cat", "-l", page},
                                    options.Limit);
    if (!formatted.Succeeded()) {
        note = "No help: man could not format " + page + " (" + DescribeFailure(formatted, options.Limit) + ").";
        return {};
    }
    ParameterHelp help = SplitManPage(formatted.out);
    // Returns before the store, so an empty split is never cached.
    if (help.Empty()) {
        note = "No help: " + page + " holds no part that explains each parameter.";
        return {};
    }
    // A failed store costs only the cache: the help is still returned, with the note set.
    if (!folder.empty() && !key.empty())
        if (const int error = cache.StoreFile(HelpFile, HelpCacheText(key, help)))
            note = "The help could not be kept in " + folder + " (" + std::strerror(error) + "); it is read again next time.";
    return help;
}

namespace {

struct LoadedHelp {
    ParameterHelp Help;
    std::string Note;
};

std::optional<LoadedHelp>& Loaded() {
    static std::optional<LoadedHelp> loaded;
    return loaded;
}

const LoadedHelp& LoadedOnce() {
    auto& loaded = Loaded();
    if (!loaded) {
        // Set before loading so that the note is written in place. A load that finds no help
        // counts as loaded too, and man is not run again for it.
        loaded.emplace();
        loaded->Help = LoadParameterHelp(HelpOptions{}, loaded->Note);
    }
    return *loaded;
}

} // namespace

// Called before the first use, this keeps man from being run. Called later, it replaces the
// entries, so pointers got from Find earlier must no longer be used.
void InstallHelp(ParameterHelp help, std::string note) { Loaded() = LoadedHelp{std::move(help), std::move(note)}; }

const ParameterHelp& InstalledHelp() { return LoadedOnce().Help; }
const std::string& InstalledHelpNote() { return LoadedOnce().Note; }

} // namespace vellicor
