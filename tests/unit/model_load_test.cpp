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

// An unknown key is recorded as a failure without stopping the test, and row 0 stands in so that
// no empty optional is read. Checks after such a failure therefore look at the wrong row and mean
// nothing.
std::size_t RowOf(const std::string& key) {
    const auto row = RowOfKey(key);
    if (!row) ADD_FAILURE() << "no row " << key;
    return row.value_or(0);
}

// The array has one flag for each local row, counted from FirstLocalRow, so the table row is
// shifted down before indexing. The key has to name a local row: a global one would give an index
// outside the array.
uint8_t LocalFlag(const std::array<uint8_t, LocalRowCount>& flags, const std::string& key) {
    return flags[RowOf(key) - FirstLocalRow];
}

// GoogleTest builds a new fixture for each test, so a test starts with new settings and a folder
// of its own. State left over from an earlier load appears only where a test loads twice itself.
class LoadTest : public ::testing::Test {
protected:
    DocumentSettings Model = NewDocumentSettings();
    TempFolder folder;
};

TEST_F(LoadTest, GlobalsTakeEveryKnownKeyOfTheGlobalSectionInAnyCase) {
    // Two spellings of one group, "debuglevel" and "log level", carry different values here, so
    // the checks can tell the group's shared field from the text kept for each row.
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
    LoadGlobals(Model, file);
    EXPECT_EQ(Model.Globals.Workgroup, "HOME");
    EXPECT_EQ(Model.Globals.DebugLevel, 4);  // "log level" is the later row of the group
    // 033 is 3 * 8 + 3 = 27.
    EXPECT_EQ(Model.Globals.OsLevel, 27);  // a leading 0 makes it octal, as for the server
    EXPECT_TRUE(Model.Globals.LoadPrinters);
    EXPECT_TRUE(Model.Globals.WinsSupport);  // "on"
    EXPECT_EQ(Model.Globals.Security, 0);  // a word in a number field
    EXPECT_EQ(Model.Globals.SocketOptions, "TCP_NODELAY SO_RCVBUF=8192");  // shown as read
    EXPECT_EQ(Model.Rows[RowOf("socket options")].ValueText, "TCP_NODELAY SO_RCVBUF=8192");  // blanks folded
    EXPECT_EQ(Model.Rows[RowOf("security")].ValueText, "user");
    EXPECT_EQ(Model.Rows[RowOf("debuglevel")].ValueText, "1");
    EXPECT_EQ(Model.Rows[RowOf("log level")].ValueText, "4");
    // "debug level" is the same key as "debuglevel" to the server and to the profile engine.
    EXPECT_EQ(Model.Rows[RowOf("debug level")].ValueText, "1");
    EXPECT_EQ(Model.GlobalsFound[RowOf("debuglevel")], 1);
    EXPECT_EQ(Model.GlobalsFound[RowOf("debug level")], 1);
    EXPECT_EQ(Model.GlobalsFound[RowOf("syslog")], 0);
    EXPECT_EQ(Model.GlobalsFound[RowOf("log level")], 1);
    EXPECT_EQ(Model.GlobalsFound[RowOf("workgroup")], 1);
    EXPECT_EQ(Model.GlobalsFound[RowOf("interfaces")], 0);

    // The same section also holds share parameters. Loading it as a service fills those fields:
    // "comment" ends up in CurrentService, not in Globals.
    LoadService(Model, file, "global");
    EXPECT_EQ(Model.CurrentService.Comment, "global comment");
    EXPECT_EQ(Model.CurrentService.Name, "global");
    EXPECT_EQ(LocalFlag(Model.GlobalSectionFound, "comment"), 1);
}

// The sections cover the layers a service is built from: values taken over from [global], values
// the section sets itself, and synonyms with the opposite sense of their field.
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
    OpenModel(Model, file);
    EXPECT_TRUE(Model.DefaultService.GuestOk);
    // A mask field holds the octal digits as a plain decimal number: "0022" gives 22, not 18, and
    // "0755" further down gives 755. OsLevel, in contrast, is converted from octal.
    EXPECT_EQ(Model.DefaultService.CreateMask, 22);

    LoadService(Model, file, "data");
    EXPECT_EQ(Model.CurrentService.Name, "data");
    EXPECT_EQ(Model.CurrentService.Comment, "");  // an empty value is a value: it overrides the global one
    EXPECT_EQ(Model.CurrentService.Path, "/srv/data");
    // "writable" has the reversed sense, so its "no" means ReadOnly is true, against the false
    // that "read only = no" gives.
    EXPECT_TRUE(Model.CurrentService.ReadOnly);  // "writable" comes later than "read only"
    // Of the two characters in "ab" the first is kept.
    EXPECT_EQ(Model.CurrentService.ManglingChar, 'a');
    // [data] has no line for this, so the value is that of "public = yes" in [global].
    EXPECT_TRUE(Model.CurrentService.GuestOk);
    EXPECT_EQ(Model.Rows[RowOf("comment")].ValueText, "");

    // The header is [pub], so the section is found whatever the case of the name asked for.
    LoadService(Model, file, "PUB");
    EXPECT_EQ(Model.CurrentService.Name, "PUB");  // as the caller named it
    EXPECT_TRUE(Model.CurrentService.ReadOnly);
    // Another reversed key: "set directory = yes" clears NoSetDirectory.
    EXPECT_FALSE(Model.CurrentService.NoSetDirectory);
    EXPECT_EQ(Model.CurrentService.CreateMask, 755);

    LoadService(Model, file, "w");
    // "write ok = yes" reverses to ReadOnly = false, the opposite of what [pub] gets from
    // "writeable = no".
    EXPECT_FALSE(Model.CurrentService.ReadOnly);
}

TEST_F(LoadTest, AMissingSectionGivesTheGlobalValues) {
    const std::string file = folder.Write("smb.conf", "[global]\n   browseable = no\n   path = /x\n");
    OpenModel(Model, file);
    LoadService(Model, file, "nothere");
    // Apart from its name, a service without a section must equal the defaults taken from
    // [global], path included.
    ServiceSettings expected = Model.DefaultService;
    expected.Name = "nothere";
    EXPECT_EQ(Model.CurrentService, expected);
    EXPECT_FALSE(Model.CurrentService.Browseable);

    // DefaultService still comes from the first file, and the service falls back on it. The values
    // underneath a service are therefore those in the model, not ones read again from the file
    // passed to LoadService, which is why OpenModel has to come first.
    LoadService(Model, folder.PathOf("missing.conf"), "x");  // a missing file reads as empty
    expected.Name = "x";
    EXPECT_EQ(Model.CurrentService, expected);
}

TEST_F(LoadTest, ANameWithBlanksAroundGlobalIsTheGlobalSection) {
    const std::string file = folder.Write("smb.conf", "[global]\n   browseable = no\n");
    OpenModel(Model, file);
    LoadService(Model, file, " global");  // as the server compares it: blanks do not count
    EXPECT_FALSE(Model.CurrentService.Browseable);
    EXPECT_EQ(LocalFlag(Model.GlobalSectionFound, "browseable"), 1);
}

// The first file sets global fields, share fields in [global] and a field of [s]. The second has
// one global key and no [s], so a value that survives the second load shows up as a difference
// from the expected records.
TEST_F(LoadTest, ASecondFileLeavesNothingOfTheFirst) {
    const std::string first = folder.Write("a.conf",
                                           "[global]\n   workgroup = A\n   printcap = /p\n"
                                           "   socket options = X\n   public = yes\n"
                                           "   create mask = 0700\n[s]\n   path = /a\n");
    const std::string second = folder.Write("b.conf", "[global]\n   server string = B\n");
    OpenModel(Model, first);
    LoadService(Model, first, "s");
    OpenModel(Model, second);
    LoadService(Model, second, "s");

    // The expected records start from their default values and get just what the second file
    // accounts for: the server string and the names. A whole-record comparison then also covers
    // fields that neither file mentions.
    GlobalSettings expectedGlobals;
    expectedGlobals.ServerString = "B";
    EXPECT_EQ(Model.Globals, expectedGlobals);
    ServiceSettings expectedService;
    expectedService.Name = "s";
    EXPECT_EQ(Model.CurrentService, expectedService);
    ServiceSettings expectedDefault;
    expectedDefault.Name = "GLOBAL";
    EXPECT_EQ(Model.DefaultService, expectedDefault);
    // The row texts are checked apart from the records, since a stale text would not show there.
    // No value means that the key was not in the file, which differs from an empty text.
    for (std::size_t row = 0; row < ParmCount; ++row) {
        SCOPED_TRACE(ParmTable[row].Name);
        if (ParmTable[row].Name == "server string")
            EXPECT_EQ(Model.Rows[row].ValueText, "B");
        else
            EXPECT_FALSE(Model.Rows[row].ValueText.has_value());
    }
    // The second [global] has no share parameter, so the flags that "public" and "create mask" set
    // for the first file have to be back at 0.
    for (std::size_t i = 0; i < LocalRowCount; ++i) EXPECT_EQ(Model.GlobalSectionFound[i], 0);
}

TEST_F(LoadTest, NewSettingsStartAnEmptyDocument) {
    const std::string file = folder.Write("a.conf", "[global]\n   workgroup = A\n   public = yes\n"
                                                    "[s]\n   path = /s\n");
    OpenModel(Model, file);
    LoadService(Model, file, "s");
    // Both a global section and a service are loaded by now, so the assignment has records, row
    // texts and flags to clear.
    Model = NewDocumentSettings();
    EXPECT_EQ(Model.Globals, BuiltinGlobalDefaults);
    EXPECT_EQ(Model.DefaultService, BuiltinServiceDefaults);
    for (std::size_t row = 0; row < ParmCount; ++row)
        EXPECT_FALSE(Model.Rows[row].ValueText.has_value()) << ParmTable[row].Name;
    for (uint8_t flag : Model.GlobalsFound) EXPECT_EQ(flag, 0);
    for (uint8_t flag : Model.GlobalSectionFound) EXPECT_EQ(flag, 0);
}

} // namespace
} // namespace vellicor
