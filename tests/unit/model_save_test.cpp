// Saving the records: only fields that changed are written, each by its text form, to the line the
// server applies; a field back at what the section would have anyway loses every line of its group.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Error.h"
#include "Model.h"
#include "ParmTable.h"
#include "ProfileFile.h"
#include "WorkingCopy.h"
#include "model_SambaCatalogue.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::ChangedLines;
using test::Flush;
using test::OpenModel;
using test::ReadBytes;
using test::SaveGlobalSection;
using test::TempFolder;

using Lines = std::vector<std::string>;

Lines Values(const std::string& file, const std::string& section) {
    Lines list;
    ProfileFile(file).ReadSectionValues(section, list);
    return list;
}

Lines Keys(const std::string& file, const std::string& section) {
    Lines list;
    ProfileFile(file).ReadSection(section, list);
    return list;
}

std::string Value(const std::string& file, const std::string& section, const std::string& key) {
    return ProfileFile(file).ReadString(section, key, "");
}

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override { ResetModel(); }

    // Opens the text as a document and returns the file's path.
    std::string Open(const std::string& text) {
        file = folder.Write("smb" + std::to_string(++opened) + ".conf", text);
        OpenModel(file);
        return file;
    }
    // The lines the last saves changed, after a flush.
    Lines Changes(const std::string& before) {
        Flush(file);
        return ChangedLines(before, ReadBytes(file));
    }

    TempFolder folder;
    std::string file;
    int opened = 0;
};

// ---- Untouched saves leave the file as it was ----------------------------------------------

// Open as a document, load and save every section untouched, save the globals, copy out.
std::string ResaveEverything(TempFolder& folder, const std::string& source) {
    const std::string out = folder.PathOf("out.conf");
    const test::WorkFolderScope workFolder(folder.PathOf(""));
    Document document;  // its working copy goes with it
    document.Open(source);
    for (const std::string& name : document.Sections()) {
        document.LoadService(name);
        document.SaveService(name);
    }
    document.SaveGlobals();
    document.CopyOut(out);
    return ReadBytes(out);
}

TEST_F(SaveTest, UntouchedSaveLeavesEveryByte) {
    std::vector<std::string> sources = {std::string(VELLICOR_TEST_DATA) + "/model-varied.conf"};
    const std::string debian = "/usr/share/samba/smb.conf";
    if (std::filesystem::exists(debian))
        sources.push_back(debian);
    else
        ADD_FAILURE() << debian << " is missing (package samba-common)";
    sources.push_back(folder.Write("flat.conf", "[global]\nsecurity=share\nread only=no\n"
                                                "[a]\nwriteable=yes\ncreate mode=775\n"));
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        const std::string original = ReadBytes(folder.Write("copy.conf", ReadBytes(source)));
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(ResaveEverything(folder, folder.PathOf("copy.conf")), original);
    }
}

TEST_F(SaveTest, GlobalSaveAfterAServiceWasLoadedLeavesTheFile) {
    Open("[global]\n   public = yes\n   browseable = no\n[s]\n   public = no\n   path = /s\n");
    const std::string before = ReadBytes(file);
    LoadService(file, "s");  // the global save must not compare with this service
    SaveGlobalSection(file);
    EXPECT_EQ(ReadBytes(file), before);

    DefaultService.GuestAccount = "ftp";  // as the global page sets it
    SaveGlobalSection(file);
    EXPECT_EQ(Values(file, "global"), (Lines{"public=yes", "browseable=no", "guest account=ftp"}));
    EXPECT_EQ(Values(file, "s"), (Lines{"public=no", "path=/s"}));
}

TEST_F(SaveTest, AWriteThatFailsIsReported) {
    const std::string folderPath = folder.PathOf("");  // a folder is no file to write
    ResetModel();
    Globals.Workgroup = "W";
    try {
        SaveGlobals(folderPath);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + folderPath);
    }
}

// ---- Global section ------------------------------------------------------------------------

TEST_F(SaveTest, AChangedGlobalRewritesOnlyItsGroupUnderTheFilesName) {
    Open("[global]\n   log level = 1\n   workgroup = W\n   security = user\n"
         "   printing = cups\n   socket options = A  B\n");
    const std::string before = ReadBytes(file);
    Globals.DebugLevel = 3;
    SaveGlobalSection(file);
    EXPECT_EQ(Value(file, "global", "log level"), "3");
    const Lines changed = Changes(before);
    ASSERT_EQ(changed.size(), 2u);
    for (const std::string& line : changed) EXPECT_NE(line.find("log level"), std::string::npos);
    EXPECT_EQ(Value(file, "global", "security"), "user");
    EXPECT_EQ(Value(file, "global", "socket options"), "A B");  // as the server reads the untouched line
}

TEST_F(SaveTest, AChangeGoesToTheGroupsLastLineAndLeavesTheOthers) {
    // The server applies the last line of a group; the earlier ones stay as the user wrote them.
    Open("[global]\n   debuglevel = 1\n   log level = 2\n   preload = a\n   auto services = b\n");
    Globals.DebugLevel = 5;
    Globals.Preload = "c";
    SaveGlobalSection(file);
    EXPECT_EQ(Values(file, "global"), (Lines{"debuglevel=1", "log level=5", "preload=a", "auto services=c"}));

    // "debug level" is the same key as "debuglevel": written in place, not deleted after.
    Open("[global]\n   debug level = 2\n");
    Globals.DebugLevel = 4;
    SaveGlobalSection(file);
    EXPECT_EQ(Values(file, "global"), (Lines{"debug level=4"}));

    Open("[global]\n   auto services = b\n");
    Globals.Preload = "d";
    SaveGlobalSection(file);
    EXPECT_EQ(Values(file, "global"), (Lines{"auto services=d"}));
}

TEST_F(SaveTest, AGlobalValueIsComparedWithTheInstalledSambasDefault) {
    const test::InstalledSambaExcerpt samba;
    Open("[global]\n   load printers = yes\n   max log size = 1000\n   log level = 2\n");
    Globals.LoadPrinters = false;  // the server's default is yes
    Globals.MaxLogSize = 0;        // the server's default is 5000
    Globals.DebugLevel = 0;        // the server's default: gone
    Globals.WinsSupport = true;    // not in the file: written as yes
    SaveGlobalSection(file);
    EXPECT_EQ(Values(file, "global"), (Lines{"load printers=no", "max log size=0", "wins support=yes"}));
}

TEST_F(SaveTest, WithoutSambaTheBuiltinDefaultsDecide) {
    Open("[global]\n   load printers = yes\n   max log size = 1000\n   log level = 2\n");
    Globals.LoadPrinters = false;
    Globals.MaxLogSize = 0;
    Globals.DebugLevel = 0;
    Globals.WinsSupport = true;
    SaveGlobalSection(file);
    EXPECT_EQ(Values(file, "global"), (Lines{"wins support=yes"}));
}

TEST_F(SaveTest, GlobalsResetToTheBuiltinDefaults) {
    Open("[global]\n   workgroup = W\n   printcap = /p\n   log level = 3\n   wins support = yes\n"
         "   socket options = S  T\n   unknown key = u\n");
    Globals = BuiltinGlobalDefaults;
    SaveGlobalSection(file);
    // Every key of the table goes; "socket options" is never a field, so its line stays as it was.
    EXPECT_EQ(Values(file, "global"), (Lines{"socket options=S T", "unknown key=u"}));
}

TEST_F(SaveTest, GlobalTextsWriteEmptyAndDeleteAbsent) {
    Open("[global]\n   workgroup = W\n   server string = S\n   comment = c\n");
    Globals.Workgroup = "";
    Globals.ServerString.reset();
    Globals.LogFile = "";  // was absent: empty equals absent, nothing to write
    SaveGlobalSection(file);
    EXPECT_EQ(Keys(file, "global"), (Lines{"workgroup", "comment"}));
    EXPECT_EQ(Value(file, "global", "workgroup"), "");
}

TEST_F(SaveTest, WordsInNumberFieldsChangeOnlyWhenTheUserChangesThem) {
    Open("[global]\n   security = user\n   printing = cups\n[s]\n   default case = lower\n");
    Globals.Workgroup = "NEW";
    Globals.Security = 2;
    SaveGlobalSection(file);
    LoadService(file, "s");
    CurrentService.Comment = "changed";
    SaveService(file, "s");
    EXPECT_EQ(Values(file, "global"), (Lines{"security=2", "printing=cups", "workgroup=NEW"}));
    EXPECT_EQ(Values(file, "s"), (Lines{"default case=lower", "comment=changed"}));
}

TEST_F(SaveTest, ASecondSaveComparesWithWhatTheFileHolds) {
    Open("[global]\n   workgroup = A\n");
    Globals.Workgroup = "B";
    SaveGlobalSection(file);
    Flush(file);
    const std::string afterFirst = ReadBytes(file);
    SaveGlobalSection(file);  // nothing changed since
    EXPECT_EQ(ReadBytes(file), afterFirst);
    Globals.Workgroup = "A";  // back to the value it was opened with
    SaveGlobalSection(file);
    EXPECT_EQ(Value(file, "global", "workgroup"), "A");
    EXPECT_EQ(ParmTable[45].ValueText, "A");
}

TEST_F(SaveTest, MangleCharacterInTheGlobalSection) {
    Open("[global]\n   mangling char = ^\n");
    CurrentService = DefaultService;
    CurrentService.ManglingChar = '~';  // the default: the key goes
    SaveService(file, "GLOBAL");
    EXPECT_EQ(Values(file, "global"), Lines{});

    Open("[global]\n   workgroup = W\n");
    CurrentService = DefaultService;
    CurrentService.ManglingChar = '~';
    CurrentService.Path = "/g";
    SaveService(file, "global");
    EXPECT_EQ(Values(file, "global"), (Lines{"workgroup=W", "path=/g"}));
}

// ---- Services ------------------------------------------------------------------------------

TEST_F(SaveTest, AServiceSynonymTheFileUsedWins) {
    Open("[global]\n[a]\n   guest ok = no\n   public = no\n");
    LoadService(file, "a");
    CurrentService.GuestOk = true;
    SaveService(file, "a");
    EXPECT_EQ(Values(file, "a"), (Lines{"guest ok=no", "public=yes"}));  // the last line carries it

    // The global section's name of the group is used for a service that had none.
    Open("[global]\n   public = no\n[b]\n   path = /b\n");
    LoadService(file, "b");
    CurrentService.GuestOk = true;
    SaveService(file, "b");
    EXPECT_EQ(Values(file, "b"), (Lines{"path=/b", "public=yes"}));
}

TEST_F(SaveTest, ReversedSynonymsCarryTheNegatedText) {
    Open("[global]\n[a]\n   read only = yes\n   writeable = no\n");
    LoadService(file, "a");
    CurrentService.ReadOnly = false;
    SaveService(file, "a");
    EXPECT_EQ(Values(file, "a"), (Lines{"read only=yes", "writeable=yes"}));

    // Back to true, the default: every name of the group goes, or an earlier one would take effect.
    LoadService(file, "a");
    CurrentService.ReadOnly = true;
    SaveService(file, "a");
    EXPECT_EQ(Values(file, "a"), Lines{});

    // Where the global section states the value, a service equal to it loses every name.
    Open("[global]\n   read only = yes\n[b]\n   writeable = yes\n   write ok = yes\n");
    LoadService(file, "b");
    CurrentService.ReadOnly = true;
    SaveService(file, "b");
    EXPECT_EQ(Values(file, "b"), Lines{});
}

TEST_F(SaveTest, CreateMaskIsWrittenAsFourOctalDigits) {
    Open("[global]\n[a]\n   create mode = 0664\n[b]\n   path = /b\n");
    LoadService(file, "a");
    CurrentService.CreateMask = 775;
    SaveService(file, "a");
    EXPECT_EQ(Values(file, "a"), (Lines{"create mode=0775"}));
    {
        const test::InstalledSambaExcerpt samba;  // the server's default is 0744
        LoadService(file, "a");
        CurrentService.CreateMask = 755;
        SaveService(file, "a");
        EXPECT_EQ(Values(file, "a"), (Lines{"create mode=0755"}));
        LoadService(file, "a");
        CurrentService.CreateMask = 744;
        SaveService(file, "a");
        EXPECT_EQ(Values(file, "a"), Lines{});
    }

    LoadService(file, "b");
    CurrentService.CreateMask = 22;
    SaveService(file, "b");
    EXPECT_EQ(Values(file, "b"), (Lines{"path=/b", "create mask=0022"}));
}

TEST_F(SaveTest, AServiceValueEqualToTheGlobalOneIsRemoved) {
    Open("[global]\n   browseable = no\n   comment = Hello\n   create mask = 0700\n"
         "[a]\n   browseable = yes\n   comment = x\n   create mask = 0770\n   vfs objects = v\n");
    LoadService(file, "a");
    CurrentService.Browseable = false;
    CurrentService.CreateMask = 700;
    CurrentService.Comment = "hello";  // differs from the global comment in case only
    SaveService(file, "a");
    EXPECT_EQ(Values(file, "a"), (Lines{"comment=hello", "vfs objects=v"}));
}

TEST_F(SaveTest, AServiceEqualToTheGlobalSectionKeepsOnlyUnknownKeys) {
    Open("[global]\n   browseable = yes\n[a]\n   path = /x\n   browseable = no\n"
         "   vfs objects = v\n   public = yes\n");
    LoadService(file, "a");
    const std::string name = *CurrentService.Name;
    CurrentService = DefaultService;
    CurrentService.Name = name;
    SaveService(file, "a");
    EXPECT_EQ(Values(file, "a"), (Lines{"vfs objects=v"}));
}

TEST_F(SaveTest, ShortPreserveCaseHasItsOwnKey) {
    Open("[global]\n[a]\n   preserve case = no\n");
    LoadService(file, "a");
    CurrentService.ShortPreserveCase = true;
    SaveService(file, "a");
    EXPECT_EQ(Values(file, "a"), (Lines{"preserve case=no", "short preserve case=yes"}));
}

TEST_F(SaveTest, ANewSectionGetsOnlyItsOwnValues) {
    Open("[global]\n   comment = shared\n   guest ok = yes\n[a]\n   path = /a\n");
    LoadService(file, "a");  // the last loaded service is another one
    CurrentService = DefaultService;
    CurrentService.Name = "fresh";
    CurrentService.Path = "/fresh";
    CurrentService.Comment = "shared";
    CurrentService.GuestOk = false;
    CurrentService.PrintOk = true;
    SaveService(file, "fresh");
    EXPECT_EQ(Values(file, "fresh"), (Lines{"path=/fresh", "guest ok=no", "print ok=yes"}));
    EXPECT_EQ(Values(file, "a"), (Lines{"path=/a"}));
}

TEST_F(SaveTest, SavingUnderAnotherNameComparesWithThatSection) {
    // A rename moved the section's keys to [moved] before the save.
    Open("[global]\n[data]\n   path = /d\n   default case = upper\n"
         "[moved]\n   path = /d\n   default case = upper\n   writable = yes\n");
    LoadService(file, "data");
    CurrentService.Comment = "renamed";
    SaveService(file, "moved");
    // Read only is back at what [moved] inherits, so its "writable" goes.
    EXPECT_EQ(Values(file, "moved"), (Lines{"path=/d", "default case=upper", "comment=renamed"}));
    EXPECT_EQ(Values(file, "data"), (Lines{"path=/d", "default case=upper"}));
}

TEST_F(SaveTest, ValueTextsHoldWhatTheSectionHoldsAfterASave) {
    Open("[global]\n[a]\n   public = yes\n   path = /a\n");
    LoadService(file, "a");
    CurrentService.Path = "/b";
    SaveService(file, "a");
    EXPECT_EQ(ParmTable[93].ValueText, "/b");  // path, written
    EXPECT_EQ(ParmTable[122].ValueText, "yes");  // public, untouched
    EXPECT_FALSE(ParmTable[121].ValueText.has_value());  // guest ok
}

} // namespace
} // namespace vellicor
