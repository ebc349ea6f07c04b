// Generated files read by Samba and by vellicor-conf: for every share, "show" gives the values
// "testparm -s -v" gives. The files mix the global section's spellings and places, keys before any
// header, repeated headers and keys, synonyms, flags and numbers in every spelling, empty values,
// comments and continued lines. A seed names each file; the same seed makes the same file. Then every
// parameter the installed Samba knows, in a few files of every parameter at once, text for text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Document.h"
#include "InstalledSamba.h"
#include "LongTests.h"
#include "Model.h"
#include "ParameterCatalogue.h"
#include "RandomPicks.h"
#include "ShownValues.h"
#include "integration_InProcess.h"
#include "integration_Process.h"
#include "integration_Samba.h"

namespace vellicor::integration {
namespace {

using testfiles::RandomPicks;

// The parameters compared, as testparm and show print them, text for text.
const std::string Compared[] = {"path", "comment", "read only", "browseable", "guest ok", "create mask",
                                "max connections"};

const std::string Indents[] = {"", "   ", "\t", " "};
const std::string Equals[] = {" = ", "=", " =", "= ", "  =  "};
const std::string Flags[] = {"yes", "Yes", "YES", "no", "No", "NO", "true", "TRUE", "True", "false", "False",
                             "on", "On", "ON", "off", "Off", "1", "0", "yes ", "no\t"};
const std::string NotFlags[] = {"maybe", "y", "n", "enable", "2"};
const std::string Masks[] = {"0755", "755", "0644", "00644", "0700", "12abc", "0", "1777", "0x1ed", " 0640", "-1"};
const std::string Numbers[] = {"12", "0", "12abc", "0x40", "017", " 7", "+5", "-3", "abc", ""};
const std::string Paths[] = {"/srv/a", "/srv/b c", "", "/x#y", "/p;q", "/srv/%S", "/srv/\\\n   long",
                             "/srv/x \\\n\n"};
const std::string Comments[] = {"Team files", "", "a # b", "x = y", "  padded  ", "caf\xc3\xa9", "a\\b",
                                "[not a header]", "first \\\n   second", "one\\\ntwo", "G \\\n\t third  \\\n x"};
const std::string CommentLines[] = {"# read only = maybe", "; path = /commented", "# a backslash ends me \\",
                                    "#", ";comment = from a comment", "  # indented", "# [not a section]"};
const std::string ShareNames[] = {"data", "pub", "team", "x", " x ", "Media", "scans"};
const std::string GlobalHeaders[] = {"[global]", "[globals]", "[GLOBAL]", "[Globals]"};

struct Key {
    std::string parameter;
    std::vector<std::string> spellings;
};
const Key ShareKeys[] = {
    {"path", {"path", "directory", "Path", "DIRECTORY"}},
    {"comment", {"comment", "Comment", "COMMENT"}},
    {"read only", {"read only", "readonly", "Read Only"}},
    {"writable", {"writable", "writeable", "write ok", "Writable"}},
    {"browseable", {"browseable", "browsable", "Browseable"}},
    {"guest ok", {"guest ok", "public", "Guest OK", "guestok"}},
    {"create mask", {"create mask", "create mode", "Create Mask"}},
    {"max connections", {"max connections", "Max Connections"}},
};

struct GeneratedFile {
    std::string text;
    bool sambaRejects = false;  // a flag holds a word Samba does not take: testparm refuses the file
};

class Generator {
public:
    explicit Generator(unsigned seed) : pick_(seed) {}

    GeneratedFile File() {
        if (pick_.OneIn(4)) {
            for (size_t n = 1 + pick_.Below(3); n-- > 0;) Line(true);
        }
        const size_t shares = 1 + pick_.Below(4);
        const size_t globalAt = pick_.Below(shares + 2);  // before share globalAt; shares + 1: none
        const bool secondGlobal = pick_.OneIn(6);
        std::vector<std::string> names;
        for (size_t i = 0; i < shares; ++i) {
            if (i == globalAt) Section(pick_.Pick(GlobalHeaders), true);
            std::string name = pick_.Pick(ShareNames);
            if (!names.empty() && pick_.OneIn(4)) name = Recased(names[pick_.Below(names.size())]);
            names.push_back(name);
            Section("[" + name + "]", false);
        }
        if (globalAt == shares || secondGlobal) Section(pick_.Pick(GlobalHeaders), true);
        return file_;
    }

private:
    std::string Recased(std::string name) {
        for (char& c : name)
            if (pick_.OneIn(2)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return name;
    }

    void Section(const std::string& header, bool global) {
        file_.text += (pick_.OneIn(5) ? pick_.Pick(Indents) : "") + header + "\n";
        if (global && pick_.OneIn(2)) file_.text += "   workgroup = W" + std::to_string(pick_.Below(9)) + "\n";
        for (size_t n = pick_.Below(7); n-- > 0;) Line(global);
    }

    void Line(bool global) {
        const size_t kind = pick_.Below(10);
        if (kind == 0) {
            file_.text += pick_.Pick(CommentLines) + "\n";
        } else if (kind == 1) {
            file_.text += pick_.OneIn(2) ? "\n" : " \t\n";
        } else {
            const Key& key = ShareKeys[pick_.Below(std::size(ShareKeys))];
            const std::string spelling = key.spellings[pick_.Below(key.spellings.size())];
            std::string value = Value(key.parameter);
            std::string equals = pick_.Pick(Equals);
            if (value.empty() && pick_.OneIn(2)) equals = " =";
            file_.text += pick_.Pick(Indents) + spelling + equals + value + "\n";
        }
        (void)global;
    }

    std::string Value(const std::string& parameter) {
        if (parameter == "path") return pick_.Pick(Paths);
        if (parameter == "comment") return pick_.Pick(Comments);
        if (parameter == "create mask") return pick_.Pick(Masks);
        if (parameter == "max connections") return pick_.Pick(Numbers);
        if (pick_.OneIn(60)) {
            file_.sambaRejects = true;
            return pick_.Pick(NotFlags);
        }
        return pick_.Pick(Flags);
    }

    RandomPicks pick_;
    GeneratedFile file_;
};

// The seeds to run: VELLICOR_DIFFERENTIAL_SEED=N runs the file of one seed again, else 1 to 250, or 1 to
// 2000 with VELLICOR_LONG_TESTS=1 (the run before a release).
std::vector<unsigned> Seeds() {
    if (const char* one = std::getenv("VELLICOR_DIFFERENTIAL_SEED")) return {static_cast<unsigned>(std::atoi(one))};
    const unsigned last = static_cast<unsigned>(testfiles::Rounds(250, 2000));
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; seed <= last; ++seed) seeds.push_back(seed);
    return seeds;
}

std::string Printable(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\t') shown += "\\t";
        else if (c == '\n') shown += "\\n\n";
        else shown += c;
    }
    return shown;
}

TEST(SambaDifferential, ShowReadsEveryShareAsTestparmDoes) {
    const std::string testparm = FindTestparm();
    if (testparm.empty()) GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
    TempFolder files;
    TempFolder work;
    const std::string tmp = (work.Path() / "tmp").string();
    std::filesystem::create_directory(tmp);

    const std::vector<unsigned> seeds = Seeds();
    std::vector<GeneratedFile> generated;
    std::vector<std::string> paths;
    std::vector<std::vector<std::string>> commands;
    for (const unsigned seed : seeds) {
        generated.push_back(Generator(seed).File());
        paths.push_back(files.Write("smb" + std::to_string(seed) + ".conf", generated.back().text));
        commands.push_back({testparm, "-s", "-v", paths.back()});
    }
    const std::vector<Result> readings = RunAll(commands, "");

    // One show per share that testparm prints, run in this process (integration_InProcess.h), with
    // the catalogue vellicor-conf loads and its scratch files in tmp: a start of the program for each
    // of the hundreds of shares was most of the test's time.
    const CatalogueAsTheProgramLoadsIt catalogue;
    if (catalogue.Empty()) GTEST_SKIP() << "no catalogue from testparm: " << catalogue.Note();
    struct Share {
        size_t file;
        std::string section;
    };
    std::vector<Share> shares;
    std::vector<SambaView> views(seeds.size());
    size_t refusedAsPredicted = 0;
    std::vector<std::string> problems(seeds.size());
    for (size_t i = 0; i < seeds.size(); ++i) {
        const bool refused = readings[i].status != 0;
        if (refused != generated[i].sambaRejects) {
            problems[i] += std::string("the generator expected testparm to ") +
                           (generated[i].sambaRejects ? "refuse" : "take") + " the file: " + readings[i].err + "\n";
            continue;
        }
        if (refused) {
            ++refusedAsPredicted;
            continue;
        }
        views[i] = ParseTestparmView(readings[i].out);
        for (const auto& [section, values] : views[i]) {
            if (section == "global") continue;
            shares.push_back({i, section});
        }
    }
    std::vector<Result> shown;
    {
        const ScratchFilesIn scratch(tmp);
        for (const Share& share : shares) shown.push_back(ShowHere(paths[share.file], share.section));
    }
    std::map<std::string, size_t> differing;  // shares per parameter, for the summary

    for (size_t s = 0; s < shares.size(); ++s) {
        const Share& share = shares[s];
        std::string& problem = problems[share.file];
        if (shown[s].status != 0) {
            problem += "[" + share.section + "]: show failed: " + shown[s].err;
            ++differing["(show failed)"];
            continue;
        }
        const auto values = ParseShow(shown[s].out);
        for (const std::string& parameter : Compared) {
            // The text itself: flags, masks and numbers as testparm prints them.
            const std::string samba = SambaValue(views[share.file], share.section, parameter);
            const std::string ours = ShowValue(values, parameter);
            if (samba != ours) ++differing[parameter];
            if (samba != ours)
                problem += "[" + share.section + "] " + parameter + ": testparm \"" + samba + "\", show \"" + ours + "\"\n";
        }
    }

    size_t failing = 0;
    for (size_t i = 0; i < seeds.size(); ++i) {
        if (problems[i].empty()) continue;
        if (++failing <= 10)
            ADD_FAILURE() << "seed " << seeds[i] << " (VELLICOR_DIFFERENTIAL_SEED=" << seeds[i] << " runs it alone)\n"
                          << problems[i] << "file:\n" << Printable(generated[i].text);
    }
    std::string summary;
    for (const auto& [parameter, count] : differing) summary += "\n  " + parameter + ": " + std::to_string(count);
    EXPECT_EQ(failing, 0u) << "files whose reading differs from testparm's, of " << seeds.size()
                           << " (the first ten are shown); shares differing, of " << shares.size() << ":" << summary;
    // The generator's refused files must stay a few, or the comparison would cover little.
    EXPECT_LT(refusedAsPredicted * 10, seeds.size()) << refusedAsPredicted << " files refused";
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "show left working copies behind";
}

// Texts of each type, in the spellings a file may hold them; case k of a file takes text k of its list.
const std::map<SambaType, std::vector<std::string>> TextsOfType = {
    {SambaType::Bool, {"yes", "No", "true", "0", "OFF", "on"}},
    {SambaType::BoolRev, {"yes", "No", "true", "0", "OFF", "on"}},
    {SambaType::Integer, {"12", "0x40", "-3", "017", "12abc", "0"}},
    {SambaType::Octal, {"0755", "1777", "-5", "0", "-1", "00644"}},
    {SambaType::Bytes, {"5 k", "3M", "1000", "0 T", "017", "9 K"}},
    {SambaType::String, {"Team files", "a # b", "caf\xc3\xa9", "x\\y", "MiXeD", "  padded"}},
    {SambaType::UString, {"mygroup", "Host-1", "caf\xc3\xa9", "UP", "a b", "z"}},
    {SambaType::List, {"a, b c", "\"x y\";z", "one", "p,,q", "\"s t\"", "m\tn"}},
    {SambaType::CmdList, {"a, b c", "\"x y\";z", "one", "p,,q", "\"s t\"", "m\tn"}},
    {SambaType::Char, {"~", "ab", "#", "_", "x", "Q"}},
};

// Parameters whose own reader in Samba takes fewer texts than their type (a folder that must be
// absolute, a port range, a separator of one character): the texts they take.
const std::map<std::string, std::vector<std::string>> TextsOfParameter = {
    {"cache directory", {"/tmp", "/var/tmp"}},
    {"state directory", {"/tmp", "/var/tmp"}},
    {"rpc server dynamic port range", {"49152-65535", "50000-50100"}},
    {"winbind separator", {"+", "\\"}},
    {"name resolve order", {"lmhosts wins host bcast", "host, bcast", "wins"}},
    {"smb ports", {"445 139", "445", "139,445"}},
    {"kdc supported enctypes", {"12", "0x40", "017", "0", "aes256-cts, 1", "rc4-hmac 0x8"}},
    {"kdc default domain supported enctypes", {"12", "0x40", "017", "0", "aes256-cts, 1", "rc4-hmac 0x8"}},
    {"unix password sync", {"no", "No", "false", "0", "OFF"}},
};

// Where get and show do not yet print what testparm prints, and why. Each must still differ in some
// case, so an entry goes when its cause is fixed.
const std::map<std::string, const char*> NotYetAsTestparm = {
};

const char* TypeName(SambaType type) {
    switch (type) {
    case SambaType::Bool: return "boolean";
    case SambaType::BoolRev: return "reversed boolean";
    case SambaType::Integer: return "integer";
    case SambaType::Octal: return "octal";
    case SambaType::Bytes: return "bytes";
    case SambaType::Enum: return "enumeration";
    case SambaType::String: return "string";
    case SambaType::UString: return "upper-case string";
    case SambaType::List: return "list";
    case SambaType::CmdList: return "command list";
    case SambaType::Char: return "character";
    }
    return "?";
}

// Parameters that are directives rather than values (another file read, a section copied, the
// settings taken from elsewhere), and log level, which testparm prints as the level it runs at.
bool IsCompared(const SambaParameter& parameter) {
    for (const char* name : {"include", "copy", "config file", "config backend", "registry shares", "log level", "-valid"})
        if (parameter.Name == name) return false;
    return !parameter.Synonym;
}

const std::vector<std::string>& TextsOf(const SambaParameter& parameter) {
    if (parameter.Type == SambaType::Enum) return parameter.EnumWords;
    const auto own = TextsOfParameter.find(parameter.Name);
    return own != TextsOfParameter.end() ? own->second : TextsOfType.at(parameter.Type);
}

std::string TextOf(const SambaParameter& parameter, size_t index) {
    const std::vector<std::string>& texts = TextsOf(parameter);
    return texts[index % texts.size()];
}

// Every parameter of the installed Samba, in files whose case k sets each to the k-th text of its type
// (an enumeration: its k-th word), read by testparm and by the value get and show give: [global] sets
// every parameter, [own] sets the share parameters to the next text, [inherits] sets nothing.
TEST(SambaDifferential, EveryParameterPrintsAsTestparmPrintsIt) {
    const std::string testparm = FindTestparm();
    if (testparm.empty()) GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
    TempFolder work;
    std::string note;
    CatalogueOptions options;
    options.CacheFolder = (work.Path() / "cache").string();
    InstallParameters(LoadParameterCatalogue(options, note));
    const ParameterCatalogue& catalogue = InstalledParameters();
    if (catalogue.Empty()) GTEST_SKIP() << "no catalogue from testparm: " << note;

    std::vector<const SambaParameter*> compared;
    size_t cases = 0;
    for (const SambaParameter& parameter : catalogue.All())
        if (IsCompared(parameter)) {
            compared.push_back(&parameter);
            cases = std::max(cases, TextsOf(parameter).size());
        }
    ASSERT_GT(compared.size(), 300u) << "the catalogue lists too few parameters";

    TempFolder files;
    std::vector<std::string> paths;
    std::vector<std::vector<std::string>> commands;
    for (size_t k = 0; k < cases; ++k) {
        std::string global = "[global]\n", own = "[own]\n   path = /srv/own\n", inherits = "[inherits]\n   path = /srv/in\n";
        for (const SambaParameter* parameter : compared) {
            if (parameter->Name == "path") continue;
            global += "   " + parameter->Name + " = " + TextOf(*parameter, k) + "\n";
            if (!parameter->Global) own += "   " + parameter->Name + " = " + TextOf(*parameter, k + 1) + "\n";
        }
        paths.push_back(files.Write("every" + std::to_string(k) + ".conf", global + own + inherits));
        commands.push_back({testparm, "-s", "-v", paths.back()});
    }
    const std::vector<Result> readings = RunAll(commands, "");

    struct Tally {
        size_t agree = 0, differ = 0;
    };
    std::map<std::string, Tally> byType;
    std::string differences;
    size_t shownDifferences = 0;
    std::set<std::string> differingNames;
    size_t unexpected = 0;
    for (size_t k = 0; k < cases; ++k) {
        const SambaView view = ParseTestparmView(readings[k].out);
        ASSERT_TRUE(view.count("global") && view.count("own") && view.count("inherits"))
            << "testparm did not print the sections of case " << k << ": " << readings[k].err;
        std::map<std::string, DocumentSettings> loaded;  // each section as a document loads it
        ShownValueReader reader(paths[k]);
        for (const char* section : {"global", "own", "inherits"}) {
            DocumentSettings& settings = loaded[section];
            LoadDocumentModel(settings, paths[k]);
            if (!IsGlobalSection(section)) LoadService(settings, paths[k], section);
        }
        for (const SambaParameter* parameter : compared)
            for (const char* section : {"global", "own", "inherits"}) {
                if (parameter->Global && std::string(section) != "global") continue;
                const std::string samba = SambaValue(view, section, parameter->Name);
                const auto ours = reader.ValueOf(loaded[section], section, parameter->Name);
                const std::string shown = ours ? ours->Value : "(unknown)";
                Tally& tally = byType[TypeName(parameter->Type)];
                if (shown == samba) {
                    ++tally.agree;
                    continue;
                }
                ++tally.differ;
                differingNames.insert(parameter->Name);
                if (NotYetAsTestparm.count(parameter->Name)) continue;
                ++unexpected;
                if (++shownDifferences <= 40)
                    differences += "case " + std::to_string(k) + " [" + section + "] " + parameter->Name + " = " +
                                   TextOf(*parameter, std::string(section) == "own" ? k + 1 : k) + ": testparm \"" +
                                   samba + "\", ours \"" + shown + "\"\n";
            }
    }
    std::string summary;
    for (const auto& [type, tally] : byType)
        summary += "\n  " + type + ": " + std::to_string(tally.agree) + " agree, " + std::to_string(tally.differ) + " differ";
    EXPECT_EQ(unexpected, 0u) << compared.size() << " parameters x " << cases << " cases:" << summary
                              << "\nthe first differences:\n" << differences;
    for (const auto& [name, why] : NotYetAsTestparm)
        EXPECT_TRUE(differingNames.count(name)) << name << " now prints as testparm does (" << why << "): take it off the list";
    RecordProperty("agreement", summary);
    std::cout << compared.size() << " parameters x " << cases << " cases:" << summary << "\n";
    InstallParameters(ParameterCatalogue());
}

} // namespace
} // namespace vellicor::integration
