// The parameter table's invariants: groups led by one primary, each row reaching a field of its type,
// keys found as the server finds them, texts that read back, and names the server knows.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <variant>

#include "FieldValues.h"
#include "InstalledSamba.h"
#include "Model.h"
#include "ParmTable.h"
#include "ProfileDocument.h"
#include "TestFiles.h"
#include "TestparmOutput.h"

namespace vellicor {
namespace {

bool IsGlobalRow(std::size_t row) { return row < GlobalRowCount; }

template <class Record>
bool HoldsFieldOfType(const ParmTableRow& entry) {
    const auto& field = TargetField(entry, static_cast<const Record*>(nullptr));
    switch (entry.ParmType) {
    case ptBool:
    case ptBoolReversed: return std::holds_alternative<bool Record::*>(field);
    case ptChar: return std::holds_alternative<char Record::*>(field);
    case ptInteger:
    case ptOctal: return std::holds_alternative<int32_t Record::*>(field);
    case ptString:
    case ptVerbatim: return std::holds_alternative<Text Record::*>(field);
    }
    return false;
}

TEST(ParmTableTest, EachGroupIsAdjacentRowsOfOneClassLedByItsOnlyPrimary) {
    std::set<int> globalTargets, serviceTargets;
    for (std::size_t row = 0; row < ParmCount; ++row) {
        const ParmTableRow& entry = ParmTable[row];
        SCOPED_TRACE(entry.Name);
        EXPECT_EQ(entry.ParmClass, IsGlobalRow(row) ? pcGlobal : pcLocal);
        const RowGroup group = GroupOf(row);
        ASSERT_LE(group.First, row);
        ASSERT_LT(row, group.End);
        EXPECT_EQ(IsPrimaryRow(row), row == group.First);
        EXPECT_EQ(IsGlobalRow(group.First), IsGlobalRow(group.End - 1)) << "a group crosses the classes";
        for (std::size_t other = group.First; other < group.End; ++other) EXPECT_EQ(GroupOf(other).First, group.First);
        if (IsPrimaryRow(row)) {
            EXPECT_TRUE((IsGlobalRow(row) ? globalTargets : serviceTargets).insert(entry.Target).second)
                << "a second group feeds the same field";
        }
    }
    // Every field of both records has its group.
    EXPECT_EQ(globalTargets.size(), GlobalFieldCount);
    EXPECT_EQ(serviceTargets.size(), ServiceFieldCount);
    EXPECT_EQ(*globalTargets.rbegin(), static_cast<int>(GlobalFieldCount) - 1);
    EXPECT_EQ(*serviceTargets.rbegin(), static_cast<int>(ServiceFieldCount) - 1);
}

TEST(ParmTableTest, EachRowReachesAFieldOfItsTypeAndSynonymsShareTheirPrimarysType) {
    for (std::size_t row = 0; row < ParmCount; ++row) {
        const ParmTableRow& entry = ParmTable[row];
        SCOPED_TRACE(entry.Name);
        EXPECT_TRUE(IsGlobalRow(row) ? HoldsFieldOfType<GlobalSettings>(entry) : HoldsFieldOfType<ServiceSettings>(entry));
        const ParmValueType primary = ParmTable[GroupOf(row).First].ParmType;
        const auto flag = [](ParmValueType type) { return type == ptBool || type == ptBoolReversed; };
        EXPECT_TRUE(entry.ParmType == primary || (flag(entry.ParmType) && flag(primary)));
    }
}

TEST(ParmTableTest, KeysFindTheirRowAsTheServerMatchesKeys) {
    for (std::size_t row = 0; row < ParmCount; ++row) {
        SCOPED_TRACE(ParmTable[row].Name);
        const auto found = RowOfKey(ParmTable[row].Name);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, row);  // also each of two names that fold alike ("debuglevel", "debug level")
    }
    // Names that fold alike belong to one group, so whichever is found feeds the same field.
    for (std::size_t a = 0; a < ParmCount; ++a)
        for (std::size_t b = a + 1; b < ParmCount; ++b)
            if (NormalKey(ParmTable[a].Name) == NormalKey(ParmTable[b].Name)) {
                EXPECT_EQ(GroupOf(a).First, GroupOf(b).First) << ParmTable[a].Name << ", " << ParmTable[b].Name;
            }

    const std::pair<const char*, const char*> spellings[] = {
        {"READ ONLY", "read only"}, {"readonly", "read only"}, {" Read\tOnly ", "read only"},
        {"Write Ok", "write ok"},   {"DebugLevel", "debuglevel"}, {"log  level", "log level"},
    };
    for (const auto& [given, name] : spellings) {
        const auto found = RowOfKey(given);
        ASSERT_TRUE(found.has_value()) << given;
        EXPECT_EQ(ParmTable[*found].Name, name) << given;
    }
    for (const char* unknown : {"", "vfs objects", "read", "readonlyx"}) EXPECT_FALSE(RowOfKey(unknown)) << unknown;
}

// Another value than the one a field holds.
bool Other(bool value) { return !value; }
int32_t Other(int32_t) { return 640; }  // four octal digits too
char Other(char) { return '^'; }
Text Other(const Text&) { return std::string("changed"); }

// A record holding another value in every field than the one given.
template <class Record, std::size_t N>
Record Changed(Record record, const std::array<FieldRef<Record>, N>& fields) {
    for (const auto& field : fields) std::visit([&](auto member) { record.*member = Other(record.*member); }, field);
    return record;
}

// What a save writes under any name of a group, a load reads back into the same value: a reversed
// synonym carries the negation, a mask its octal digits.
template <class Record, std::size_t N>
void ExpectTextsReadBack(const Record& defaults, const std::array<FieldRef<Record>, N>& fields, std::size_t first,
                         std::size_t end) {
    const Record changed = Changed(defaults, fields);
    for (std::size_t row = first; row < end; ++row) {
        const ParmTableRow& entry = ParmTable[row];
        if (entry.ParmType == ptVerbatim) continue;  // kept as the file has it, never formed from the field
        SCOPED_TRACE(entry.Name);
        for (const auto& [from, into] : {std::pair{&defaults, &changed}, std::pair{&changed, &defaults}}) {
            const Text text = FieldText(entry, *from);
            if (!text) continue;  // an absent text is not written: the key goes
            Record read = *into;
            EXPECT_TRUE(AssignFromText(entry, read, *text)) << *text;
            EXPECT_TRUE(SameFieldValue(entry, read, *from)) << *text;
        }
    }
}

TEST(ParmTableTest, EveryNamesTextReadsBackIntoTheSameValue) {
    InstallParameters(ParameterCatalogue());  // the table's own types
    ExpectTextsReadBack(BuiltinGlobalDefaults, GlobalFields, 0, GlobalRowCount);
    ExpectTextsReadBack(BuiltinServiceDefaults, ServiceFields, FirstLocalRow, ParmCount);
}

TEST(ParmTableTest, RowsReachTheFieldsTheirKeysName) {
    const auto row = [](const char* key) -> const ParmTableRow& { return ParmTable[RowOfKey(key).value()]; };
    GlobalSettings globals;
    AssignFromText(row("log level"), globals, "7");
    AssignFromText(row("packet size"), globals, "99");
    AssignFromText(row("prefered master"), globals, "yes");
    AssignFromText(row("printcap"), globals, "/etc/printcap");
    EXPECT_EQ(globals.DebugLevel, 7);
    EXPECT_EQ(globals.MaxPacket, 99);
    EXPECT_TRUE(globals.PreferredMaster);
    EXPECT_EQ(globals.PrintcapName, "/etc/printcap");

    ServiceSettings service;
    AssignFromText(row("directory"), service, "/srv");
    AssignFromText(row("writable"), service, "yes");
    AssignFromText(row("set directory"), service, "yes");
    AssignFromText(row("create mode"), service, "0640");
    AssignFromText(row("mangling char"), service, "^x");
    AssignFromText(row("short preserve case"), service, "yes");
    EXPECT_EQ(service.Path, "/srv");
    EXPECT_FALSE(service.ReadOnly);
    EXPECT_FALSE(service.NoSetDirectory);
    EXPECT_EQ(service.CreateMask, 640);
    EXPECT_EQ(service.ManglingChar, '^');
    EXPECT_TRUE(service.ShortPreserveCase);
    EXPECT_FALSE(service.PreserveCase);
}

TEST(ParmTableTest, BuiltinGlobalDefaultsAreEmptyZeroOrOff) {
    for (std::size_t row = 0; row < GlobalRowCount; ++row) {
        if (!GlobalPrimary[row]) continue;
        SCOPED_TRACE(ParmTable[row].Name);
        const Text text = FieldText(ParmTable[row], BuiltinGlobalDefaults);
        switch (ParmTable[row].ParmType) {
        case ptInteger: EXPECT_EQ(text, "0"); break;
        case ptBool: EXPECT_EQ(text, "no"); break;
        default: EXPECT_FALSE(text.has_value());
        }
    }
    EXPECT_FALSE(BuiltinServiceDefaults.Name.has_value());
}

// The names of the table that Samba 4 no longer reads (it warns of them and ignores the line).
const std::set<std::string> DroppedBySamba4 = {
    "alternate permissions", "character set", "domain controller", "hosts equiv",  "mangle case",
    "mangled map",           "mangled stack", "max packet",        "only user",    "packet size",
    "password level",        "postscript",    "printer driver",    "read bmpx",    "read prediction",
    "read size",             "revalidate",    "set directory",     "share modes",  "smbrun",
    "status",                "strip dot",     "time offset",       "use rhosts",   "user",
    "username",              "users",         "valid chars",
};

// The rows whose class Samba 4 changed: "printing" and "dfree command" became per-share, "guest account"
// global.
const std::set<std::string> ClassChangedInSamba4 = {"dfree command", "guest account", "printing"};

// Each name is one the server knows or one it dropped; the names of one group are one parameter to it,
// of its class, and a reversed key is the server's inverse synonym.
void ExpectTheServerKnowsTheTable(const ParameterCatalogue& samba) {
    ASSERT_FALSE(samba.Empty());
    std::map<std::string, std::size_t> groupOfPrimary;  // the server's primary name: the first group seen with it
    for (std::size_t row = 0; row < ParmCount; ++row) {
        const ParmTableRow& entry = ParmTable[row];
        SCOPED_TRACE(entry.Name);
        const SambaParameter* known = samba.Find(entry.Name);
        EXPECT_EQ(known == nullptr, DroppedBySamba4.count(entry.Name) == 1)
            << (known ? "the server knows a name listed as dropped" : "a name the server does not know");
        if (!known) continue;
        const SambaParameter& primary = samba.PrimaryOf(*known);
        EXPECT_EQ(primary.Global == IsGlobalRow(row), ClassChangedInSamba4.count(entry.Name) == 0)
            << "class differs from the server's";
        const std::size_t group = GroupOf(row).First;
        const auto [seen, first] = groupOfPrimary.emplace(primary.Name, group);
        EXPECT_EQ(seen->second, group) << "the server reads it as " << primary.Name << ", a field of another group";
        const ParmTableRow& lead = ParmTable[group];
        if (const SambaParameter* leadKnown = samba.Find(lead.Name); leadKnown && &samba.PrimaryOf(*leadKnown) == &primary) {
            const bool reversed = (entry.ParmType == ptBoolReversed) != (lead.ParmType == ptBoolReversed);
            EXPECT_EQ(reversed, known->Inverse != leadKnown->Inverse) << "sense differs from " << lead.Name;
        }
    }
}

TEST(ParmTableTest, EveryNameIsOneSamba417KnowsOrDropped) {
    const std::string list = testfiles::ReadBytes(std::string(VELLICOR_TEST_DATA) + "/testparm-4.17-show-all-parameters.txt");
    ExpectTheServerKnowsTheTable(ParameterCatalogue("4.17", ParseParameterList(list)));
}

TEST(ParmTableTest, EveryNameIsOneTheInstalledSambaKnowsOrDropped) {
    const testfiles::TempFolder cache("vellicor-table");
    CatalogueOptions options;
    options.CacheFolder = cache.Path().string();
    std::string note;
    const ParameterCatalogue installed = LoadParameterCatalogue(options, note);
    if (installed.Empty()) GTEST_SKIP() << "no installed Samba: " << note;
    ExpectTheServerKnowsTheTable(installed);
}

} // namespace
} // namespace vellicor
