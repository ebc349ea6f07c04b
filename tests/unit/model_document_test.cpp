// The document: one open sequence, one save of the global section, and a previous document that
// stays whole when another file cannot be opened.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Document.h"
#include "Error.h"
#include "Model.h"
#include "ProfileFile.h"
#include "ServerDefaults.h"
#include "WorkingCopy.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::ReadBytes;
using test::TempFolder;

// Every line ends in a bare \n. The working copy is written with \r\n, and a copy out gives \n
// back, so tests can compare a saved file with this text byte for byte. The remark above the
// header and the blank line between the sections show whether lines that hold no key survive a
// save.
const std::string kConf =
    "# the office\n"
    "[global]\n"
    "   workgroup = OFFICE\n"
    "   guest account = nobody\n"
    "   username map = /etc/samba/users.map\n"
    "\n"
    "[data]\n"
    "   path = /srv/data\n"
    "   comment = Shared\n";

// The working copies go into the test's own folder.
class DocumentTest : public ::testing::Test {
protected:
    // Tests append a file name directly, as in Folder() + "smb.conf.0", so the string has to end
    // with a separator.
    std::string Folder() const { return folder_; }
    // The working copies in the folder: every file named like "<name>.<digits>".
    int WorkingCopies() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const std::string ext = entry.path().extension().string();
            // For "smb.conf.0" the extension is ".0" and counts; for "smb.conf" it is ".conf" and
            // does not. The size test is needed because an empty extension also gives npos in the
            // search and would count as a copy.
            if (ext.size() > 1 && ext.find_first_not_of("0123456789", 1) == std::string::npos) ++count;
        }
        return count;
    }

    // Declared first because folder_ is built from it and workFolder_ from folder_. Members are
    // destroyed in reverse, so the work folder scope ends before the folder object does.
    // Reordering these three breaks both.
    TempFolder files;

private:
    const std::string folder_ = files.PathOf("");
    const test::WorkFolderScope workFolder_{folder_};
};

// The guest account stands in [global] but is a per-share parameter, so it is expected in
// DefaultService and not in Globals. Sections() lists "global" like any other section.
TEST_F(DocumentTest, OpenLoadsTheGlobalSectionIntoAFreshWorkingCopy) {
    const std::string source = files.Write("smb.conf", kConf);
    Document document;
    document.Open(source);
    EXPECT_EQ(document.SourceFile(), source);
    EXPECT_EQ(document.WorkFile(), Folder() + "smb.conf.0");
    // The first line has 12 characters plus \r\n, which makes 14. The source has only \n there, so
    // this also shows that the working copy is converted.
    EXPECT_EQ(ReadBytes(document.WorkFile()).substr(0, 14), "# the office\r\n");
    EXPECT_FALSE(document.Untitled());
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(document.ServerUserMapFile(), "/etc/samba/users.map");
    EXPECT_EQ(document.Settings().Globals.Workgroup, "OFFICE");
    EXPECT_EQ(document.Settings().DefaultService.GuestAccount, "nobody");
    EXPECT_EQ(document.Sections(), (std::vector<std::string>{"global", "data"}));
}

// Each case opens a good file, changes it in the working copy, records the state, lets a second
// Open fail and compares. The final save then proves that the document is still usable and not
// merely unchanged to look at.
TEST_F(DocumentTest, AFileThatCannotBeOpenedLeavesThePreviousDocumentWhole) {
    // The path is made by a function because a folder, a pipe or a link has to be created in the
    // running test's own folder.
    struct Case {
        const char* what;
        std::function<std::string(TempFolder&)> make;  // the path that cannot be opened
    };
    const Case cases[] = {
        {"missing file", [](TempFolder& f) { return f.PathOf("missing.conf"); }},
        {"folder",
         [](TempFolder& f) {
             const std::string path = f.PathOf("folder.conf");
             std::filesystem::create_directory(path);
             return path;
         }},
        {"named pipe",
         [](TempFolder& f) {
             // Opening a pipe for reading normally blocks until something opens it for writing,
             // and nothing does here. Open has to refuse it by its kind, or this case hangs
             // instead of failing.
             const std::string path = f.PathOf("pipe.conf");
             ::mkfifo(path.c_str(), 0600);
             return path;
         }},
        {"dangling link",
         [](TempFolder& f) {
             const std::string path = f.PathOf("link.conf");
             // The link itself exists but its target is never created, so a check that does not
             // follow links would take it for a file.
             std::filesystem::create_symlink(f.PathOf("nowhere"), path);
             return path;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text of the case goes into the name, as in "good-named pipe.conf", so each round has
        // a source of its own that no earlier round has saved to.
        const std::string good = files.Write(std::string("good-") + c.what + ".conf", kConf);
        Document document;
        document.Open(good);
        document.LoadService("data");
        document.Settings().CurrentService.Comment = "edited";  // a change only the working copy holds
        document.SaveService("data");
        const std::string work = document.WorkFile();
        // These are copies, not references. A reference would follow the document's settings and
        // the comparisons after the failed Open could not fail.
        const GlobalSettings globals = document.Settings().Globals;
        const ServiceSettings defaults = document.Settings().DefaultService;
        const ServiceSettings current = document.Settings().CurrentService;
        const int copies = WorkingCopies();

        // c.make runs here, after the working copies were counted. What it creates ends in
        // ".conf", so it does not change that count.
        EXPECT_THROW(document.Open(c.make(files)), Error);

        EXPECT_EQ(document.SourceFile(), good);
        EXPECT_EQ(document.WorkFile(), work);
        EXPECT_EQ(document.ServerUserMapFile(), "/etc/samba/users.map");
        EXPECT_TRUE(document.Modified());
        EXPECT_EQ(document.Settings().Globals, globals);
        EXPECT_EQ(document.Settings().DefaultService, defaults);
        EXPECT_EQ(document.Settings().CurrentService, current);
        EXPECT_EQ(WorkingCopies(), copies);  // no half copy of the file that failed
        // Saved afterwards, the previous file gets its own document back.
        document.Settings().DefaultService.GuestAccount = "ftp";
        // SaveGlobals also writes the per-share values of DefaultService into [global], which is
        // how the new guest account reaches the file.
        document.SaveGlobals();
        // The target is asked of the document on purpose: if the failed Open had replaced the
        // source, the wrong file would be written here.
        document.CopyOut(document.SourceFile());
        // Both changes arrive: "edited" from SaveService before the failure and "ftp" from
        // SaveGlobals after it. All other lines keep their place and indentation, and the line
        // ends are \n again.
        EXPECT_EQ(ReadBytes(good),
                  "# the office\n[global]\n   workgroup = OFFICE\n   guest account = ftp\n"
                  "   username map = /etc/samba/users.map\n\n[data]\n   path = /srv/data\n   comment = edited\n");
    }
}

// Two documents in one process: what the second one loads never reaches the first one's settings,
// its server paths or what the first one saves.
TEST_F(DocumentTest, TwoOpenDocumentsKeepSettingsOfTheirOwn) {
    const std::string a = files.Write("a.conf", "[global]\n   workgroup = ALPHA\n   log file = /var/log/a.log\n"
                                                "[s]\n   comment = of a\n   read only = no\n");
    // Only b sets a guest account and only a sets "read only". A value leaking from the second
    // document would therefore show in the first as a guest account that a never had.
    const std::string b = files.Write("b.conf", "[global]\n   workgroup = BETA\n   log file = /var/log/b.log\n"
                                                "   guest account = beta\n[s]\n   comment = of b\n");
    Document first;
    Document second;
    first.Open(a);
    first.LoadService("s");
    // The second document is opened and loaded after the first, and the first is checked
    // afterwards. With shared settings, the first would now show BETA.
    second.Open(b);
    second.LoadService("s");

    EXPECT_EQ(first.Settings().Globals.Workgroup, "ALPHA");
    EXPECT_EQ(first.Settings().CurrentService.Comment, "of a");
    EXPECT_FALSE(first.Settings().CurrentService.ReadOnly);
    EXPECT_FALSE(first.Settings().DefaultService.GuestAccount.has_value());
    EXPECT_EQ(first.ServerLogFile(), "/var/log/a.log");
    EXPECT_EQ(second.Settings().Globals.Workgroup, "BETA");
    EXPECT_EQ(second.Settings().CurrentService.Comment, "of b");
    EXPECT_EQ(second.ServerLogFile(), "/var/log/b.log");

    first.Settings().CurrentService.Comment = "edited share of a";
    first.SaveService("s");
    first.Settings().Globals.ServerString = "edited in a";
    first.SaveGlobals();
    first.CopyOut(a);
    // The new key follows the last key of [global], ahead of the [s] header. Nothing of b appears,
    // not even its guest account, although b was loaded last.
    EXPECT_EQ(ReadBytes(a), "[global]\n   workgroup = ALPHA\n   log file = /var/log/a.log\n   server string = edited in a\n"
                            "[s]\n   comment = edited share of a\n   read only = no\n");
    EXPECT_EQ(second.Settings().Globals.Workgroup, "BETA");
    EXPECT_FALSE(second.Settings().Globals.ServerString.has_value());
    EXPECT_EQ(second.Settings().CurrentService.Comment, "of b");
}

TEST_F(DocumentTest, DeletedKeysLeaveTheSectionAndTheGlobalSettingsFollow) {
    Document document;
    document.Open(files.Write("smb.conf", "[global]\n   workgroup = W\n   guest account = g\n   workgroup = X\n"
                                          "[data]\n   path = /srv\n   comment = c\n"));
    // A key that the section does not have is passed over without an error, and the other keys in
    // the list are still deleted.
    document.DeleteKeys("data", {"comment", "not there"});
    EXPECT_TRUE(document.Modified());
    EXPECT_FALSE(document.ValueOf("data", "comment").has_value());
    EXPECT_EQ(document.ValueOf("data", "path"), "/srv");
    document.DeleteKeys("global", {"workgroup", "guest account"});  // every line of the key
    // No reload comes between the deletion and these checks, so DeleteKeys itself has to renew
    // both Globals and DefaultService when the section is "global".
    EXPECT_FALSE(document.Settings().Globals.Workgroup.has_value());
    EXPECT_FALSE(document.Settings().DefaultService.GuestAccount.has_value());
    document.CopyOut(files.PathOf("out.conf"));
    // Workgroup stood on two lines and both are gone. The [global] header stays although the
    // section has no keys left.
    EXPECT_EQ(ReadBytes(files.PathOf("out.conf")), "[global]\n[data]\n   path = /srv\n");
}

TEST_F(DocumentTest, NewOpenAndTheEndRemoveTheOldWorkingCopy) {
    // Held by pointer so that reset() can run the destructor inside the test and the folder can be
    // looked at afterwards.
    auto document = std::make_unique<Document>();
    document->Open(files.Write("a.conf", kConf));
    // Kept as a copy, because WorkFile() names another file after the next Open.
    const std::string first = document->WorkFile();
    ASSERT_TRUE(std::filesystem::exists(first));
    document->Open(files.Write("b.conf", kConf));
    EXPECT_FALSE(std::filesystem::exists(first));
    const std::string second = document->WorkFile();

    document->New();
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(document->SourceFile(), "New.cnf");
    EXPECT_EQ(document->WorkFile(), Folder() + "New.cnf.0");
    EXPECT_TRUE(document->Untitled());
    EXPECT_FALSE(std::filesystem::exists(document->WorkFile()));  // made by the first write
    // Without a file, the settings are the server's defaults. Workgroup has no value in them,
    // which is not the same as an empty one.
    EXPECT_EQ(document->Settings().Globals, ServerGlobalDefaults());
    EXPECT_FALSE(document->Settings().Globals.Workgroup.has_value());

    document->Settings().Globals.Workgroup = "TEAM";
    document->SaveGlobals();
    // The write has to have created the file, or the next New() would have nothing to remove and
    // the checks after it would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(Folder() + "New.cnf.0"));
    document->New();  // the written copy goes, and its name is free again
    EXPECT_EQ(document->WorkFile(), Folder() + "New.cnf.0");
    EXPECT_FALSE(std::filesystem::exists(document->WorkFile()));

    document->Open(files.Write("c.conf", kConf));
    const std::string last = document->WorkFile();
    document.reset();
    EXPECT_FALSE(std::filesystem::exists(last));
    // The sources a.conf, b.conf and c.conf are still in the folder but do not count, since their
    // extension is not a number.
    EXPECT_EQ(WorkingCopies(), 0);
}

// The steps run in order on one document, so each starts from the state the one before left.
// Moving or removing a step can change what the later ones prove.
TEST_F(DocumentTest, ModifiedIsSetByChangesAndClearedBySavingToTheSource) {
    const std::string source = files.Write("smb.conf", kConf);
    const std::string other = files.PathOf("other.conf");
    struct Step {
        const char* what;
        std::function<void(Document&)> run;
        bool modified;
    };
    // Loading leaves the flag alone, while saving a service sets it even though no value was
    // edited. A copy to another file keeps it set, because the source still lacks the change; a
    // copy to the source clears it. SaveAs clears it too, since its target becomes the source.
    const Step steps[] = {
        {"open", [&](Document& d) { d.Open(source); }, false},
        {"load a service", [](Document& d) { d.LoadService("data"); }, false},
        {"save a service", [](Document& d) { d.SaveService("data"); }, true},
        {"copy out elsewhere", [&](Document& d) { d.CopyOut(other); }, true},
        {"copy out to the source", [&](Document& d) { d.CopyOut(source); }, false},
        {"save the globals", [](Document& d) { d.SaveGlobals(); }, true},
        {"open again", [&](Document& d) { d.Open(source); }, false},
        {"a change of the caller", [](Document& d) { d.SetModified(); }, true},
        {"save as", [&](Document& d) { d.SaveAs(other); }, false},
        {"save the global section", [](Document& d) { d.SaveService("global"); }, true},
        {"new", [](Document& d) { d.New(); }, false},
    };
    Document document;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run(document);
        EXPECT_EQ(document.Modified(), step.modified);
    }
}

TEST_F(DocumentTest, SaveAsMakesTheTargetTheSource) {
    const std::string source = files.Write("smb.conf", kConf);
    const std::string target = files.PathOf("copy.conf");
    Document document;
    document.Open(source);
    document.SaveAs(target);
    EXPECT_EQ(document.SourceFile(), target);
    // Equal to the original text with its \n line ends, although the working copy in between holds
    // \r\n.
    EXPECT_EQ(ReadBytes(target), kConf);
    // A plain copy out leaves the source as it was.
    document.CopyOut(files.PathOf("elsewhere.conf"));
    EXPECT_EQ(document.SourceFile(), target);
}

TEST_F(DocumentTest, ANewDocumentCopiesOutWhatItHolds) {
    struct Case {
        const char* what;
        std::function<void(Document&)> change;
        std::string saved;
    };
    // In the first case no working copy has been written yet, and the saved file still gets a
    // [global] header. Once the copy has content, that content alone decides what is saved.
    const Case cases[] = {
        {"untouched: a global header alone", [](Document&) {}, "[global]\n"},
        {"a global value: one header",
         [](Document& d) {
             d.Settings().Globals.Workgroup = "TEAM";
             d.SaveGlobals();
         },
         "[global]\n   workgroup = TEAM\n"},
        // A service command's write, not flushed yet, is the copy's first: no global header is added.
        {"a service the caller added",
         [](Document& d) {
             // This writes to the working copy past the document, which cannot notice it.
             // SetModified has to be called by whoever writes this way.
             ProfileFile(d.WorkFile()).WriteString("share", "path", "/s");
             d.SetModified();
         },
         "[share]\n   path = /s\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document document;
        document.New();
        c.change(document);
        // All cases save to the same name, so each SaveAs also has to replace what the previous
        // case left there.
        document.SaveAs(files.PathOf("new.conf"));
        EXPECT_EQ(ReadBytes(files.PathOf("new.conf")), c.saved);
        EXPECT_FALSE(document.Untitled());
    }
}

// CurrentService and DefaultService have the same type and can hold different sections. A global
// save that took CurrentService would copy the path and comment of [data] into [global], where
// they would apply to every share.
TEST_F(DocumentTest, TheGlobalSaveWritesThePagesValuesNotTheLastService) {
    Document document;
    document.Open(files.Write("smb.conf", kConf));
    document.LoadService("data");  // document.Settings().CurrentService now holds the share's path and comment
    document.Settings().DefaultService.GuestAccount = "ftp";
    document.SaveGlobals();
    const ProfileFile work(document.WorkFile());
    EXPECT_EQ(work.ReadString("global", "guest account", ""), "ftp");
    // ReadValue tells a missing key from an empty one, which ReadString with a default of "" could
    // not.
    EXPECT_FALSE(work.ReadValue("global", "path").has_value());
    EXPECT_FALSE(work.ReadValue("global", "comment").has_value());
}

TEST_F(DocumentTest, SavingTheGlobalSectionAsAServiceRenewsTheDefaultService) {
    Document document;
    document.Open(files.Write("smb.conf", kConf));
    document.LoadService("global");
    document.Settings().CurrentService.GuestAccount = "ftp";
    // [global] is saved here through the service path. DefaultService describes the same section,
    // so it has to be renewed, or a later SaveGlobals would write the old guest account back.
    document.SaveService("global");
    EXPECT_EQ(document.Settings().DefaultService.GuestAccount, "ftp");
    // Another section's save leaves it.
    document.LoadService("data");
    document.Settings().CurrentService.GuestAccount = "www";
    document.SaveService("data");
    EXPECT_EQ(document.Settings().DefaultService.GuestAccount, "ftp");
    // After the global section changed behind the model, it is read again.
    ProfileFile(document.WorkFile()).EraseSection("global");
    document.ReloadDefaultService();
    // With the section erased, the guest account falls back from "ftp" to the server's own
    // default.
    EXPECT_EQ(document.Settings().DefaultService.GuestAccount, ServerServiceDefaults().GuestAccount);
}

// "directory" is the other name of "path"; testparm shows the last line of the two as the path.
TEST_F(DocumentTest, ASectionsFolderIsTheLastOfItsPathAndDirectoryLines) {
    // Each header says what its lines test. An empty last line still wins, so "[empty path last]"
    // has no folder although a directory stands above it. "Dir Ectory" counts as "directory",
    // because case and spaces in a key do not matter.
    const std::string text =
        "[path]\n   path = /p\n"
        "[directory]\n   directory = /d\n"
        "[path last]\n   directory = /d\n   path = /p\n"
        "[directory last]\n   path = /p\n   directory = /d\n"
        "[empty path first]\n   path =\n   directory = /d\n"
        "[empty path last]\n   directory = /d\n   path =\n"
        "[spelt]\n   Dir Ectory = /spelt\n"
        "[neither]\n   comment = none\n";
    // The last entry is a section the file does not have: PathOf gives an empty string for it and
    // does not throw.
    const std::pair<const char*, const char*> cases[] = {
        {"path", "/p"},
        {"directory", "/d"},
        {"path last", "/p"},
        {"directory last", "/d"},
        {"empty path first", "/d"},
        {"empty path last", ""},
        {"spelt", "/spelt"},
        {"neither", ""},
        {"absent", ""},
    };
    Document document;
    document.Open(files.Write("smb.conf", text));
    for (const auto& [section, folder] : cases) EXPECT_EQ(document.PathOf(section), folder) << section;
}

// The list's one read gives what the reads of one section at a time give, writes not yet flushed too.
TEST_F(DocumentTest, TheSummariesOfAllSectionsAreTheirNamesPathsAndCommentsInFileOrder) {
    // [data] and [DATA] are one section, listed once under its first spelling and at its first
    // place. Its folder lines are /srv/old and then /srv/data, and its comments old and then
    // Shared; the last of each counts. The comment above every header belongs to global, which is
    // still listed where its header stands.
    const std::string text =
        "   comment = before any header\n"
        "[data]\n   comment = old\n   path = /srv/old\n   comment = Shared\n"
        "[Print]\n   directory = /var/spool\n"
        "[DATA]\n   directory = /srv/data\n"
        "[global]\n   workgroup = HOME\n"
        "[bare]\n";
    Document document;
    document.Open(files.Write("smb.conf", text));
    // Written through a ProfileFile and not flushed by the test, so a summary that read the file
    // from disk directly could miss it.
    ProfileFile(document.WorkFile()).WriteString("bare", "comment", "not yet on disk");
    const std::vector<ServiceSummary> summaries = document.ServiceSummaries();
    const std::vector<std::array<std::string, 3>> expected = {
        {"data", "/srv/data", "Shared"},  // the second header's directory is the last folder line
        {"Print", "/var/spool", ""},
        {"global", "", "before any header"},
        {"bare", "", "not yet on disk"},
    };
    // The loop indexes summaries by the expected size, so a shorter list has to end the test here.
    ASSERT_EQ(summaries.size(), expected.size());
    EXPECT_EQ(document.Sections().size(), summaries.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(summaries[i].Name, expected[i][0]) << i;
        EXPECT_EQ(summaries[i].Name, document.Sections()[i]) << i;
        EXPECT_EQ(summaries[i].Path, expected[i][1]) << i;
        // Ties the single pass over the file to the lookup of one section, so that the two cannot
        // come to follow different rules.
        EXPECT_EQ(summaries[i].Path, document.PathOf(summaries[i].Name)) << i;
        EXPECT_EQ(summaries[i].Comment, expected[i][2]) << i;
    }
}

TEST_F(DocumentTest, ASectionIsFoundAsTheFileSpellsItOrTheErrorNamesTheFile) {
    const std::string source = files.Write("smb.conf", "[Data]\n   path = /d\n");
    Document document;
    document.Open(source);
    EXPECT_EQ(document.SectionAsSpelt("DATA"), "Data");
    // Caught by hand because the text of the error is checked, not only its type.
    try {
        document.SectionAsSpelt("no\nsuch");
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // The line break in the name is shown as a backslash and an n, which keeps the message on
        // one line. The file named is the source the user opened, not the working copy.
        EXPECT_EQ(std::string(error.what()), "section \"no\\nsuch\" does not exist in " + source);
    }
}

} // namespace
} // namespace vellicor
