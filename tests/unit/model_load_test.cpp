// Loading the records from a configuration file.
#include <gtest/gtest.h>

#include <string>

#include "Model.h"
#include "ParmTable.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::OpenModel;
using test::TempFolder;

std::size_t RowOf(const std::string& key) {
    const auto row = RowOfKey(key);
    if (!row) ADD_FAILURE() << "no row " << key;
    return row.value_or(0);
}

uint8_t LocalFlag(const std::array<uint8_t, LocalRowCount>& flags, const std::string& key) {
    return flags[RowOf(key) - FirstLocalRow];
}

class LoadTest : public ::testing::Test {
protected:
    void SetUp() override { ResetModel(); }
    TempFolder folder;
};

TEST_F(LoadTest, GlobalsTakeEveryKnownKeyOfTheGlobalSectionInAnyCase) {
    const std::string file = folder.Write("smb.conf",
                                          "[GlObAl]\n"
                                          "   workgroup = HOME\n"
                                          "   debuglevel = 1\n"
                                          "   log level = 4\n"
                                          "   os level = 033\n"
                                          "   load printers = Yes\n"
                                          "   wins support = on\n"
                                          "   security = user\n"
                                          "   socket options = TCP_NODELAY  SO_RCVBUF=8192\n"
                                          "   some unknown key = 5\n"
                                          "   comment = global comment\n");
    LoadGlobals(file);
    EXPECT_EQ(Globals.Workgroup, "HOME");
    EXPECT_EQ(Globals.DebugLevel, 4);  // "log level" is the later row of the group
    EXPECT_EQ(Globals.OsLevel, 27);  // a leading 0 makes it octal, as for the server
    EXPECT_TRUE(Globals.LoadPrinters);
    EXPECT_TRUE(Globals.WinsSupport);  // "on"
    EXPECT_EQ(Globals.Security, 0);  // a word in a number field
    EXPECT_FALSE(Globals.SocketOptions.has_value());
    EXPECT_EQ(ParmTable[RowOf("socket options")].ValueText, "TCP_NODELAY SO_RCVBUF=8192");  // blanks folded
    EXPECT_EQ(ParmTable[RowOf("security")].ValueText, "user");
    EXPECT_EQ(ParmTable[RowOf("debuglevel")].ValueText, "1");
    EXPECT_EQ(ParmTable[RowOf("log level")].ValueText, "4");
    // "debug level" is the same key as "debuglevel" to the server and to the profile engine.
    EXPECT_EQ(ParmTable[RowOf("debug level")].ValueText, "1");
    EXPECT_EQ(GlobalsFound[RowOf("debuglevel")], 1);
    EXPECT_EQ(GlobalsFound[RowOf("debug level")], 1);
    EXPECT_EQ(GlobalsFound[RowOf("syslog")], 0);
    EXPECT_EQ(GlobalsFound[RowOf("log level")], 1);
    EXPECT_EQ(GlobalsFound[RowOf("workgroup")], 1);
    EXPECT_EQ(GlobalsFound[RowOf("interfaces")], 0);

    LoadService(file, "global");
    EXPECT_EQ(CurrentService.Comment, "global comment");
    EXPECT_EQ(CurrentService.Name, "global");
    EXPECT_EQ(LocalFlag(GlobalSectionFound, "comment"), 1);
}

TEST_F(LoadTest, ServicesStartFromTheGlobalSectionAndOverrideIt) {
    const std::string file = folder.Write("smb.conf",
                                          "[global]\n"
                                          "   comment = from global\n"
                                          "   public = yes\n"
                                          "   create mask = 0022\n"
                                          "[data]\n"
                                          "   comment =\n"
                                          "   path = /srv/data\n"
                                          "   read only = no\n"
                                          "   writable = no\n"
                                          "   mangling char = ab\n"
                                          "[pub]\n"
                                          "   read only = yes\n"
                                          "   writeable = no\n"
                                          "   set directory = yes\n"
                                          "   create mode = 0755\n"
                                          "[w]\n"
                                          "   write ok = yes\n");
    OpenModel(file);
    EXPECT_TRUE(DefaultService.GuestOk);
    EXPECT_EQ(DefaultService.CreateMask, 22);

    LoadService(file, "data");
    EXPECT_EQ(CurrentService.Name, "data");
    EXPECT_EQ(CurrentService.Comment, "");  // an empty value is a value: it overrides the global one
    EXPECT_EQ(CurrentService.Path, "/srv/data");
    EXPECT_TRUE(CurrentService.ReadOnly);  // "writable" comes later than "read only"
    EXPECT_EQ(CurrentService.ManglingChar, 'a');
    EXPECT_TRUE(CurrentService.GuestOk);
    EXPECT_EQ(ParmTable[RowOf("comment")].ValueText, "");

    LoadService(file, "PUB");
    EXPECT_EQ(CurrentService.Name, "PUB");  // as the caller named it
    EXPECT_TRUE(CurrentService.ReadOnly);
    EXPECT_FALSE(CurrentService.NoSetDirectory);
    EXPECT_EQ(CurrentService.CreateMask, 755);

    LoadService(file, "w");
    EXPECT_FALSE(CurrentService.ReadOnly);
}

TEST_F(LoadTest, AMissingSectionGivesTheGlobalValues) {
    const std::string file = folder.Write("smb.conf", "[global]\n   browseable = no\n   path = /x\n");
    OpenModel(file);
    LoadService(file, "nothere");
    ServiceSettings expected = DefaultService;
    expected.Name = "nothere";
    EXPECT_EQ(CurrentService, expected);
    EXPECT_FALSE(CurrentService.Browseable);

    LoadService(folder.PathOf("missing.conf"), "x");  // a missing file reads as empty
    expected.Name = "x";
    EXPECT_EQ(CurrentService, expected);
}

TEST_F(LoadTest, ANameWithBlanksAroundGlobalIsTheGlobalSection) {
    const std::string file = folder.Write("smb.conf", "[global]\n   browseable = no\n");
    OpenModel(file);
    LoadService(file, " global");  // as the server compares it: blanks do not count
    EXPECT_FALSE(CurrentService.Browseable);
    EXPECT_EQ(LocalFlag(GlobalSectionFound, "browseable"), 1);
}

TEST_F(LoadTest, ASecondFileLeavesNothingOfTheFirst) {
    const std::string first = folder.Write("a.conf",
                                           "[global]\n   workgroup = A\n   printcap = /p\n"
                                           "   socket options = X\n   public = yes\n"
                                           "   create mask = 0700\n[s]\n   path = /a\n");
    const std::string second = folder.Write("b.conf", "[global]\n   server string = B\n");
    OpenModel(first);
    LoadService(first, "s");
    OpenModel(second);
    LoadService(second, "s");

    GlobalSettings expectedGlobals;
    expectedGlobals.ServerString = "B";
    EXPECT_EQ(Globals, expectedGlobals);
    ServiceSettings expectedService;
    expectedService.Name = "s";
    EXPECT_EQ(CurrentService, expectedService);
    ServiceSettings expectedDefault;
    expectedDefault.Name = "GLOBAL";
    EXPECT_EQ(DefaultService, expectedDefault);
    for (std::size_t row = 0; row < ParmCount; ++row) {
        SCOPED_TRACE(ParmTable[row].Name);
        if (ParmTable[row].Name == "server string")
            EXPECT_EQ(ParmTable[row].ValueText, "B");
        else
            EXPECT_FALSE(ParmTable[row].ValueText.has_value());
    }
    for (std::size_t i = 0; i < LocalRowCount; ++i) EXPECT_EQ(GlobalSectionFound[i], 0);
}

TEST_F(LoadTest, ResetModelStartsAnEmptyDocument) {
    const std::string file = folder.Write("a.conf", "[global]\n   workgroup = A\n   public = yes\n"
                                                    "[s]\n   path = /s\n");
    OpenModel(file);
    LoadService(file, "s");
    ResetModel();
    EXPECT_EQ(Globals, BuiltinGlobalDefaults);
    EXPECT_EQ(DefaultService, BuiltinServiceDefaults);
    for (const ParmTableRow& row : ParmTable) EXPECT_FALSE(row.ValueText.has_value()) << row.Name;
    for (uint8_t flag : GlobalsFound) EXPECT_EQ(flag, 0);
    for (uint8_t flag : GlobalSectionFound) EXPECT_EQ(flag, 0);
}

} // namespace
} // namespace vellicor
