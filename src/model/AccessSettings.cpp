/*
 * Finds the value of each access parameter for a share and the line of the configuration that set
 * it. The constructor scans the file once, recording its key lines and where each section first
 * appears. ValueOf then joins two sources: the catalogue and ValuesSambaUses give the value in
 * effect, while LineOf picks the recorded line to point at. Where the catalogue does not know a
 * parameter, the line's own text or the Fallbacks table supplies the value. Settings gathers the
 * results for one share.
 */
#include "AccessSettings.h"

#include <algorithm>

#include "DocumentFiles.h"
#include "Error.h"
#include "ParameterValues.h"
#include "ProfileFile.h"
#include "ProfileSyntax.h"
#include "SambaReading.h"
#include "SambaView.h"
#include "ValueInEffect.h"

namespace vellicor {

namespace {

const std::string GlobalKey = "global";

struct Fallback {
    const char* Name;
    // Masks are therefore decimal text: 484 is octal 0744 and 493 is octal 0755.
    const char* Value;  // in the meaning's form
    // Decides the scope only when the catalogue does not know the name; otherwise the catalogue's
    // own flag replaces it.
    bool Global;
};

// What the rules use when the installed Samba's catalogue is not at hand: Samba's own defaults.
const Fallback Fallbacks[] = {
    {"hosts allow", "", false},       {"hosts deny", "", false},        {"available", "yes", false},
    {"valid users", "", false},       {"invalid users", "", false},     {"guest ok", "no", false},
    {"guest only", "no", false},      {"guest account", "nobody", true}, {"map to guest", "never", true},
    {"read only", "yes", false},     {"read list", "", false},
    {"write list", "", false},        {"admin users", "", false},       {"force user", "", false},
    {"force group", "", false},       {"path", "", false},              {"max connections", "0", false},
    {"vfs objects", "", false},       {"create mask", "484", false},    {"force create mode", "0", false},
    {"directory mask", "493", false}, {"force directory mode", "0", false}, {"inherit permissions", "no", false},
    {"inherit owner", "no", false},   {"inherit acls", "no", false},    {"map archive", "yes", false},
    {"restrict anonymous", "0", true}, {"username map", "", true},     {"username map script", "", true},
    {"browseable", "yes", false},     {"state directory", "/var/lib/samba", true},
    {"access based share enum", "no", false},
};

// The physical lines a logical line takes, for the number of the next.
int PhysicalCount(std::string_view bytes) {
    // A line continued once holds two line feeds and counts as two. The last line of a file may
    // have none and still counts as one.
    const auto feeds = std::count(bytes.begin(), bytes.end(), '\n');
    return feeds > 0 ? static_cast<int>(feeds) : 1;
}

} // namespace

const AccessValue& ShareAccessSettings::Get(std::string_view Name) const {
    // A missing name gives this shared empty value, so callers need no check and the returned
    // reference stays valid.
    static const AccessValue none;
    const auto found = Values.find(Name);
    return found == Values.end() ? none : found->second;
}

const std::vector<std::string>& AccessReader::ParameterNames() {
    // Built from the table on first use. A row added to Fallbacks is thereby also loaded by
    // Settings for each share.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Fallback& f : Fallbacks) all.emplace_back(f.Name);
        return all;
    }();
    return names;
}

// The values are built from the view's path, so the view must be initialised first. Members are
// initialised in the order of their declaration, whatever the order written here.
AccessReader::AccessReader(const std::string& File, const ParameterCatalogue& Catalogue)
    : file_(File), catalogue_(Catalogue), view_(std::make_unique<SambaViewFile>(File, Catalogue)),
      values_(std::make_unique<ValuesSambaUses>(view_->Path(), Catalogue)) {
    const std::string bytes = ReadSourceBytes(File);
    // Keys above the first header belong to the global section.
    std::string section = GlobalKey;
    int line = 1;
    std::size_t position = 0;
    ScanLogicalLines(bytes, [&](const LineReading& reading) {
        // The number is taken before the count moves on, so a continued line is known by its first
        // physical line.
        const int number = line;
        line += PhysicalCount(reading.bytes);
        ++position;
        if (reading.kind == LineKind::Header) {
            section = IsGlobalName(reading.name) ? GlobalKey : NormalSection(reading.name);
            // emplace keeps the first position when a section is opened again, and LineOf relies
            // on that as the limit for global lines.
            firstHeader_.emplace(section, position);
        } else if (reading.kind == LineKind::Key) {
            lines_.push_back({section, NormalKey(reading.name), std::string(reading.name), FoldedBlanks(reading.rawValue),
                              number, position});
        }
    });
}

// Destroying the owned view and values needs their complete types, which are at hand here.
AccessReader::~AccessReader() = default;

std::vector<std::string> AccessReader::Shares() const {
    std::vector<std::string> sections, shares;
    // The sections come from the view's file, whereas line numbers come from the file given to the
    // constructor.
    ProfileFile(view_->Path()).ReadSections(sections);
    for (const std::string& name : sections)
        if (!IsGlobalName(name)) shares.push_back(name);
    return shares;
}

bool AccessReader::HasShare(const std::string& Share, std::string& Spelt) const {
    if (IsGlobalName(Share)) return false;
    const auto spelt = view_->SectionAsSpelt(Share);
    // Spelt is written only when the share is found; otherwise the caller's text stays as it was.
    if (spelt) Spelt = *spelt;
    return spelt.has_value();
}

const AccessReader::KeyLine* AccessReader::LineOf(const std::string& Section, const std::vector<std::string>& Keys,
                                                  bool Global) const {
    const std::string section = IsGlobalName(Section) ? GlobalKey : NormalSection(Section);
    const auto header = firstHeader_.find(section);
    // A section without a header has no limit, so every global line counts for it.
    const std::size_t seenUpTo = header == firstHeader_.end() ? SIZE_MAX : header->second;
    const KeyLine* own = nullptr;
    const KeyLine* global = nullptr;
    // Later lines overwrite earlier ones, so the last fitting line wins. If [global] sets a key at
    // position 2, [docs] opens at 5 and a second [global] sets the key again at 9, then docs gets
    // the line at 2, while a global parameter gets the one at 9.
    for (const KeyLine& line : lines_) {
        if (std::find(Keys.begin(), Keys.end(), line.Key) == Keys.end()) continue;
        if (line.Section == section && !Global) own = &line;
        // A share sees the global lines above its first header; a global parameter any of them.
        if (line.Section == GlobalKey && (Global || line.Position < seenUpTo)) global = &line;
    }
    // The share's own line wins even when a global line comes later. The pointer leads into lines_
    // and is null when neither exists.
    return own ? own : global;
}

AccessValue AccessReader::ValueOf(const std::string& Section, const std::string& Name) const {
    AccessValue value;
    value.Name = Name;
    const Fallback* fallback = nullptr;
    for (const Fallback& f : Fallbacks)
        if (Name == f.Name) fallback = &f;
    const SambaParameter* known = catalogue_.Empty() ? nullptr : catalogue_.Find(Name);
    std::vector<std::string> keys{NormalKey(Name)};
    bool global = fallback && fallback->Global;
    if (known) {
        const SambaParameter& primary = catalogue_.PrimaryOf(*known);
        global = primary.Global;
        keys.clear();
        // A parameter may be written under any of its synonyms, so the line is sought under every
        // name of the group.
        for (const SambaParameter* name : catalogue_.GroupOf(primary)) keys.push_back(NormalKey(name->Name));
        const ValueInEffect effect = values_->Of(global ? GlobalKey : Section, primary);
        value.Value = effect.Meaning.value_or(fallback ? fallback->Value : "");
        if (effect.ByLoadRule || view_->Reading().Expanded) value.Why = effect.Why;
        // Shown when no line sets the parameter; a line found below replaces it with the text as
        // written.
        value.Text = primary.Default.value_or(value.Value);
    }
    const KeyLine* line = LineOf(Section, keys, global);
    if (line) {
        value.File = file_;
        value.Line = line->Line;
        value.Spelt = line->Spelt;
        value.Text = line->Text;
        // The line now explains the value, so the reason noted above is dropped.
        value.Why.clear();
        if (!known) value.Value = line->Text;
    } else if (!known && fallback) {
        value.Value = fallback->Value;
    }
    if (value.Text.empty() && !line) value.Text = value.Value;
    // Flags and words are compared in one form whether or not the catalogue read them.
    if (!known && line && fallback && (std::string(fallback->Value) == "yes" || std::string(fallback->Value) == "no"))
        if (const auto flag = SambaBool(line->Text)) value.Value = *flag ? "yes" : "no";
    if (!known && line && Name == "map to guest") value.Value = NormalKey(line->Text);
    return value;
}

ShareAccessSettings AccessReader::Settings(const std::string& Share) const {
    ShareAccessSettings settings;
    settings.Share = Share;
    for (const std::string& name : ParameterNames()) settings.Values.emplace(name, ValueOf(Share, name));
    // Read apart from the share's values, because a share's own host list hides the global one in
    // Values.
    settings.GlobalHostsAllow = ValueOf(GlobalKey, "hosts allow");
    settings.GlobalHostsDeny = ValueOf(GlobalKey, "hosts deny");
    return settings;
}

} // namespace vellicor
