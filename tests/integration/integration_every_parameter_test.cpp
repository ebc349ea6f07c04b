// Every parameter the installed Samba knows, set through vellicor-conf's own commands (driven in this
// process) in a share and in [global], with a valid value other than its default: where set reports
// success, testparm reads the value asked for; where it refuses, testparm does not. A refused line is
// written anyway, past the command, so that testparm judges the refusal too.
//
// The shares' cases share one file (one share each) and one testparm; the global cases share one file
// too, and those whose reading differs there are run again alone, as a global parameter may change how
// Samba reads another.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "ConfSession.h"
#include "Error.h"
#include "InstalledSamba.h"
#include "ParameterCatalogue.h"
#include "ProfileFile.h"
#include "integration_Process.h"
#include "integration_Samba.h"

namespace vellicor::integration {
namespace {

// Read where they stand: they pull in other files or sections and hold no value testparm prints. And
// "log level", which testparm sets from its own command line over the file's.
const std::set<std::string> NotCompared = {"include", "copy", "config file", "log level"};

// Parameters that make Samba read its settings from elsewhere too (the registry, a cluster's
// databases), or that testparm's check refuses beside another of the batch ("wins server" with
// "wins support"): each runs in a file alone.
const std::set<std::string> RunAlone = {"config backend", "registry shares", "clustering", "wins server"};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

const char* TypeName(SambaType type) {
    switch (type) {
    case SambaType::Bool: return "bool";
    case SambaType::BoolRev: return "bool (reversed)";
    case SambaType::Integer: return "integer";
    case SambaType::Octal: return "octal";
    case SambaType::Bytes: return "bytes";
    case SambaType::Enum: return "enum";
    case SambaType::String: return "string";
    case SambaType::UString: return "ustring";
    case SambaType::List: return "list";
    case SambaType::CmdList: return "cmdlist";
    case SambaType::Char: return "char";
    }
    return "?";
}

// testparm's text and ours in one form, by the primary's type: flags and words without case, masks
// as numbers, upper-cased texts in upper case; any other text as it is.
std::string Canonical(const SambaParameter& primary, const std::string& text) {
    switch (primary.Type) {
    case SambaType::Bool:
    case SambaType::BoolRev:
    case SambaType::Enum: return Lower(text);
    case SambaType::Octal: return std::to_string(std::strtol(text.c_str(), nullptr, 8));
    case SambaType::UString: return Upper(text);
    default: return text;
    }
}

// Texts with a syntax of their own, and words of an enumeration that are another name of its default:
// the value each is given instead (by the primary's name), valid as smb.conf(5) describes it.
const std::map<std::string, std::string> OwnSyntax = {
    {"log level", "2"},
    {"smb ports", "4455"},
    {"name resolve order", "host"},
    {"rpc server dynamic port range", "50000-60000"},
    {"realm", "VELLICOR.TEST"},
    {"client use kerberos", "yes"},
    {"winbind separator", "+"},
    {"passwd program", "/usr/bin/passwd %u"},
    {"kerberos method", "system keytab"},
};

// The words Samba reads as a flag, for the enumerations that hold them beside words of their own.
bool SameFlagWord(const std::string& a, const std::string& b) {
    static const std::set<std::string> yes = {"yes", "true", "1", "on"}, no = {"no", "false", "0", "off"};
    return (yes.count(Lower(a)) && yes.count(Lower(b))) || (no.count(Lower(a)) && no.count(Lower(b)));
}

// A value of the parameter other than its default, and what testparm prints for the primary then.
struct Asked {
    std::string value;     // given to set under the parameter's own name
    std::string expected;  // Canonical, for the primary
};

Asked ValueOtherThanDefault(const SambaParameter& parameter, const SambaParameter& primary) {
    const std::string fallback = primary.Default.value_or("");
    if (const auto own = OwnSyntax.find(primary.Name); own != OwnSyntax.end())
        return {own->second, Canonical(primary, own->second)};
    switch (primary.Type) {
    case SambaType::Bool:
    case SambaType::BoolRev: {
        const bool flagDefault = Lower(fallback) == "yes";
        const bool wanted = !flagDefault;  // in the primary's sense
        const bool given = parameter.Inverse && &parameter != &primary ? !wanted : wanted;
        return {given ? "yes" : "no", wanted ? "yes" : "no"};
    }
    case SambaType::Enum:
        for (const std::string& word : primary.EnumWords)
            if (Lower(word) != Lower(fallback) && !SameFlagWord(word, fallback)) return {word, Lower(word)};
        return {fallback, Lower(fallback)};
    case SambaType::Integer: {
        const std::string value = fallback == "42" ? "43" : "42";
        return {value, value};
    }
    case SambaType::Octal: {
        const std::string value = fallback == "0750" ? "0700" : "0750";
        return {value, Canonical(primary, value)};
    }
    case SambaType::Bytes: {
        const std::string value = fallback == "12345" ? "23456" : "12345";
        return {value, value};
    }
    case SambaType::Char: {
        const std::string value = fallback == "_" ? "-" : "_";
        return {value, value};
    }
    case SambaType::UString:
    case SambaType::String:
    case SambaType::List:
    case SambaType::CmdList: {
        // A folder that exists, as testparm checks the folders it is given.
        const std::string value = fallback == "/tmp" ? "/var/tmp" : "/tmp";
        return {value, Canonical(primary, value)};
    }
    }
    return {fallback, fallback};
}

struct Outcome {
    const SambaParameter* parameter;
    std::string section;
    Asked asked;
    bool refused = false;
    std::string message;  // of the refusal
    bool unsure = false;  // set said the file alone cannot tell
};

class EveryParameterTest : public ::testing::Test {
protected:
    void SetUp() override {
        testparm = FindTestparm();
        if (testparm.empty()) GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
        std::string note;
        CatalogueOptions options;
        options.CacheFolder = (work.Path() / "cache").string();
        InstallParameters(LoadParameterCatalogue(options, note));
        if (InstalledParameters().Empty()) GTEST_SKIP() << "no catalogue from testparm: " << note;
    }
    void TearDown() override { InstallParameters(ParameterCatalogue()); }

    // set of one parameter in the document, as vellicor-conf runs it; a refused one is written past it.
    Outcome Set(Document& document, const SambaParameter& parameter, const std::string& section) {
        const ParameterCatalogue& catalogue = InstalledParameters();
        Outcome outcome{&parameter, section, ValueOtherThanDefault(parameter, catalogue.PrimaryOf(parameter)), false, {}, false};
        try {
            const auto assignments = cli::ParseAssignments(section, {parameter.Name + "=" + outcome.asked.value});
            cli::ApplyAssignments(document, section, assignments);
            outcome.unsure = !cli::CheckAssignmentsTakeEffect(document, section, assignments).empty();
        } catch (const Error& error) {
            outcome.refused = true;
            outcome.message = error.what();
            ProfileFile(document.WorkFile()).WriteString(section, parameter.Name, outcome.asked.value);
        }
        return outcome;
    }

    // testparm's reading of the document; nullopt when its check fails, where vellicor-conf's save
    // refuses to write the file.
    std::optional<SambaView> Read(Document& document) {
        const std::string file = files.Write("batch" + std::to_string(++batches) + ".conf", document.OutputBytes());
        // -v: testparm -s leaves out some values set through an inverse synonym.
        const Result r = integration::Run({testparm, "-s", "-v", file}, "");
        if (r.status != 0) {
            refusal = r.err;
            return std::nullopt;
        }
        return ParseTestparmView(r.out);
    }

    // Whether testparm's reading agrees with the outcome: the value asked for where set succeeded,
    // another where it refused.
    bool Agrees(const Outcome& outcome, const SambaView& view, std::string& why) {
        const SambaParameter& primary = InstalledParameters().PrimaryOf(*outcome.parameter);
        const auto section = view.find(outcome.section);
        std::string samba = "(not printed)";
        if (section != view.end())
            if (const auto value = section->second.find(primary.Name); value != section->second.end())
                samba = value->second;
        const bool taken = Canonical(primary, samba) == outcome.asked.expected;
        why = "[" + outcome.section + "] " + outcome.parameter->Name + "=" + outcome.asked.value + " (" +
              TypeName(primary.Type) + "): testparm " + samba + ", set " +
              (outcome.refused ? "refused: " + outcome.message : std::string("succeeded"));
        return taken != outcome.refused;
    }

    // Samba's own files (the registry among them) in the test's folder, not in the machine's.
    std::string Base() {
        const std::string state = (work.Path() / "state").string();
        std::filesystem::create_directories(state);
        return "[global]\n   workgroup = W\n   state directory = " + state + "\n   cache directory = " + state +
               "\n   lock directory = " + state + "\n   private dir = " + state + "\n";
    }

    std::string testparm;
    TempFolder files;
    TempFolder work;
    int batches = 0;
    std::string refusal;  // testparm's messages, when its check refused the last file read
};

TEST_F(EveryParameterTest, SetSucceedsExactlyWhereSambaReadsTheValue) {
    const ParameterCatalogue& catalogue = InstalledParameters();
    std::vector<const SambaParameter*> parameters;
    for (const SambaParameter& parameter : catalogue.All())
        if (!NotCompared.count(catalogue.PrimaryOf(parameter).Name)) parameters.push_back(&parameter);

    struct Tally {
        int agree = 0, refused = 0, unsure = 0, total = 0;
    };
    std::map<std::string, Tally> tallies;  // "type, section" -> counts
    std::vector<std::string> disagreements;
    auto count = [&](const Outcome& outcome, bool agrees, const std::string& why) {
        const SambaParameter& primary = catalogue.PrimaryOf(*outcome.parameter);
        Tally& tally = tallies[std::string(TypeName(primary.Type)) + (outcome.section == "global" ? ", [global]" : ", share")];
        ++tally.total;
        if (outcome.refused) ++tally.refused;
        if (outcome.unsure) ++tally.unsure;
        else if (agrees) ++tally.agree;
        else disagreements.push_back(why);
    };

    // Shares: one each, in one file.
    {
        std::string text = Base();
        for (std::size_t i = 0; i < parameters.size(); ++i) text += "[s" + std::to_string(i) + "]\n   path = /tmp\n";
        cli::ConfSession session(files.Write("shares.conf", text));
        Document& document = session.Doc();
        std::vector<Outcome> outcomes;
        for (std::size_t i = 0; i < parameters.size(); ++i)
            outcomes.push_back(Set(document, *parameters[i], "s" + std::to_string(i)));
        const std::optional<SambaView> view = Read(document);
        ASSERT_TRUE(view) << "testparm's check refuses the shares' file, so the cases cannot be told apart: " << refusal;
        for (const Outcome& outcome : outcomes) {
            std::string why;
            const bool agrees = Agrees(outcome, *view, why);
            count(outcome, agrees, why);
        }
    }

    // [global]: all in one file, then alone each whose reading differs there.
    {
        cli::ConfSession session(files.Write("global.conf", Base()));
        std::vector<Outcome> outcomes;
        for (const SambaParameter* parameter : parameters)
            if (!RunAlone.count(catalogue.PrimaryOf(*parameter).Name))
                outcomes.push_back(Set(session.Doc(), *parameter, "global"));
        const std::optional<SambaView> view = Read(session.Doc());
        EXPECT_TRUE(view) << "testparm's check refuses the global cases' file, so each runs alone: " << refusal;
        for (const SambaParameter* parameter : parameters) {
            const auto together = std::find_if(outcomes.begin(), outcomes.end(),
                                               [&](const Outcome& outcome) { return outcome.parameter == parameter; });
            std::string why;
            if (view && together != outcomes.end() && Agrees(*together, *view, why)) {
                count(*together, true, why);
                continue;
            }
            cli::ConfSession alone(files.Write("alone.conf", Base()));
            Outcome outcome = Set(alone.Doc(), *parameter, "global");
            const std::optional<SambaView> aloneView = Read(alone.Doc());
            if (!aloneView) {
                // testparm's check refuses the file, and so does the save of set: nothing is written.
                outcome.refused = true;
                outcome.message = "testparm's check refuses the file";
                count(outcome, true, why);
                continue;
            }
            const bool agrees = Agrees(outcome, *aloneView, why);
            count(outcome, agrees, why);
        }
    }

    std::string summary;
    int agree = 0, total = 0;
    for (const auto& [kind, tally] : tallies) {
        summary += "\n  " + kind + ": " + std::to_string(tally.agree) + " of " + std::to_string(tally.total) + " (" +
                   std::to_string(tally.refused) + " refused)" +
                   (tally.unsure ? " (" + std::to_string(tally.unsure) + " said to be beyond the file)" : "");
        agree += tally.agree;
        total += tally.total;
    }
    std::cout << "set and testparm agree in " << agree << " of " << total << " cases:" << summary << '\n';
    std::string listed;
    for (const std::string& why : disagreements) listed += "\n  " + why;
    EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " cases where set and testparm disagree:" << listed;
    EXPECT_GT(total, 2 * 400) << "the catalogue held fewer parameters than Samba 4.17 knows";
}

} // namespace
} // namespace vellicor::integration
