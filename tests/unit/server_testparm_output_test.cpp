// Reading testparm's outputs: stored copies of Samba 4.17's own, and damaged or foreign text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ProfileDocument.h"
#include "TestFiles.h"
#include "TestparmOutput.h"

namespace vellicor {
namespace {

// Holds the readers of testparm's text to account: parameter list, defaults, version line and
// learned enumeration words go in as plain strings, and the checks look at the parameters and the
// catalogue that come out. The first group of tests shares three stored outputs, read once, and
// builds a fresh catalogue from them before each test; it also cuts or pollutes copies of that
// text. The later tests mostly use short texts written in place, each aimed at one rule of the
// format. Counts and spellings expected by the first group belong to the stored files, so
// replacing those files means revising the numbers here.
const std::string DataFolder = std::string(VELLICOR_TEST_DATA) + "/";

class StoredOutputTest : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the suite's first test and before any fixture object
    // exists, so what it fills has to be static.
    static void SetUpTestSuite() {
        list_ = testfiles::ReadBytes(DataFolder + "testparm-4.17-show-all-parameters.txt");
        defaults_ = testfiles::ReadBytes(DataFolder + "testparm-4.17-defaults.txt");
        version_ = testfiles::ReadBytes(DataFolder + "testparm-4.17-version.txt");
    }
    // A failed assertion here makes GoogleTest skip the test body, so no test runs on an empty
    // catalogue. The version text is not asserted: an empty one would show up where the version is
    // compared.
    void SetUp() override {
        ASSERT_FALSE(list_.empty());
        ASSERT_FALSE(defaults_.empty());
        catalogue_ = MakeCatalogue(ParseVersion(version_), list_, defaults_);
        ASSERT_FALSE(catalogue_.Empty());
    }

    // Throws instead of returning null, because the ASSERT macros cannot be used in a function
    // that returns a value. The exception fails the running test, and callers can use the
    // reference without a check of their own.
    const SambaParameter& Named(const std::string& name) const {
        const SambaParameter* parameter = catalogue_.Find(name);
        if (!parameter) throw std::runtime_error("unknown parameter " + name);
        return *parameter;
    }

    // Shared by all tests of the suite and only read after the suite's setup; a test that needs
    // damaged text builds its own string, so the order of the tests does not matter.
    static std::string list_, defaults_, version_;
    ParameterCatalogue catalogue_;
};

std::string StoredOutputTest::list_, StoredOutputTest::defaults_, StoredOutputTest::version_;

TEST_F(StoredOutputTest, EveryNameOfTheListIsReadOnce) {
    // Samba 4.17 lists 515 names (477 primaries, 38 synonyms) under its two class headers.
    EXPECT_EQ(catalogue_.All().size(), 515u);
    // Names are compared by their normal key, so two spellings of one name count as a repeat.
    // Sorting brings equal keys together, which adjacent_find needs, as it compares neighbours
    // only.
    std::vector<std::string> keys;
    for (const SambaParameter& parameter : catalogue_.All()) keys.push_back(NormalKey(parameter.Name));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    const auto synonyms = std::count_if(catalogue_.All().begin(), catalogue_.All().end(),
                                        [](const SambaParameter& p) { return p.Synonym; });
    // Together with the total this fixes the number of primaries too: 515 - 38 = 477.
    EXPECT_EQ(synonyms, 38);
    EXPECT_EQ(catalogue_.Version(), "4.17.12-Debian");
}

TEST_F(StoredOutputTest, SynonymGroupsHangTogether) {
    // The order of the synonyms in a row matters, since it is compared with the order in which the
    // group is returned. The inverse flag holds for all synonyms of its row.
    const struct {
        std::string primary;
        std::vector<std::string> synonyms;
        bool inverse;
    } groups[] = {
        {"read only", {"writeable", "writable", "write ok"}, true},
        {"log level", {"debuglevel"}, false},
        {"server max protocol", {"max protocol", "protocol"}, false},
        {"case sensitive", {"casesignames"}, false},
        {"vfs objects", {"vfs object"}, false},
    };
    for (const auto& group : groups) {
        SCOPED_TRACE(group.primary);
        const SambaParameter& primary = Named(group.primary);
        EXPECT_FALSE(primary.Synonym);
        std::vector<std::string> names;
        for (const SambaParameter* member : catalogue_.GroupOf(primary)) names.push_back(member->Name);
        // The primary is expected first and its synonyms after it: for "log level" the group must
        // be exactly {"log level", "debuglevel"}.
        std::vector<std::string> expected{group.primary};
        expected.insert(expected.end(), group.synonyms.begin(), group.synonyms.end());
        EXPECT_EQ(names, expected);
        for (const std::string& name : group.synonyms) {
            const SambaParameter& synonym = Named(name);
            EXPECT_TRUE(synonym.Synonym);
            EXPECT_EQ(synonym.SynonymOf, group.primary);
            EXPECT_EQ(synonym.Inverse, group.inverse);
            EXPECT_EQ(synonym.Global, primary.Global);
            EXPECT_EQ(synonym.EnumWords, primary.EnumWords);
            // Compares addresses, not contents: PrimaryOf must return the catalogue's own entry,
            // and an equal copy would fail.
            EXPECT_EQ(&catalogue_.PrimaryOf(synonym), &primary);
        }
    }
    // The type is not compared in the loop above because an inverse synonym has one of its own:
    // "read only" is Bool, while "writeable" is BoolRev.
    EXPECT_EQ(Named("writeable").Type, SambaType::BoolRev);
}

TEST_F(StoredOutputTest, EverySynonymNamesAPrimaryOfTheList) {
    for (const SambaParameter& parameter : catalogue_.All()) {
        if (!parameter.Synonym) continue;
        SCOPED_TRACE(parameter.Name);
        // One lookup has to end at a primary. A synonym that named another synonym would fail the
        // last check, so following SynonymOf once is enough.
        const SambaParameter* primary = catalogue_.Find(parameter.SynonymOf);
        ASSERT_NE(primary, nullptr);
        EXPECT_FALSE(primary->Synonym);
    }
}

TEST_F(StoredOutputTest, TypesClassesAndFlags) {
    const struct {
        std::string name;
        SambaType type;
        bool global, deprecated;
    } cases[] = {
        {"read only", SambaType::Bool, false, false},
        {"acl check permissions", SambaType::Bool, false, true},
        {"blocking locks", SambaType::Bool, false, true},
        {"max connections", SambaType::Integer, false, false},
        {"create mask", SambaType::Octal, false, false},
        {"aio read size", SambaType::Bytes, false, false},
        {"case sensitive", SambaType::Enum, false, false},
        {"path", SambaType::String, false, false},
        {"workgroup", SambaType::UString, true, false},
        {"valid users", SambaType::CmdList, false, false},
        {"mangling char", SambaType::Char, false, false},
        {"server min protocol", SambaType::Enum, true, false},
        {"client NTLMv2 auth", SambaType::Bool, true, true},
        {"load printers", SambaType::Bool, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SambaParameter& parameter = Named(c.name);
        // Checks that the spelling of the list is kept, such as the capitals in "client NTLMv2
        // auth", and not replaced by a normalised key.
        EXPECT_EQ(parameter.Name, c.name);
        EXPECT_EQ(parameter.Type, c.type);
        EXPECT_EQ(parameter.Global, c.global);
        EXPECT_EQ(parameter.Deprecated, c.deprecated);
        // Works in both directions: an enumeration must have words, and a parameter of another
        // type must have none.
        EXPECT_EQ(parameter.EnumWords.empty(), c.type != SambaType::Enum);
    }
    // No row above has the type List, so this at least makes sure that the type is recognised
    // somewhere in the stored list.
    EXPECT_TRUE(std::any_of(catalogue_.All().begin(), catalogue_.All().end(),
                            [](const SambaParameter& p) { return p.Type == SambaType::List; }));
}

TEST_F(StoredOutputTest, EnumerationWordsKeepTheirOrderAndSigns) {
    // Words with the same meaning, such as "No", "False" and "0", are all kept, in the order of
    // the list; nothing is merged at this stage.
    EXPECT_EQ(Named("case sensitive").EnumWords,
              (std::vector<std::string>{"No", "False", "0", "Yes", "True", "1", "Auto"}));
    const std::vector<std::string>& protocols = Named("server max protocol").EnumWords;
    // An assertion rather than an expectation, since the indexing below relies on the size. With
    // 14 words, index 12 is the last but one, and "CORE+" at the end must not lose its plus sign.
    ASSERT_EQ(protocols.size(), 14u);
    EXPECT_EQ(protocols.front(), "default");
    EXPECT_EQ(protocols[12], "COREPLUS");
    EXPECT_EQ(protocols.back(), "CORE+");
}

TEST_F(StoredOutputTest, DefaultsOfPrimariesAndTheirSynonyms) {
    const struct {
        std::string name, value;
    } cases[] = {
        {"load printers", "Yes"},
        {"create mask", "0744"},
        {"create mode", "0744"}, // a synonym has its primary's default
        {"workgroup", "WORKGROUP"},
        {"abort shutdown script", ""},
        {"read only", "Yes"},
        {"writeable", "Yes"}, // the primary's text, not its negation
        // smbd's default, not the level testparm runs at and prints
        {"log level", "0"},
        {"debuglevel", "0"},
        {"server max protocol", "SMB3"},
        {"max log size", "5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SambaParameter& parameter = Named(c.name);
        // Having a default and having an empty one are different things: "abort shutdown script"
        // must hold an empty string here, not lack a value.
        ASSERT_TRUE(parameter.Default.has_value());
        EXPECT_EQ(*parameter.Default, c.value);
    }
}

TEST_F(StoredOutputTest, DefaultsAndTheListAgree) {
    // Every parameter but Samba's internal "-valid" has a default; a default of no listed name is a
    // parametric option ("idmap config * : backend").
    for (const SambaParameter& parameter : catalogue_.All()) {
        SCOPED_TRACE(parameter.Name);
        // Comparing the two truth values checks both sides at once: "-valid" must have no default,
        // and every other name must have one.
        EXPECT_EQ(parameter.Default.has_value(), parameter.Name != "-valid");
    }
    for (const auto& [key, value] : ParseDefaults(defaults_)) {
        SCOPED_TRACE(key);
        // Only plain names are looked up, because a key with a colon is a parametric option that
        // the list does not contain.
        if (key.find(':') == std::string::npos) {
            EXPECT_NE(catalogue_.Find(key), nullptr);
        }
    }
}

TEST_F(StoredOutputTest, ACutListKeepsWhatStandsBeforeTheCut) {
    const std::vector<SambaParameter> full = ParseParameterList(list_);
    // Steps of 97 bytes (0, 97, 194 and so on) let the cuts fall at many different places within
    // lines without parsing the list once for every byte.
    for (size_t cut = 0; cut < list_.size(); cut += 97) {
        SCOPED_TRACE(cut);
        const std::vector<SambaParameter> part = ParseParameterList(std::string_view(list_).substr(0, cut));
        // Keeps full[i] in range below. The loop's condition is written as i + 1 < size because
        // size - 1 would wrap around for the empty result of the cut at 0.
        ASSERT_LE(part.size(), full.size());
        // All but the last line read are whole; the last may be a cut one that still looks like a parameter.
        for (size_t i = 0; i + 1 < part.size(); ++i) {
            EXPECT_EQ(part[i].Name, full[i].Name);
            EXPECT_EQ(part[i].EnumWords, full[i].EnumWords);
            EXPECT_EQ(part[i].SynonymOf, full[i].SynonymOf);
        }
        // A cut can separate a synonym from its primary. Whatever is still marked as a synonym
        // must therefore name something that can be found within the part itself.
        const ParameterCatalogue catalogue("", part);
        for (const SambaParameter& parameter : part)
            if (parameter.Synonym) {
                EXPECT_NE(catalogue.Find(parameter.SynonymOf), nullptr) << parameter.Name;
            }
    }
}

TEST_F(StoredOutputTest, GarbageLinesBetweenParametersChangeNothing) {
    std::string mixed;
    size_t start = 0;
    // Each pass copies one line with its newline and moves start just past it. For "ab\ncd\n" the
    // first newline is at 2, so three bytes are copied and start becomes 3.
    for (size_t end; (end = list_.find('\n', start)) != std::string::npos; start = end + 1) {
        mixed += list_.substr(start, end + 1 - start);
        // Noise of several kinds: a log message, an empty line, a type without a name, an unknown
        // type and bytes that are not text. None of it is a bracketed header, since an unknown
        // header would end the section and drop the real parameters after it.
        mixed += "Load smb config files from /etc/samba/smb.conf\n\n=P_BOOL,\nnoise=P_WHAT,\n\x01\xff garbage\n";
    }
    const std::vector<SambaParameter> clean = ParseParameterList(list_), noisy = ParseParameterList(mixed);
    ASSERT_EQ(noisy.size(), clean.size());
    for (size_t i = 0; i < clean.size(); ++i) EXPECT_EQ(noisy[i].Name, clean[i].Name);
}

TEST_F(StoredOutputTest, ACutDefaultsOutputGivesWhatItHolds) {
    const std::string cut = defaults_.substr(0, defaults_.size() / 2);
    const ParameterCatalogue catalogue = MakeCatalogue("", list_, cut);
    // The names come from the list alone, so losing half of the defaults must not lose any
    // parameter.
    EXPECT_EQ(catalogue.All().size(), 515u);
    // An optional without a value is not equal to "", so this also proves that the default was
    // read. The name stands in the first half of the defaults and "workgroup" in the second, which
    // is why the latter has none.
    EXPECT_EQ(catalogue.Find("abort shutdown script")->Default, "");
    EXPECT_FALSE(catalogue.Find("workgroup")->Default.has_value());
}

// One text for the list parser, with the names it must yield in order; the description only labels
// a failure.
struct ListCase {
    const char* what;
    std::string text;
    std::vector<std::string> names;
};

TEST(ParameterListTest, OddLines) {
    // The rows fix these rules: parameters count only under [local] or [global], and an unknown
    // header stops the reading; an enumeration with no comma after its words is taken as cut and
    // dropped, while other types may lack the comma; of two spellings of a name the first stays,
    // even across sections; carriage returns and surrounding blanks are ignored.
    const ListCase cases[] = {
        {"nothing", "", {}},
        {"headers only", "[local]\n[global]\n", {}},
        {"unknown type", "[local]\nfoo=P_NOPE,\n", {}},
        {"no name", "[local]\n=P_BOOL,\n", {}},
        {"no equals sign", "[local]\nP_BOOL\n", {}},
        {"before any header", "x=P_BOOL,\n[local]\ny=P_BOOL,\n", {"y"}},
        {"under an unknown header", "[local]\nx=P_BOOL,\n[printers]\ny=P_BOOL,\n", {"x"}},
        {"enum cut in its words", "[local]\nx=P_ENUM,a|b\ny=P_BOOL,\n", {"y"}},
        {"type without comma", "[local]\nx=P_BOOL\n", {"x"}},
        {"CRLF lines", "[local]\r\nx=P_BOOL,\r\n[global]\r\ny=P_STRING,\r\n", {"x", "y"}},
        {"a second spelling", "[local]\nread only=P_BOOL,\n[global]\nReadOnly=P_STRING,\n", {"read only"}},
        {"blanks around", "  [local]  \n  x y = P_INTEGER,  \n", {"x y"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        for (const SambaParameter& parameter : ParseParameterList(c.text)) names.push_back(parameter.Name);
        EXPECT_EQ(names, c.names);
    }
}

TEST(ParameterListTest, FlagsInAnyForm) {
    // The field after the type holds the words for an enumeration but the flags for other types.
    // Flags may be joined by a bar or a comma, so "b" is deprecated although its words come first,
    // and an unknown flag does not cost "d" its place.
    const std::vector<SambaParameter> parameters = ParseParameterList(
        "[local]\n"
        "a=P_BOOL,FLAG_ADVANCED|FLAG_DEPRECATED\n"
        "b=P_ENUM,CORE|CORE+,FLAG_DEPRECATED,FLAG_WIZARD\n"
        "c=P_ENUM,x|y,\n"
        "d=P_STRING,FLAG_SOMETHING_NEW\n");
    ASSERT_EQ(parameters.size(), 4u);
    EXPECT_TRUE(parameters[0].Deprecated);
    EXPECT_TRUE(parameters[1].Deprecated);
    EXPECT_EQ(parameters[1].EnumWords, (std::vector<std::string>{"CORE", "CORE+"}));
    EXPECT_FALSE(parameters[2].Deprecated);
    EXPECT_EQ(parameters[2].EnumWords, (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(parameters[3].Deprecated);
    EXPECT_FALSE(parameters[3].Synonym);
}

TEST(ParameterListTest, SynonymsWhosePrimaryIsMissingStandAlone) {
    const std::vector<SambaParameter> parameters =
        ParseParameterList("[local]\nwriteable=P_BOOLREV,FLAG_SYNONYM (inverse synonym of read only)\n");
    ASSERT_EQ(parameters.size(), 1u);
    // "read only" is not in this text, so the line's own claim is dropped and all three synonym
    // fields are reset together; otherwise SynonymOf would name a parameter that cannot be found.
    EXPECT_FALSE(parameters[0].Synonym);
    EXPECT_FALSE(parameters[0].Inverse);
    EXPECT_EQ(parameters[0].SynonymOf, "");
}

TEST(ParameterListTest, ASynonymWithoutItsOwnNoteIsFoundInItsPrimarysList) {
    // The note on a synonym's line was cut off or left out; the primary's list still names it. A note
    // that spells the primary otherwise is given the primary's spelling.
    const ParameterCatalogue catalogue("", ParseParameterList("[local]\n"
                                                              "read only=P_BOOL, (synonyms: writeable[i], writable[i])\n"
                                                              "writeable=P_BOOLREV,FLAG_SYNONYM (inverse synon\n"
                                                              "writable=P_BOOLREV,FLAG_SYNONYM\n"
                                                              "write ok=P_BOOLREV,FLAG_SYNONYM (inverse synonym of READONLY)\n"));
    // The first two get their primary and the inverse sign from the "[i]" entries in the list of
    // "read only". "write ok" is missing from that list and depends on its own note, whose
    // READONLY has to end up as "read only".
    for (const char* name : {"writeable", "writable", "write ok"}) {
        SCOPED_TRACE(name);
        const SambaParameter* synonym = catalogue.Find(name);
        ASSERT_NE(synonym, nullptr);
        EXPECT_TRUE(synonym->Synonym);
        EXPECT_TRUE(synonym->Inverse);
        EXPECT_EQ(synonym->SynonymOf, "read only");
    }
}

TEST(DefaultsTest, OnlyTheGlobalSectionsKeyLines) {
    // Left out are the line before the header, the line without an equals sign and everything
    // under [homes]. A line is split at its first equals sign, so "message command" keeps "echo a
    // = b" whole, and an empty value counts with or without a blank after the sign.
    const auto defaults = ParseDefaults("# Global parameters\n"
                                        "\tbefore = header\n"
                                        "[global]\n"
                                        "\tworkgroup = WORKGROUP\n"
                                        "\tabort shutdown script = \n"
                                        "\tbare =\n"
                                        "\tLoad Printers = Yes\n"
                                        "\tmessage command = echo a = b\n"
                                        "\tno value line\n"
                                        "\n"
                                        "[homes]\n"
                                        "\tread only = No\n");
    // Copied into a sorted map so that the comparison does not depend on the order in which the
    // defaults are returned.
    const std::map<std::string, std::string> sorted(defaults.begin(), defaults.end());
    const std::map<std::string, std::string> expected{{NormalKey("workgroup"), "WORKGROUP"},
                                                      {NormalKey("abort shutdown script"), ""},
                                                      {NormalKey("bare"), ""},
                                                      {NormalKey("load printers"), "Yes"},
                                                      {NormalKey("message command"), "echo a = b"}};
    EXPECT_EQ(sorted, expected);
}

TEST(VersionTest, TheVersionLine) {
    // The version line may follow other output, and its line ending, CRLF included, is not part of
    // the result. Text without a version gives an empty string, not an error.
    const struct {
        std::string text, version;
    } cases[] = {
        {"Version 4.17.12-Debian\n", "4.17.12-Debian"},
        {"Version 4.19.5\r\n", "4.19.5"},
        {"Load smb config files\nVersion 4.17.12-Debian\n", "4.17.12-Debian"},
        {"", ""},
        {"Version \n", ""},
        {"testparm: unknown option\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseVersion(c.text), c.version) << c.text;
    EXPECT_EQ(ParseVersion(testfiles::ReadBytes(DataFolder + "testparm-4.17-version.txt")), "4.17.12-Debian");
}

TEST(CatalogueTest, NoParameterMeansAnEmptyCatalogue) {
    // Defaults alone create no parameter; only the list does.
    EXPECT_TRUE(MakeCatalogue("4.17", "", "[global]\n\tworkgroup = X\n").Empty());
    // The length is given because the text contains a null byte: without it the view would end
    // after the 8 bytes of "garbage\n" instead of covering all 18.
    EXPECT_TRUE(MakeCatalogue("4.17", std::string_view("garbage\n\0\x01=P_BOOL,", 18), "").Empty());
    const ParameterCatalogue one = MakeCatalogue("4.17", "[global]\nworkgroup=P_USTRING,\n", "");
    ASSERT_FALSE(one.Empty());
    EXPECT_FALSE(one.All()[0].Default.has_value());
}

// Words that give one value: one testparm run per word position learns the word it prints for each,
// and the catalogue reads every such word as the one printed.
TEST(EnumWordsTest, EachRoundSetsEveryEnumerationToOneWordAndWhatTestparmPrintsIsLearned) {
    // The longest enumeration here has six words and so decides the number of rounds. The others
    // have fewer, to show what happens once their words run out.
    const std::string list =
        "[global]\nserver signing=P_ENUM,default|No|if_required|required|mandatory|forced,\n"
        "config backend=P_ENUM,file|registry,\nsecurity=P_ENUM,AUTO|USER|DOMAIN|ADS,\n"
        "[local]\ncase sensitive=P_ENUM,No|Yes|Auto, (synonyms: casesignames)\n"
        "casesignames=P_ENUM,No|Yes|Auto,FLAG_SYNONYM (synonym of case sensitive)\n";
    const std::vector<std::string> rounds = EnumWordRounds(list);
    ASSERT_EQ(rounds.size(), 6u);
    // The index of a round is the position of the word it sets: round 4 takes the fifth word,
    // "mandatory". A parameter with three words therefore appears in rounds 0 to 2 only.
    EXPECT_NE(rounds[4].find("   server signing = mandatory\n"), std::string::npos) << rounds[4];
    EXPECT_EQ(rounds[4].find("case sensitive"), std::string::npos) << "it has three words only";
    EXPECT_NE(rounds[1].find("   case sensitive = Yes\n"), std::string::npos) << rounds[1];
    EXPECT_EQ(rounds[1].find("casesignames"), std::string::npos) << "a synonym is its primary";
    // Settings elsewhere would make testparm read nothing more of the file.
    for (const std::string& round : rounds) EXPECT_EQ(round.find("config backend"), std::string::npos) << round;
    // A domain member's words load only beside a realm.
    EXPECT_NE(rounds[3].find("   security = ADS\n"), std::string::npos);
    EXPECT_NE(rounds[3].find("   realm = "), std::string::npos);

    // The position tells which word had been set, and the output tells what was printed for it.
    // Only a difference is recorded, as name, word set and word printed between tabs: "mandatory"
    // came back as "required", while "ADS" came back unchanged and leaves no line.
    std::string learned = EnumWordsPrinted(list, 4, "[global]\n\tserver signing = required\n\tsecurity = ADS\n");
    EXPECT_EQ(learned, "server signing\tmandatory\trequired\n");
    // Results of several rounds are simply joined, one line for each word learned. Position 5 adds
    // "forced" printed as "required"; position 1 set "No" and "Yes" and got both back, so it adds
    // nothing.
    learned += EnumWordsPrinted(list, 5, "[global]\n\tserver signing = required\n");
    learned += EnumWordsPrinted(list, 1, "[global]\n\tserver signing = No\n\tcase sensitive = Yes\n");
    const ParameterCatalogue catalogue = MakeCatalogue("4.17", list, "[global]\n\tserver signing = default\n", learned);
    const SambaParameter& signing = *catalogue.Find("server signing");
    // Runs parallel to EnumWords, with an empty string where nothing was learned. Positions 4 and
    // 5, "mandatory" and "forced", both read as "required".
    EXPECT_EQ(signing.EnumPrinted, (std::vector<std::string>{"", "", "", "", "required", "required"}));
    EXPECT_TRUE(catalogue.Find("casesignames")->EnumPrinted.empty()) << "nothing learned of it";
}

} // namespace
} // namespace vellicor
