// A write read back as Samba reads the working copy: a copy or a rename must give a section of the new
// name with the source's values, a removal must leave the section none of its own lines, and the
// window's saves (the section editor's and the all-parameters table's) refuse what would not take
// effect, leaving the working copy as it was. Samba 4.17's catalogue as its testparm printed it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Document.h"
#include "Error.h"
#include "Model.h"
#include "ParameterRows.h"
#include "ReadBack.h"
#include "Records.h"
#include "model_SambaCatalogue.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::Samba417;
using test::TempFolder;

// Samba 4.17's whole catalogue as the installed one, for the document; the empty one after.
class InstalledSamba417 {
public:
    InstalledSamba417() { InstallParameters(Samba417()); }
    ~InstalledSamba417() { InstallParameters(ParameterCatalogue()); }
    InstalledSamba417(const InstalledSamba417&) = delete;
    InstalledSamba417& operator=(const InstalledSamba417&) = delete;
};

std::string ErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

TEST(ReadBackTest, ACopyOrARenameGivesTheNewSectionTheSourcesValues) {
    struct Case {
        const char* what;
        std::string before, after;
        const char* source;
        const char* name;
        bool sourceGone;
        const char* error;  // a part of the message; empty: none
    } cases[] = {
        {"a copy after its source", "[global]\n   workgroup = W\n[a]\n   path = /a\n   browseable = no\n",
         "[global]\n   workgroup = W\n[a]\n   path = /a\n   browseable = no\n[b]\n   path = /a\n   browseable = no\n", "a",
         "b", false, ""},
        {"a copy that sees a later global line",
         "[global]\n   workgroup = W\n[a]\n   path = /a\n[global]\n   guest ok = yes\n",
         "[global]\n   workgroup = W\n[a]\n   path = /a\n[global]\n   guest ok = yes\n[b]\n   path = /a\n", "a", "b", false,
         "[b] would not have the value of \"guest ok\" that [a] has (\"no\"): Samba would use \"yes\""},
        {"a copy that lost a line", "[a]\n   path = /a\n   comment = x\n", "[a]\n   path = /a\n   comment = x\n[b]\n   path = /a\n",
         "a", "b", false, "\"comment\""},
        {"a rename", "[a]\n   path = /a\n", "[b]\n   path = /a\n", "a", "b", true, ""},
        {"a rename in case only", "[data]\n   path = /a\n", "[Data]\n   path = /a\n", "data", "Data", true, ""},
        {"a rename that left the old section", "[a]\n   path = /a\n", "[a]\n   path = /a\n[b]\n   path = /a\n", "a", "b",
         true, "Samba would still read a section [a]"},
        {"a rename to nothing Samba reads", "[a]\n   path = /a\n", "[c]\n   path = /a\n", "a", "b", true,
         "Samba would read no section [b]"},
        // What Samba decides by a section's name is not the lines' to carry over.
        {"a rename to [printers]", "[a]\n   path = /a\n", "[printers]\n   path = /a\n", "a", "printers", true, ""},
    };
    const ParameterCatalogue& catalogue = Samba417();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const SectionValues values = ValuesOfSection(folder.Write("before.conf", c.before), c.source, catalogue);
        const std::string after = folder.Write("after.conf", c.after);
        const std::string error =
            ErrorOf([&] { CheckSectionReadsBack(after, c.source, c.name, values, catalogue, c.sourceGone); });
        if (!*c.error) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_NE(error.find("nothing was written"), std::string::npos) << error;
    }
}

TEST(ReadBackTest, ARemovalLeavesTheSectionNoLineOfItsOwn) {
    struct Case {
        const char* what;
        std::string after;
        const char* error;  // a part of the message; empty: none
    } cases[] = {
        {"no line left", "[global]\n   browseable = no\n[s]\n   path = /p\n", ""},
        {"what a copy gives stays", "[o]\n   path = /o\n   browseable = no\n[s]\n   copy = o\n   path = /p\n", ""},
        {"a synonym left", "[s]\n   path = /p\n   browsable = no\n",
         "\"browseable\" would still be set in [s]: Samba would use \"no\", from [s]'s line \"browsable = no\""},
    };
    const ParameterCatalogue& catalogue = Samba417();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string file = folder.Write("smb.conf", c.after);
        const std::string error = ErrorOf([&] {
            CheckValuesReadBack(file, "s", catalogue, {{catalogue.Find("browseable"), std::nullopt}});
        });
        if (!*c.error)
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// [data]'s include, after its own lines, sets browseable again; [included] is only the included file's.
class WindowSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string included =
            files.Write("included.conf", "   browseable = no\n[included]\n   path = /srv/included\n");
        source = files.Write("smb.conf", "[global]\n   workgroup = W\n   browseable = no\n[data]\n   path = /srv\n"
                                         "   include = " + included + "\n");
        document.Open(source);
        before = *document.WorkingCopyBytes();
    }

    InstalledSamba417 samba;
    TempFolder files;
    const test::WorkFolderScope workFolder{files.PathOf("")};
    std::string source, before;
    Document document;
};

TEST_F(WindowSaveTest, TheSectionEditorsSaveRefusesAValueAnIncludeSetsAgain) {
    document.LoadService("data");
    document.Settings().CurrentService.Browseable = true;
    const std::string error = ErrorOf([&] { document.SaveService("data"); });
    EXPECT_NE(error.find("\"browseable = yes\" would not take effect in [data]: Samba would use \"no\""),
              std::string::npos)
        << error;
    EXPECT_EQ(*document.WorkingCopyBytes(), before);
    EXPECT_FALSE(document.Modified());
    EXPECT_TRUE(document.Settings().CurrentService.Browseable) << "the edit is kept for the editor";
}

TEST_F(WindowSaveTest, TheAllParametersSaveRefusesAValueAnIncludeSetsAgain) {
    ParameterRows rows(document.WorkFile(), "data", InstalledParameters());
    ASSERT_EQ(rows.Set(*rows.RowOf("browseable"), "yes"), "");
    const std::string error = ErrorOf([&] { document.SaveParameterRows(rows, "data"); });
    EXPECT_NE(error.find("would not take effect in [data]: Samba would use \"no\""), std::string::npos) << error;
    EXPECT_EQ(*document.WorkingCopyBytes(), before);
    EXPECT_FALSE(document.Modified());
}

// A document that keeps its writes in memory has no file of its working copy as it was before the
// edit: a refused edit still leaves every earlier one, and the working copy's file on disk is only
// written where the document must be undone from it.
TEST_F(WindowSaveTest, ADocumentThatKeepsItsWritesInMemoryTakesARefusedEditBackToTheLastOne) {
    document.KeepWritesInMemory(true);
    document.LoadService("data");
    document.Settings().CurrentService.Comment = "kept";
    document.SaveService("data");
    EXPECT_EQ(test::ReadBytes(document.WorkFile()), before) << "the edit is not written to the working copy's file";
    const std::string kept = document.OutputBytes();  // from memory: the file is not written
    ASSERT_NE(kept.find("comment = kept"), std::string::npos);
    EXPECT_EQ(test::ReadBytes(document.WorkFile()), before);

    document.LoadService("data");
    document.Settings().CurrentService.Browseable = true;
    const std::string error = ErrorOf([&] { document.SaveService("data"); });
    EXPECT_NE(error.find("would not take effect in [data]"), std::string::npos) << error;
    EXPECT_EQ(document.OutputBytes(), kept);
    EXPECT_TRUE(document.Modified());
}

TEST_F(WindowSaveTest, ASectionOnlyAnIncludedFileHoldsIsRefusedWithTheFilesName) {
    document.LoadService("included");
    document.Settings().CurrentService.Comment = "new";
    const std::string error = ErrorOf([&] { document.SaveService("included"); });
    EXPECT_NE(error.find("is read from the included file " + files.PathOf("included.conf")), std::string::npos)
        << error;
    ParameterRows rows(document.WorkFile(), "included", InstalledParameters());
    ASSERT_EQ(rows.Set(*rows.RowOf("comment"), "new"), "");
    const std::string rowsError = ErrorOf([&] { document.SaveParameterRows(rows, "included"); });
    EXPECT_NE(rowsError.find("is read from the included file"), std::string::npos) << rowsError;
    EXPECT_EQ(*document.WorkingCopyBytes(), before);
}

} // namespace
} // namespace vellicor
