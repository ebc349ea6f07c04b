#include "SambaView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "Error.h"
#include "AutoServices.h"
#include "FileIo.h"
#include "ProfileCache.h"
#include "ProfileFile.h"
#include "ProfileSyntax.h"
#include "ReadLimit.h"
#include "SectionListing.h"

namespace vellicor {

namespace {

const std::string IncludeKey = NormalKey("include");
const std::string CopyKey = NormalKey("copy");

// Samba gives up on includes nested deeper than this; so do we, long before memory runs out.
constexpr int MaxIncludeDepth = 100;

std::optional<std::string> ReadIncluded(const std::string& name) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) return std::nullopt;
    try {
        RefuseOversizedFile(name);
    } catch (const Error&) {
        return std::nullopt;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

// The name a file is known by in the chain of files being read, so that a file reached again by
// another name is known as the same one.
std::string Identity(const std::string& name) {
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(name, error);
    return error ? name : canonical.string();
}

int PhysicalLines(std::string_view bytes) {
    const auto breaks = std::count(bytes.begin(), bytes.end(), '\n');
    return std::max(1, static_cast<int>(breaks) + (bytes.empty() || bytes.back() == '\n' ? 0 : 1));
}

// What comes after a text in the reading must not be read as part of its last line.
void EndLine(std::string& text, bool open) {
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (open) text += '\n';
}

class IncludeReader {
public:
    IncludeReader(SambaReading& reading, const std::string& top) : reading_(reading) {
        if (!top.empty()) reading_chain_.push_back(Identity(top));
    }

    // Returns whether Samba would read a line put after the text as part of its last one.
    bool Read(std::string_view bytes, const std::string& file) {
        int line = 1;
        bool open = false;
        ScanLogicalLines(bytes, [&](const LineReading& read) {
            const int at = line;
            line += PhysicalLines(read.bytes);
            reading_.Bytes += read.bytes;
            open = read.open;
            if (read.kind == LineKind::Header) {
                section_ = std::string(read.name);
                const std::string normal = NormalSection(read.name);
                if (file.empty()) own_.insert(normal);
                else firstIn_.try_emplace(normal, file);
                return;
            }
            if (read.kind != LineKind::Key || NormalKey(read.name) != IncludeKey) return;
            const std::string target = FoldedBlanks(read.rawValue);
            if (target.empty()) return;
            IncludeLine include{at, file, section_, target, IncludeState::Read};
            std::optional<std::string> included;
            if (target.find('%') != std::string::npos)
                include.State = IncludeState::DependsOnClient;
            else if (std::find(reading_chain_.begin(), reading_chain_.end(), Identity(target)) != reading_chain_.end() ||
                     reading_chain_.size() >= MaxIncludeDepth)
                include.State = IncludeState::Nested;
            else if (!(included = ReadIncluded(target)))
                include.State = IncludeState::Missing;
            reading_.Includes.push_back(include);
            if (!included) return;
            EndLine(reading_.Bytes, read.open);
            reading_.Expanded = true;
            reading_chain_.push_back(Identity(target));
            // Samba reads the included file on its own: its last line ends with it.
            EndLine(reading_.Bytes, Read(*included, target));
            reading_chain_.pop_back();
            open = false;
        });
        return open;
    }

    void Finish() {
        for (auto& [normal, file] : firstIn_)
            if (!own_.count(normal)) reading_.IncludedSections.emplace(normal, file);
    }

private:
    SambaReading& reading_;
    std::string section_ = "global";
    std::vector<std::string> reading_chain_;
    std::set<std::string> own_;
    std::map<std::string, std::string> firstIn_;
};

// The parameter a key sets, as a copy tells parameters apart.
std::string ParameterOf(std::string_view key, const ParameterCatalogue& catalogue) {
    if (const SambaParameter* known = catalogue.Find(key)) return NormalKey(catalogue.PrimaryOf(*known).Name);
    return NormalKey(key);
}

// Each copy line followed by the source's key lines so far whose parameters the section did not set
// before the copy line.
std::string AppliedCopies(std::string_view bytes, const ParameterCatalogue& catalogue, bool& applied) {
    struct KeyLine {
        std::string parameter;
        std::string bytes;
    };
    struct Section {
        std::vector<KeyLine> lines;
        std::set<std::string> set;
    };
    std::unordered_map<std::string, Section> sections;
    const std::string global = NormalSection("global");
    std::string current = global;
    std::string text;
    ScanLogicalLines(bytes, [&](const LineReading& read) {
        text += read.bytes;
        if (read.kind == LineKind::Header) {
            current = NormalSection(read.name);
            return;
        }
        if (read.kind != LineKind::Key) return;
        const std::string key = NormalKey(read.name);
        if (key == IncludeKey) return;
        if (key != CopyKey) {
            Section& section = sections[current];
            std::string parameter = ParameterOf(read.name, catalogue);
            section.set.insert(parameter);
            section.lines.push_back({std::move(parameter), std::string(read.bytes)});
            return;
        }
        const std::string source = NormalSection(FoldedBlanks(read.rawValue));
        const auto found = sections.find(source);
        if (current == global || source == current || found == sections.end()) return;
        EndLine(text, read.open);
        const std::vector<KeyLine> copied = found->second.lines;
        Section& section = sections[current];
        const std::set<std::string> before = section.set;
        for (const KeyLine& line : copied) {
            if (before.count(line.parameter)) continue;
            text += line.bytes;
            EndLine(text, false);
            section.set.insert(line.parameter);
            section.lines.push_back(line);
            applied = true;
        }
    });
    return text;
}

// Whether a key line might include or copy: most files do neither, and are read as they are.
bool MayIncludeOrCopy(std::string_view bytes) {
    for (const std::string_view word : {std::string_view("include"), std::string_view("copy")}) {
        const auto found = std::search(bytes.begin(), bytes.end(), word.begin(), word.end(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
        });
        if (found != bytes.end()) return true;
    }
    return false;
}

// The shares "auto services" adds, as sections at the end: [homes]'s lines with the share's path and
// comment, for the readers of the view. The file holds no such section; a write names none.
std::string AutoServiceSections(const std::string& bytes) {
    const std::vector<ListedSection> added = SharesAddedByAutoServices(bytes, ListSectionsOf(bytes));
    if (added.empty()) return {};
    const ProfileDocument read = ProfileDocument::Parse(bytes);
    std::vector<std::pair<std::string, std::string>> homes;
    for (auto& [key, value] : read.KeyValues("homes")) {
        const std::string normal = NormalKey(key);
        if (normal == "path" || normal == "directory" || normal == "comment" || normal == IncludeKey || normal == CopyKey)
            continue;
        if (value.empty() || value.back() != '\\') homes.emplace_back(key, value);
    }
    std::string text = "\n";
    for (const ListedSection& share : added) {
        text += "[" + share.name + "]\n";
        for (const auto& [key, value] : homes) text += "   " + key + " = " + value + "\n";
        text += "   path = " + share.path + "\n   comment = " + share.comment + "\n";
    }
    return text;
}

// Whether Samba reads the document as it stands: no line includes or copies, and no share is added
// for the names of "auto services". Told from the parsed lines, without a text of the whole file.
bool ReadAsItStands(const ProfileDocument& document) {
    return !document.HasKeyLine(IncludeKey) && !document.HasKeyLine(CopyKey) &&
           document.LastKeyOf("global", {"auto services", "preload"}) < 0;
}

} // namespace

SambaReading ReadAsSamba(std::string_view Bytes, const ParameterCatalogue& Catalogue, const std::string& File) {
    SambaReading reading;
    if (!MayIncludeOrCopy(Bytes)) {
        reading.Bytes = std::string(Bytes);
        return reading;
    }
    IncludeReader reader(reading, File);
    reader.Read(Bytes, "");
    reader.Finish();
    bool copied = false;
    reading.Bytes = AppliedCopies(reading.Bytes, Catalogue, copied);
    reading.Expanded = reading.Expanded || copied;
    return reading;
}

IncludeState IncludeTargetState(const std::string& Target) {
    if (Target.find('%') != std::string::npos) return IncludeState::DependsOnClient;
    return ReadIncluded(Target) ? IncludeState::Read : IncludeState::Missing;
}

std::string IncludeStateText(IncludeState State) {
    switch (State) {
    case IncludeState::Read: return "read";
    case IncludeState::Missing: return "missing";
    case IncludeState::DependsOnClient: return "depends on the client";
    case IncludeState::Nested: return "already being read (an include loop)";
    }
    return "";
}

SambaViewFile::SambaViewFile(const std::string& File, const ParameterCatalogue& Catalogue) : path_(File) {
    // Through the profile cache: a working copy may hold writes not yet flushed to disk.
    const ProfileDocument& document = CachedFileForReading(File).document;
    if (ReadAsItStands(document)) return;
    const std::string bytes = document.Serialize();
    reading_ = ReadAsSamba(bytes, Catalogue, File);
    if (const std::string added = AutoServiceSections(reading_.Bytes); !added.empty()) {
        EndLine(reading_.Bytes, false);
        reading_.Bytes += added;
        reading_.Expanded = true;
    }
    if (!reading_.Expanded) return;
    scratch_.emplace("vellicor-view-");
    if (scratch_->ErrorNumber() || scratch_->Write(reading_.Bytes) || scratch_->Close())
        throw Error("cannot make a scratch file for the included files in " + TemporaryFolder());
    path_ = scratch_->Path();
}

SambaViewFile::~SambaViewFile() {
    if (scratch_) ProfileFile::ForgetFile(path_);
}

std::optional<std::string> SambaViewFile::IncludedFileOf(const std::string& Section) const {
    const auto found = reading_.IncludedSections.find(NormalSection(Section));
    if (found == reading_.IncludedSections.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> SambaViewFile::SectionAsSpelt(const std::string& Section) const {
    std::vector<std::string> names;
    ProfileFile(path_).ReadSections(names);
    const std::string wanted = NormalSection(Section);
    for (const std::string& name : names)
        if (NormalSection(name) == wanted) return name;
    return std::nullopt;
}

} // namespace vellicor
