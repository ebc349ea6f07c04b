// Saving the records: only fields that changed are written, each by its text form, to the line the
// server applies; a field back at what the section would have anyway loses every line of its group.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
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

// Gives the entries as key=value in file order, with the blanks around the equals sign gone, so a
// comparison checks which keys stand there and in what order, but not their layout. Cases that
// care about indentation use ReadSectionLines.
Lines Values(const std::string& file, const std::string& section) {
    Lines list;
    ProfileFile(file).ReadSectionValues(section, list);
    return list;
}

// The fallback is an empty text, so a missing key and an empty value look the same; compare the
// result with non-empty texts.
std::string Value(const std::string& file, const std::string& section, const std::string& key) {
    return ProfileFile(file).ReadString(section, key, "");
}

class SaveTest : public test::OpenedTextTest {
protected:
    // The lines the last saves changed, after a flush.
    Lines Changes(const std::string& before) {
        // The bytes are read straight from the file, so pending writes have to be flushed first.
        // The before text must have been read ahead of the save, or the difference comes out
        // empty.
        Flush(file);
        return ChangedLines(before, ReadBytes(file));
    }
};

// ---- Untouched saves leave the file as it was ----------------------------------------------

// Open as a document, load and save every section untouched, save the globals, copy out.
std::string ResaveEverything(TempFolder& folder, const std::string& source) {
    const std::string out = folder.PathOf("out.conf");
    // Declared ahead of the document and so destroyed after it: the work folder is still set while
    // the document cleans up.
    const test::WorkFolderScope workFolder(folder.PathOf(""));
    Document document;  // its working copy goes with it
    document.Open(source);
    for (const std::string& name : document.Sections()) {
        // SaveService takes its values from the record that LoadService has just filled, so the
        // two have to run as a pair for each name.
        document.LoadService(name);
        document.SaveService(name);
    }
    // Runs after the last service was loaded, so values left over from that service would show up
    // here as changes to the global section.
    document.SaveGlobals();
    document.CopyOut(out);
    return ReadBytes(out);
}

// The third source is built to expose rewriting: it has no blanks around the equals signs, a
// reversed synonym (writeable) and a mask of three digits. If the save formed the mask anew from
// its field, 775 would come out as 0775 and the bytes would differ.
TEST_F(SaveTest, UntouchedSaveLeavesEveryByte) {
    const std::string sources[] = {
        std::string(VELLICOR_TEST_DATA) + "/model-varied.conf",
        std::string(VELLICOR_TEST_DATA) + "/debian-smb.conf",  // as Debian installs it
        folder.Write("flat.conf", "[global]\nsecurity=share\nread only=no\n[a]\nwriteable=yes\ncreate mode=775\n"),
    };
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        // The document opens a copy, which keeps the shared test data out of reach of the save,
        // and the expected bytes are read from that same copy.
        const std::string original = ReadBytes(folder.Write("copy.conf", ReadBytes(source)));
        // Two empty texts would compare equal and prove nothing, so an empty source ends the test
        // here.
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(ResaveEverything(folder, folder.PathOf("copy.conf")), original);
    }
}

TEST_F(SaveTest, GlobalSaveAfterAServiceWasLoadedLeavesTheFile) {
    // Public and browseable are service fields even when they stand in the global section, and [s]
    // states the opposite of public. Compared with the loaded service, public = yes would look
    // changed and its line would be touched.
    Open("[global]\n   public = yes\n   browseable = no\n[s]\n   public = no\n   path = /s\n");
    const std::string before = ReadBytes(file);
    LoadService(Model, file, "s");  // the global save must not compare with this service
    SaveGlobalSection(Model, file);
    EXPECT_EQ(ReadBytes(file), before);

    // The global value of a service field lives in DefaultService, not in Globals, so
    // SaveGlobalSection has to cover both records. The file has no line of this group yet, so the
    // key lands at the section's end.
    Model.DefaultService.GuestAccount = "ftp";  // as the global page sets it
    SaveGlobalSection(Model, file);
    EXPECT_EQ(Values(file, "global"), (Lines{"public=yes", "browseable=no", "guest account=ftp"}));
    EXPECT_EQ(Values(file, "s"), (Lines{"public=no", "path=/s"}));
}

TEST_F(SaveTest, AWriteThatFailsIsReported) {
    const std::string folderPath = folder.PathOf("");  // a folder is no file to write
    // The changed field gives the save something to write; without a change there would be no
    // reason to touch the path.
    Model.Globals.Workgroup = "W";
    // Caught by hand because the message, path included, is checked as well; a save that returns
    // normally runs into ADD_FAILURE.
    try {
        SaveGlobals(Model, folderPath);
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
    Model.Globals.DebugLevel = 3;
    SaveGlobalSection(Model, file);
    EXPECT_EQ(Value(file, "global", "log level"), "3");
    const Lines changed = Changes(before);
    // The one rewritten line counts twice, as its old form with 1 and its new form with 3. A count
    // of 2 with log level in both therefore means that no other line was touched, not even the
    // double blank in socket options.
    ASSERT_EQ(changed.size(), 2u);
    for (const std::string& line : changed) EXPECT_NE(line.find("log level"), std::string::npos);
    EXPECT_EQ(Value(file, "global", "security"), "user");
    EXPECT_EQ(Value(file, "global", "socket options"), "A B");  // as the server reads the untouched line
}

// One file, one change of the global page, the global section's lines after the save.
struct GlobalSave {
    const char* what;
    std::string text;
    std::function<void(GlobalSettings&)> change;
    Lines after;  // the section's lines as they stand in the file
    bool samba = false;  // with the installed Samba's defaults (an excerpt of 4.17's)
};

TEST_F(SaveTest, GlobalChangesLandAsTheServerReadsThem) {
    // Where several names of a group occur, the last line is the one that counts, so DebugLevel 5
    // goes to log level and debuglevel stays at 1. Two cases share their text and change and
    // differ in the defaults. With the Samba excerpt, no for load printers and 0 for max log size
    // differ from the defaults and are written, while log level 0 equals its default and goes.
    // With the built-in defaults, off and zero are what an absent key means, so those three lines
    // go and just wins support = yes remains.
    const GlobalSave cases[] = {
        {"a change goes to the group's last line, the earlier ones stay as written",
         "[global]\n   debuglevel = 1\n   log level = 2\n   preload = a\n   auto services = b\n",
         [](GlobalSettings& g) { g.DebugLevel = 5; g.Preload = "c"; },
         {"   debuglevel = 1", "   log level = 5", "   preload = a", "   auto services = c"}},
        {"\"debug level\" is the same key as \"debuglevel\": written in place, not deleted after",
         "[global]\n   debug level = 2\n", [](GlobalSettings& g) { g.DebugLevel = 4; }, {"   debug level = 4"}},
        {"a synonym alone carries the change", "[global]\n   auto services = b\n",
         [](GlobalSettings& g) { g.Preload = "d"; }, {"   auto services = d"}},
        {"values are compared with the installed Samba's defaults",
         "[global]\n   load printers = yes\n   max log size = 1000\n   log level = 2\n",
         [](GlobalSettings& g) { g.LoadPrinters = false; g.MaxLogSize = 0; g.DebugLevel = 0; g.WinsSupport = true; },
         {"   load printers = no", "   max log size = 0", "   wins support = yes"}, true},
        {"without Samba the built-in defaults decide",
         "[global]\n   load printers = yes\n   max log size = 1000\n   log level = 2\n",
         [](GlobalSettings& g) { g.LoadPrinters = false; g.MaxLogSize = 0; g.DebugLevel = 0; g.WinsSupport = true; },
         {"   wins support = yes"}},
        {"back at the built-in defaults every key of the table goes; \"socket options\" is no field and stays",
         "[global]\n   workgroup = W\n   printcap = /p\n   log level = 3\n   wins support = yes\n"
         "   socket options = S  T\n   unknown key = u\n",
         [](GlobalSettings& g) { g = BuiltinGlobalDefaults; }, {"   socket options = S  T", "   unknown key = u"}},
        {"an empty text is written, an absent one deleted, empty equals absent",
         "[global]\n   workgroup = W\n   server string = S\n   comment = c\n",
         [](GlobalSettings& g) { g.Workgroup = ""; g.ServerString.reset(); g.LogFile = ""; },
         {"   workgroup =", "   comment = c"}},
    };
    for (const GlobalSave& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<test::InstalledSambaExcerpt> samba;
        // Has to be in place before Open, so that loading and saving work with the same defaults.
        // The optional lives for one pass of the loop, so the excerpt does not carry over into the
        // next case, which may expect the built-in defaults.
        if (c.samba) samba.emplace();
        Open(c.text);
        c.change(Model.Globals);
        SaveGlobalSection(Model, file);
        EXPECT_EQ(ProfileFile(file).ReadSectionLines("global"), c.after);
    }
}

TEST_F(SaveTest, WordsInNumberFieldsChangeOnlyWhenTheUserChangesThem) {
    // The words user, cups and lower stand under keys whose fields are numbers, so a text formed
    // from the field would not give them back. They survive because an untouched field is not
    // written; Security alone is set, and its word turns into 2 on the same line.
    Open("[global]\n   security = user\n   printing = cups\n[s]\n   default case = lower\n");
    Model.Globals.Workgroup = "NEW";
    Model.Globals.Security = 2;
    SaveGlobalSection(Model, file);
    LoadService(Model, file, "s");
    Model.CurrentService.Comment = "changed";
    SaveService(Model, file, "s");
    EXPECT_EQ(Values(file, "global"), (Lines{"security=2", "printing=cups", "workgroup=NEW"}));
    EXPECT_EQ(Values(file, "s"), (Lines{"default case=lower", "comment=changed"}));
}

TEST_F(SaveTest, ASecondSaveComparesWithWhatTheFileHolds) {
    Open("[global]\n   workgroup = A\n");
    Model.Globals.Workgroup = "B";
    // The save has to move the basis of comparison from A to B. If A stayed the basis, setting the
    // field back to A below would look like no change, and the file would keep B.
    SaveGlobalSection(Model, file);
    Flush(file);
    const std::string afterFirst = ReadBytes(file);
    SaveGlobalSection(Model, file);  // nothing changed since
    EXPECT_EQ(ReadBytes(file), afterFirst);
    Model.Globals.Workgroup = "A";  // back to the value it was opened with
    SaveGlobalSection(Model, file);
    EXPECT_EQ(Value(file, "global", "workgroup"), "A");
    EXPECT_EQ(Model.Rows[*RowOfKey("workgroup")].ValueText, "A");
}

// ---- Services ------------------------------------------------------------------------------

// One file, one change of a loaded section, the section's lines after the save.
struct ServiceSave {
    const char* what;
    std::string text;
    std::string section;
    // The second argument is the model's DefaultService, the values a service inherits from the
    // global section; one case copies it whole into the service and keeps just the name.
    std::function<void(ServiceSettings&, const ServiceSettings& global)> change;
    Lines after;  // the section's lines as they stand in the file
    bool samba = false;  // with the installed Samba's defaults (an excerpt of 4.17's)
};

TEST_F(SaveTest, ServiceChangesLandAsTheServerReadsThem) {
    // The change goes to the last line of the group, in the sense of the name found there:
    // ReadOnly = false on a last line called writeable becomes yes, while read only = yes above it
    // stays. A value equal to the inherited one removes every name of the group instead. Mask
    // fields hold their octal digits as a plain decimal number, so 775 is written as 0775 and 22
    // as 0022. Texts are compared with case, so hello is kept against an inherited Hello.
    const ServiceSave cases[] = {
        {"the global section's mangling char back at the default: the key goes", "[global]\n   mangling char = ^\n",
         "GLOBAL", [](ServiceSettings& s, const ServiceSettings&) { s.ManglingChar = '~'; }, {}},
        {"a per-share key set in the global section", "[global]\n   workgroup = W\n", "global",
         [](ServiceSettings& s, const ServiceSettings&) { s.ManglingChar = '~'; s.Path = "/g"; }, {"   workgroup = W", "   path = /g"}},
        {"a synonym the file used carries the change on the group's last line",
         "[global]\n[a]\n   guest ok = no\n   public = no\n", "a", [](ServiceSettings& s, const ServiceSettings&) { s.GuestOk = true; },
         {"   guest ok = no", "   public = yes"}},
        {"a service without the group takes the global section's name of it",
         "[global]\n   public = no\n[b]\n   path = /b\n", "b", [](ServiceSettings& s, const ServiceSettings&) { s.GuestOk = true; },
         {"   path = /b", "   public = yes"}},
        {"a reversed synonym carries the negated text", "[global]\n[a]\n   read only = yes\n   writeable = no\n", "a",
         [](ServiceSettings& s, const ServiceSettings&) { s.ReadOnly = false; }, {"   read only = yes", "   writeable = yes"}},
        {"back at the default every name of the group goes, or an earlier one would take effect",
         "[global]\n[a]\n   read only = yes\n   writeable = yes\n", "a", [](ServiceSettings& s, const ServiceSettings&) { s.ReadOnly = true; },
         {}},
        {"equal to what the global section states: every name goes",
         "[global]\n   read only = yes\n[b]\n   writeable = yes\n   write ok = yes\n", "b",
         [](ServiceSettings& s, const ServiceSettings&) { s.ReadOnly = true; }, {}},
        {"a mask is written as four octal digits", "[global]\n[a]\n   create mode = 0664\n", "a",
         [](ServiceSettings& s, const ServiceSettings&) { s.CreateMask = 775; }, {"   create mode = 0775"}},
        {"a mask other than Samba's default 0744 is written", "[global]\n[a]\n   create mode = 0775\n", "a",
         [](ServiceSettings& s, const ServiceSettings&) { s.CreateMask = 755; }, {"   create mode = 0755"}, true},
        {"a mask back at Samba's default goes", "[global]\n[a]\n   create mode = 0755\n", "a",
         [](ServiceSettings& s, const ServiceSettings&) { s.CreateMask = 744; }, {}, true},
        {"a new mask key takes the primary name", "[global]\n[b]\n   path = /b\n", "b",
         [](ServiceSettings& s, const ServiceSettings&) { s.CreateMask = 22; }, {"   path = /b", "   create mask = 0022"}},
        {"values equal to the global ones go; a text differing in case only stays",
         "[global]\n   browseable = no\n   comment = Hello\n   create mask = 0700\n"
         "[a]\n   browseable = yes\n   comment = x\n   create mask = 0770\n   vfs objects = v\n",
         "a", [](ServiceSettings& s, const ServiceSettings&) { s.Browseable = false; s.CreateMask = 700; s.Comment = "hello"; },
         {"   comment = hello", "   vfs objects = v"}},
        {"a service equal to the global section keeps only the keys the table does not know",
         "[global]\n   browseable = yes\n[a]\n   path = /x\n   browseable = no\n   vfs objects = v\n   public = yes\n",
         "a", [](ServiceSettings& s, const ServiceSettings& global) { const Text name = s.Name; s = global; s.Name = name; },
         {"   vfs objects = v"}},
        {"short preserve case has its own key", "[global]\n[a]\n   preserve case = no\n", "a",
         [](ServiceSettings& s, const ServiceSettings&) { s.ShortPreserveCase = true; }, {"   preserve case = no", "   short preserve case = yes"}},
        {"an empty key filled takes one blank after \"=\"", "[global]\n[a]\n   comment =\n   path = /a\n", "a",
         [](ServiceSettings& s, const ServiceSettings&) { s.Comment = "now"; }, {"   comment = now", "   path = /a"}},
    };
    for (const ServiceSave& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<test::InstalledSambaExcerpt> samba;
        if (c.samba) samba.emplace();
        Open(c.text);
        // Fills CurrentService and the texts the save compares with, so it has to come before the
        // change; the global section can be loaded this way too, as the first two cases do.
        LoadService(Model, file, c.section);
        c.change(Model.CurrentService, Model.DefaultService);
        SaveService(Model, file, c.section);
        EXPECT_EQ(ProfileFile(file).ReadSectionLines(c.section), c.after);
    }
}

// A text the server would read as more than one value is refused before the first write: the other
// changed fields stay unwritten too, and the working copy is as it was.
TEST_F(SaveTest, ATextThatWouldBreakTheLineIsRefusedAndNothingIsWritten) {
    const std::string text = "[global]\n   workgroup = W\n[a]\n   comment = c\n   path = /a\n";
    // Each text would break the one-line form in its own way: a line break starts a new line and
    // here even a section header, and a backslash at the end joins the next line on. The text with
    // the zero byte needs its length of 3, or the string would stop after the a. The literal with
    // \x1a is split because the b would otherwise be read as another hex digit.
    const std::string refused[] = {"x\n[evil]\nroot preexec = /bin/sh", "x\r", std::string("a\0b", 3),
                                   "a\x1a" "b", "ends in \\"};
    for (const std::string& bad : refused) {
        SCOPED_TRACE(testing::PrintToString(bad));
        Open(text);
        LoadService(Model, file, "a");
        Model.CurrentService.Comment = "fine";  // a field written before the path, had the save begun
        Model.CurrentService.Path = bad;
        EXPECT_THROW(SaveService(Model, file, "a"), Error);
        Flush(file);
        EXPECT_EQ(ReadBytes(file), text);

        // Opening again resets both file and model, so the bad path left in the service does not
        // play into the check of the globals.
        Open(text);
        Model.Globals.ServerString = "fine";
        Model.Globals.Workgroup = bad;
        EXPECT_THROW(SaveGlobals(Model, file), Error);
        Flush(file);
        EXPECT_EQ(ReadBytes(file), text);
    }
}

TEST_F(SaveTest, ANewSectionGetsOnlyItsOwnValues) {
    Open("[global]\n   comment = shared\n   guest ok = yes\n[a]\n   path = /a\n");
    LoadService(Model, file, "a");  // the last loaded service is another one
    // Starting from the inherited values leaves just the fields set below as differences. Comment
    // is set to shared, which the global section states already, so it is not written; GuestOk =
    // false differs from the inherited yes, so guest ok=no is.
    Model.CurrentService = Model.DefaultService;
    Model.CurrentService.Name = "fresh";
    Model.CurrentService.Path = "/fresh";
    Model.CurrentService.Comment = "shared";
    Model.CurrentService.GuestOk = false;
    Model.CurrentService.PrintOk = true;
    SaveService(Model, file, "fresh");
    EXPECT_EQ(Values(file, "fresh"), (Lines{"path=/fresh", "guest ok=no", "print ok=yes"}));
    EXPECT_EQ(Values(file, "a"), (Lines{"path=/a"}));
}

TEST_F(SaveTest, SavingUnderAnotherNameComparesWithThatSection) {
    // A rename moved the section's keys to [moved] before the save.
    Open("[global]\n[data]\n   path = /d\n   default case = upper\n"
         "[moved]\n   path = /d\n   default case = upper\n   writable = yes\n");
    // The loaded section has no writable line but [moved] has one, so the result shows which of
    // them the save compares with. Against [data] just the comment would differ, and writable =
    // yes would stay behind in [moved].
    LoadService(Model, file, "data");
    Model.CurrentService.Comment = "renamed";
    SaveService(Model, file, "moved");
    // Read only is back at what [moved] inherits, so its "writable" goes.
    EXPECT_EQ(Values(file, "moved"), (Lines{"path=/d", "default case=upper", "comment=renamed"}));
    EXPECT_EQ(Values(file, "data"), (Lines{"path=/d", "default case=upper"}));
}

TEST_F(SaveTest, ValueTextsHoldWhatTheSectionHoldsAfterASave) {
    Open("[global]\n[a]\n   public = yes\n   path = /a\n");
    LoadService(Model, file, "a");
    Model.CurrentService.Path = "/b";
    SaveService(Model, file, "a");
    EXPECT_EQ(Model.Rows[*RowOfKey("path")].ValueText, "/b");  // written
    // Texts are kept for each row, not for each group: public holds yes because the file uses that
    // name, while its synonym guest ok has no text although both feed the same field.
    EXPECT_EQ(Model.Rows[*RowOfKey("public")].ValueText, "yes");  // untouched
    EXPECT_FALSE(Model.Rows[*RowOfKey("guest ok")].ValueText.has_value());
}

} // namespace
} // namespace vellicor
