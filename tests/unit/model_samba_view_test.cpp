// A file as Samba reads it at load time, included files and copies applied, against testparm's reading.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "SambaPrograms.h"
#include "Document.h"
#include "Error.h"
#include "ParameterCatalogue.h"
#include "ProfileFile.h"
#include "SambaView.h"
#include "TestparmOutput.h"
#include "model_SambaCatalogue.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::TempFolder;

using test::Samba417;

// Small configuration files are written to a temporary folder and read through SambaViewFile,
// whose Path() names either the file itself or another file with includes and copies worked in.
// ProfileFile then reads single values from that path, and where testparm is found it answers the
// same question from the original file. Later tests look at what Reading() reports of each
// include, and at how a Document lists and refuses sections that come from an included file. An
// empty path from FindTestparm means that only the view's own readings can be checked.
bool HaveTestparm() { return !samba::FindTestparm().empty(); }

// testparm's value of one parameter of one section, or nullopt when it does not load the file.
std::optional<std::string> AskTestparm(const std::string& path, const std::string& section, const std::string& key) {
    // The quotes keep a key of two words, such as read only, one argument. The prompt is
    // suppressed so that testparm does not wait for a key press, and its messages on standard
    // error are dropped because only the value is compared.
    const std::string command = "'" + samba::FindTestparm() + "' -s --suppress-prompt --section-name '" + section + "' --parameter-name '" +
                                key + "' '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string value;
    // The character is held in an int so that EOF stays distinct from every byte value. Reading to
    // the end before pclose lets testparm finish its output.
    for (int c; (c = std::fgetc(pipe)) != EOF;) value += static_cast<char>(c);
    const int status = ::pclose(pipe);
    // pclose gives a wait status, not an exit code, so it is taken apart first. A testparm that
    // was killed or refused the file gives nullopt, which equals no expected text and so fails the
    // case.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    // Only the newline that ends the printed value is taken off, so a parameter with an empty
    // value gives an empty string and not nullopt.
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

std::string Replaced(std::string text, const std::string& folder) {
    // The search starts again from the beginning after each replacement, so the folder's own name
    // must not contain the placeholder, or the loop would not end. The 5 is the placeholder's
    // length.
    for (std::size_t at; (at = text.find("{DIR}")) != std::string::npos;) text.replace(at, 5, folder);
    return text;
}

// The two expected values can differ, because one is the text under exactly that key and the other
// is the setting in effect. With writable = yes in [data], nothing is set under read only, yet
// testparm prints No for it.
struct Case {
    const char* what;
    std::string file;      // {DIR} is the folder of the included files
    std::string included;  // written as {DIR}/inc.conf
    std::string section, key;
    std::optional<std::string> value;  // as the file's reader gives it (Samba's text); none: not set there
    std::string samba;     // as testparm prints it
};

// The cases fix two rules of order. An include acts at its own line: a later line overrides it,
// and if the included file opened [extra], a following comment = after belongs to [extra] and no
// longer to [data]. A copy is weaker than the section's own lines wherever it stands, so comment =
// own wins both before and after copy = src.
const Case Cases[] = {
    {"a share from an included file", "[global]\n   workgroup = W\n   include = {DIR}/inc.conf\n",
     "[extra]\n   path = /srv/extra\n   comment = included\n", "extra", "comment", "included", "included"},
    {"an included file's first keys go to the section of the include line",
     "[data]\n   path = /srv\n   include = {DIR}/inc.conf\n", "comment = from the include\n", "data", "comment",
     "from the include", "from the include"},
    {"an included value over the file's own line before it",
     "[data]\n   path = /srv\n   comment = own\n   include = {DIR}/inc.conf\n", "comment = included\n", "data",
     "comment", "included", "included"},
    {"a key after the include goes to the section the included file opened",
     "[data]\n   path = /srv\n   include = {DIR}/inc.conf\n   comment = after\n", "[extra]\n   path = /e\n", "extra",
     "comment", "after", "after"},
    {"an included file ending in a continued line does not swallow the next one",
     "[data]\n   path = /srv\n   include = {DIR}/inc.conf\n   comment = after\n", "comment = included \\\n", "data",
     "comment", "after", "after"},
    {"an include of a missing file reads nothing", "[data]\n   path = /srv\n   include = {DIR}/none.conf\n   comment = c\n",
     "", "data", "comment", "c", "c"},
    {"copy gives the source's values", "[src]\n   path = /src\n   comment = from src\n[data]\n   copy = src\n", "", "data",
     "comment", "from src", "from src"},
    {"copy: the section's own line after it wins",
     "[src]\n   path = /src\n   comment = from src\n[data]\n   copy = src\n   comment = own\n", "", "data", "comment",
     "own", "own"},
    {"copy: the section's own line before it wins too",
     "[src]\n   path = /src\n   comment = from src\n[data]\n   comment = own\n   copy = src\n", "", "data", "comment",
     "own", "own"},
    {"copy: an own line under a synonym wins",
     "[src]\n   path = /src\n   read only = yes\n[data]\n   path = /d\n   writable = yes\n   copy = src\n", "", "data",
     "read only", std::nullopt, "No"},
    {"copy of a copy", "[a]\n   path = /a\n   comment = from a\n[b]\n   copy = a\n[c]\n   copy = b\n", "", "c", "path",
     "/a", "/a"},
    {"copy named in another case", "[Src]\n   path = /src\n[data]\n   copy = SRC\n", "", "data", "path", "/src", "/src"},
    {"copy of a section from an included file",
     "[global]\n   include = {DIR}/inc.conf\n[data]\n   copy = extra\n", "[extra]\n   path = /srv/extra\n", "data",
     "path", "/srv/extra", "/srv/extra"},
};

TEST(SambaView, ReadsIncludesAndCopiesAsTestparmDoes) {
    const bool samba = HaveTestparm();
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // The included file is written for every case, even where nothing refers to it, because
        // its path also gives the folder that replaces the placeholder in the main file.
        const std::string included = folder.Write("inc.conf", c.included);
        const std::string dir = std::filesystem::path(included).parent_path().string();
        const std::string file = folder.Write("smb.conf", Replaced(c.file, dir));
        const SambaViewFile view(file, Samba417());
        EXPECT_EQ(ProfileFile(view.Path()).ReadValue(c.section, c.key), c.value);
        // testparm gets the original file and not the view's path, so it applies the includes and
        // copies by itself and its answer is independent of the view.
        if (samba) {
            EXPECT_EQ(AskTestparm(file, c.section, c.key), c.samba);
        }
    }
    // The skip comes after the loop, so a wrong reading is still reported on a machine without
    // testparm.
    if (!samba) GTEST_SKIP() << "testparm is not installed: only the readings were checked";
}

TEST(SambaView, SaysWhereEachSectionAndIncludeComesFrom) {
    TempFolder folder;
    const std::string included = folder.Write("inc.conf", "[extra]\n   path = /e\n[data]\n   comment = c\n");
    const std::string file = folder.Write(
        "smb.conf", "[global]\n   include = " + included + "\n   include = /nonexistent/x.conf\n   include = /etc/%m.conf\n"
                    "[data]\n   path = /d\n");
    const SambaViewFile view(file, ParameterCatalogue());
    EXPECT_NE(view.Path(), file);
    EXPECT_EQ(view.IncludedFileOf("EXTRA"), included);
    EXPECT_EQ(view.IncludedFileOf("data"), std::nullopt) << "the file holds a header of its own";
    EXPECT_EQ(view.SectionAsSpelt("Extra"), "extra");
    ASSERT_EQ(view.Reading().Includes.size(), 3u);
    EXPECT_EQ(view.Reading().Includes[0].State, IncludeState::Read);
    EXPECT_EQ(view.Reading().Includes[1].State, IncludeState::Missing);
    EXPECT_EQ(view.Reading().Includes[1].Line, 3);
    EXPECT_EQ(view.Reading().Includes[2].State, IncludeState::DependsOnClient);
}

TEST(SambaView, AFileThatIncludesItselfIsReadOnce) {
    TempFolder folder;
    // The path of a.conf is needed before the file exists, since b.conf has to name it.
    const std::string a = folder.PathOf("a.conf");
    const std::string b = folder.Write("b.conf", "[b]\n   path = /b\n   include = " + a + "\n");
    folder.Write("a.conf", "[a]\n   path = /a\n   include = " + b + "\n");
    const SambaViewFile view(a, ParameterCatalogue());
    ASSERT_EQ(view.Reading().Includes.size(), 2u);
    EXPECT_EQ(view.Reading().Includes[0].State, IncludeState::Read);
    // Reading a.conf takes in b.conf, and the include there that leads back to a.conf is recorded
    // but not followed. Without that stop the two files would include each other without end.
    EXPECT_EQ(view.Reading().Includes[1].State, IncludeState::Nested);
    EXPECT_EQ(ProfileFile(view.Path()).ReadValue("b", "path"), "/b");
}

// The services list of a document: its own sections, then those only an included file holds, which
// no write to the document changes.
TEST(SambaView, ADocumentListsAndRefusesTheSectionsOfItsIncludedFiles) {
    TempFolder folder;
    const std::string included = folder.Write("inc.conf", "[extra]\n   path = /e\n   comment = included\n");
    const std::string file = folder.Write("smb.conf", "[global]\n   include = " + included + "\n[data]\n   path = /d\n");
    const std::string work = std::filesystem::path(file).parent_path().string();
    // The scope is declared before the document, so it is destroyed after it and the work folder
    // stays set for as long as the document lives.
    const test::WorkFolderScope working(work);
    Document document;
    document.Open(file);
    const std::vector<ServiceSummary> summaries = document.ServiceSummaries();
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_EQ(summaries[1].Name, "data");
    EXPECT_EQ(summaries[1].Source, "");
    EXPECT_EQ(summaries[2].Name, "extra");
    EXPECT_EQ(summaries[2].Path, "/e");
    EXPECT_EQ(summaries[2].Source, included);
    // Each call must throw an Error that names the included file, including the spelling lookup,
    // which writes nothing itself. EXTRA shows that the name is compared without regard to case.
    for (const auto& write : std::vector<std::function<void()>>{
             [&] { document.CreateService("EXTRA"); }, [&] { document.MoveService("data", "extra", true); },
             [&] { document.CopyService("data", "extra"); }, [&] { (void)document.SectionAsSpelt("extra"); }}) {
        try {
            write();
            ADD_FAILURE() << "a write to a section of an included file was made";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find("included file " + included), std::string::npos) << error.what();
        }
    }
    // After the four refusals the document must still give the file's exact bytes, so no refused
    // call left half an edit behind.
    EXPECT_EQ(document.OutputBytes(), test::ReadBytes(file));
}

// The view is read from the parsed lines: only a key line that includes, copies or names auto
// services makes Samba read something else than the file, in whatever spelling; the words in a value
// or a comment do not.
TEST(SambaView, OnlyAnIncludeCopyOrAutoServicesLineMakesAViewOfItsOwn) {
    TempFolder folder;
    const std::string included = folder.Write("inc.conf", "[extra]\n   path = /e\n");
    const struct {
        const char* what;
        std::string text;
        bool expanded;
    } cases[] = {
        {"plain shares", "[data]\n   path = /d\n", false},
        {"the words in values and comments",
         "[data]\n   comment = include copy auto services preload\n# include = " + included + "\n", false},
        {"include, spelt otherwise", "[global]\n   INCLUDE=" + included + "\n", true},
        {"include before the first header", "include = " + included + "\n[data]\n   path = /d\n", true},
        {"copy in a share", "[b]\n   path = /b\n[a]\n   COPY = b\n", true},
        {"auto services", "[global]\n   auto services = root\n[homes]\n   path = /h\n", true},
        {"preload", "[global]\n   preload = root\n[homes]\n   comment = home\n", true},
    };
    for (const auto& c : cases) {
        const std::string file = folder.Write("smb.conf", c.text);
        // Every case rewrites the same path, so what ProfileFile may still hold of the previous
        // text is dropped before the view is built.
        ProfileFile::ForgetFile(file);
        const SambaViewFile view(file, ParameterCatalogue());
        EXPECT_EQ(view.Reading().Expanded, c.expanded) << c.what;
        // A path of its own and the Expanded flag must go together: a view that expanded nothing
        // hands back the file's own path.
        EXPECT_EQ(view.Path() != file, c.expanded) << c.what;
    }
}

// An include with no value names no file, so this line alone does not make the view differ from
// the file.
TEST(SambaView, AFileWithoutIncludesOrCopiesIsReadItself) {
    TempFolder folder;
    const std::string file = folder.Write("smb.conf", "[data]\n   path = /d\n   include = \n");
    const SambaViewFile view(file, ParameterCatalogue());
    EXPECT_EQ(view.Path(), file);
}

} // namespace
} // namespace vellicor
