// The parameter table: row order, classes, types, groups, primary flags and the built-in defaults.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FieldValues.h"
#include "Model.h"
#include "ParmTable.h"

namespace vellicor {
namespace {

// Every key in table order, as the file spells it.
const char* const KeysInOrder[ParmCount] = {
    "debuglevel", "debug level", "log level", "syslog", "syslog only", "protocol", "security",
    "printing", "max disk size", "lpq cache time", "encrypt passwords", "getwd cache",
    "read prediction", "read bmpx", "read raw", "write raw", "use rhosts", "load printers",
    "null passwords", "strip dot", "interfaces", "password server", "socket options", "smbrun",
    "log file", "config file", "smb passwd file", "hosts equiv", "preload", "auto services",
    "server string", "printcap name", "printcap", "lock dir", "lock directory", "root directory",
    "root dir", "root", "default service", "default", "message command", "dfree command",
    "passwd program", "passwd chat", "valid chars", "workgroup", "domain controller",
    "username map", "character set", "logon script", "remote announce", "socket address",
    "max log size", "mangled stack", "max mux", "max xmit", "max packet", "packet size",
    "password level", "keepalive", "deadtime", "time offset", "read size", "os level", "max ttl",
    "wins support", "wins proxy", "wins server", "preferred master", "prefered master",
    "domain master", "domain logons", "browse list",
    "comment", "copy", "include", "exec", "preexec", "postexec", "root preexec", "root postexec",
    "alternate permissions", "revalidate", "default case", "case sensitive", "casesignames",
    "preserve case", "short preserve case", "mangle case", "mangling char", "browseable",
    "browsable", "available", "path", "directory", "username", "user", "users", "guest account",
    "invalid users", "valid users", "admin users", "read list", "write list", "volume",
    "force user", "force group", "group", "read only", "write ok", "writeable", "writable",
    "max connections", "min print space", "create mask", "create mode", "set directory", "status",
    "hide dot files", "guest only", "only guest", "guest ok", "public", "print ok", "printable",
    "postscript", "map system", "map hidden", "map archive", "locking", "strict locking",
    "share modes", "only user", "wide links", "sync always", "mangled names", "fake oplocks",
    "print command", "lpq command", "lprm command", "lppause command", "lpresume command",
    "printer", "printer name", "printer driver", "hosts allow", "allow hosts", "hosts deny",
    "deny hosts", "dont descend", "magic script", "magic output", "mangled map", "delete readonly",
};

// The type code of every row, one digit per row in table order.
const std::string TypesInOrder =
    "33330" "33333" "00000" "00000" "55755" "55555" "55555" "55555" "55555" "55555" "55333"
    "33333" "33333" "00500" "000"
    "55555" "55500" "30000" "02000" "55555" "55555" "55555" "01113" "34410" "00000" "00000"
    "00000" "00005" "55555" "55555" "55555" "0";

TEST(ParmTableTest, RowsStandInOrderWithTheirClassAndType) {
    ResetModel();
    ASSERT_EQ(TypesInOrder.size(), ParmCount);
    for (std::size_t row = 0; row < ParmCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ParmTable[row].Name, KeysInOrder[row]);
        EXPECT_EQ(ParmTable[row].ParmType, TypesInOrder[row] - '0');
        EXPECT_EQ(ParmTable[row].ParmClass, row < GlobalRowCount ? pcGlobal : pcLocal);
        EXPECT_FALSE(ParmTable[row].ValueText.has_value());
    }
}

TEST(ParmTableTest, SynonymsAreExactlyTheListedRows) {
    const std::set<std::size_t> synonyms = {1,   2,   29,  32,  34,  36,  37,  39,  57,
                                            69,  77,  85,  91,  94,  96,  97,  107, 109,
                                            110, 111, 115, 120, 122, 124, 143, 146, 148};
    for (std::size_t row = 0; row < ParmCount; ++row) {
        SCOPED_TRACE(ParmTable[row].Name);
        const uint8_t expected = synonyms.count(row) ? 0 : 1;
        if (row < GlobalRowCount)
            EXPECT_EQ(GlobalPrimary[row], expected);
        else
            EXPECT_EQ(LocalPrimary[row - FirstLocalRow], expected);
        EXPECT_EQ(IsPrimaryRow(row), expected == 1);
    }
}

TEST(ParmTableTest, EachFieldIsFedByOneGroupOfAdjacentRows) {
    struct Case {
        std::size_t row, first, end;
    };
    const Case groups[] = {{0, 0, 3},       {2, 0, 3},       {29, 28, 30},    {37, 35, 38},
                           {57, 56, 58},    {69, 68, 70},    {86, 86, 87},    {87, 87, 88},
                           {97, 95, 98},    {110, 108, 112}, {115, 114, 116}, {116, 116, 117},
                           {122, 121, 123}, {148, 147, 149}, {72, 72, 73},    {73, 73, 74}};
    for (const Case& c : groups) {
        SCOPED_TRACE(ParmTable[c.row].Name);
        const TRowGroup group = GroupOf(c.row);
        EXPECT_EQ(group.First, c.first);
        EXPECT_EQ(group.End, c.end);
    }
    // Every field of both records has exactly one group.
    std::set<int> globalTargets, serviceTargets;
    for (std::size_t row = 0; row < ParmCount; ++row) {
        if (!IsPrimaryRow(row)) continue;
        auto& targets = row < GlobalRowCount ? globalTargets : serviceTargets;
        EXPECT_TRUE(targets.insert(ParmTable[row].Target).second) << ParmTable[row].Name;
    }
    EXPECT_EQ(globalTargets.size(), GlobalFieldCount);
    EXPECT_EQ(serviceTargets.size(), ServiceFieldCount);
}

TEST(ParmTableTest, RowsReachTheFieldsTheirKeysName) {
    TGlobalSettings globals;
    AssignFromText(ParmTable[2], globals, "7");    // log level
    AssignFromText(ParmTable[57], globals, "99");  // packet size
    AssignFromText(ParmTable[69], globals, "yes"); // prefered master
    AssignFromText(ParmTable[32], globals, "/etc/printcap");
    EXPECT_EQ(globals.DebugLevel, 7);
    EXPECT_EQ(globals.MaxPacket, 99);
    EXPECT_TRUE(globals.PreferredMaster);
    EXPECT_EQ(globals.PrintcapName, "/etc/printcap");

    TServiceRecord service;
    AssignFromText(ParmTable[94], service, "/srv");   // directory
    AssignFromText(ParmTable[111], service, "yes");   // writable
    AssignFromText(ParmTable[116], service, "yes");   // set directory
    AssignFromText(ParmTable[115], service, "0640");  // create mode
    AssignFromText(ParmTable[89], service, "^x");     // mangling char
    AssignFromText(ParmTable[87], service, "yes");    // short preserve case
    EXPECT_EQ(service.Path, "/srv");
    EXPECT_FALSE(service.ReadOnly);
    EXPECT_FALSE(service.NoSetDirectory);
    EXPECT_EQ(service.CreateMask, 640);
    EXPECT_EQ(service.ManglingChar, '^');
    EXPECT_TRUE(service.ShortPreserveCase);
    EXPECT_FALSE(service.PreserveCase);
}

TEST(ParmTableTest, BuiltinDefaultsInTheirTextForms) {
    // Global defaults: no text, every number 0, every flag false.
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
    const std::set<std::string> yesByDefault = {"status",      "hide dot files", "browseable",
                                                "available",   "read only",      "map archive",
                                                "locking",     "share modes",    "mangled names",
                                                "wide links"};
    for (std::size_t row = FirstLocalRow; row < ParmCount; ++row) {
        if (!IsPrimaryRow(row)) continue;
        const TParmEntry& entry = ParmTable[row];
        SCOPED_TRACE(entry.Name);
        const Text text = FieldText(entry, BuiltinServiceDefaults);
        if (entry.Name == "create mask")
            EXPECT_EQ(text, "0755");
        else if (entry.Name == "mangling char")
            EXPECT_EQ(text, "~");
        else if (entry.Name == "set directory")
            EXPECT_EQ(text, "no");  // NoSetDirectory true
        else if (entry.ParmType == ptBool)
            EXPECT_EQ(text, yesByDefault.count(entry.Name) ? "yes" : "no");
        else if (entry.ParmType == ptInteger)
            EXPECT_EQ(text, "0");
        else
            EXPECT_FALSE(text.has_value());
    }
    EXPECT_FALSE(BuiltinServiceDefaults.Name.has_value());
}

} // namespace
} // namespace vellicor
