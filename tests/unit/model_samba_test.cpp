// The model against the installed Samba's knowledge: its defaults decide what a change writes, a text
// it refuses shows what the server uses instead, and a share inherits only the global lines above it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldValues.h"
#include "Model.h"
#include "ParmTable.h"
#include "ProfileFile.h"
#include "model_SambaCatalogue.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::Flush;
using test::OpenModel;
using test::ReadBytes;
using test::SaveGlobalSection;

class SambaModelTest : public test::OpenedTextTest {
protected:
    // The lines one change of the share's record rewrites, after the save and a flush.
    template <class Change>
    std::vector<std::string> ChangeShare(const std::string& share, Change change) {
        const std::string before = ReadBytes(file);
        LoadService(Model, file, share);
        change(Model.CurrentService);
        SaveService(Model, file, share);
        Flush(file);
        return test::MarkedChanges(before, ReadBytes(file));
    }

    const test::InstalledSambaExcerpt samba;
};

TEST_F(SambaModelTest, AnAbsentKeyIsComparedWithTheServersDefault) {
    Open("[global]\n   workgroup = W\n[a]\n   path = /a\n");
    EXPECT_TRUE(Model.DefaultService.PreserveCase);  // the server's defaults, not the built-in ones
    EXPECT_FALSE(Model.DefaultService.WideLinks);
    EXPECT_EQ(Model.DefaultService.CreateMask, 744);
    EXPECT_TRUE(Model.Globals.LoadPrinters);

    struct Case {
        void (*change)(ServiceSettings&);
        const char* added;
    };
    const Case cases[] = {
        {[](ServiceSettings& s) { s.PreserveCase = false; }, "   preserve case = no"},
        {[](ServiceSettings& s) { s.WideLinks = true; }, "   wide links = yes"},
        {[](ServiceSettings& s) { s.CreateMask = 755; }, "   create mask = 0755"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        Open("[global]\n   workgroup = W\n[a]\n   path = /a\n");
        EXPECT_EQ(ChangeShare("a", c.change), (std::vector<std::string>{std::string("+") + c.added}));
    }

    Model.Globals.LoadPrinters = false;
    SaveGlobalSection(Model, file);
    EXPECT_EQ(ProfileFile(file).ReadValue("global", "load printers"), "no");
}

TEST_F(SambaModelTest, ARefusedTextShowsTheServersValueAndStaysUntilChanged) {
    Open("[global]\n[a]\n   browseable = maybe\n   max connections = 12abc\n");
    LoadService(Model, file, "a");
    EXPECT_TRUE(Model.CurrentService.Browseable);  // the default, as the server ignores the line
    EXPECT_EQ(RefusedTextOf(Model, &ServiceSettings::Browseable), "maybe");
    EXPECT_EQ(Model.CurrentService.MaxConnections, 12);  // the server reads the digits it can
    EXPECT_FALSE(RefusedTextOf(Model, &ServiceSettings::MaxConnections).has_value());

    EXPECT_TRUE(ChangeShare("a", [](ServiceSettings&) {}).empty());
    EXPECT_EQ(ChangeShare("a", [](ServiceSettings& s) { s.Browseable = false; }),
              (std::vector<std::string>{"-   browseable = maybe", "+   browseable = no"}));
}

TEST_F(SambaModelTest, AnEmptyValueOverridesTheGlobalOne) {
    Open("[global]\n   comment = shared\n[a]\n   comment =\n");
    LoadService(Model, file, "a");
    EXPECT_EQ(Model.CurrentService.Comment, "");
    EXPECT_TRUE(ChangeShare("a", [](ServiceSettings&) {}).empty());
    EXPECT_EQ(ChangeShare("a", [](ServiceSettings& s) { s.Comment = "shared"; }),
              (std::vector<std::string>{"-   comment ="}));
}

TEST_F(SambaModelTest, AnEnumerationsOwnWordIsKeptAndNoIsWrittenOverIt) {
    Open("[global]\n[a]\n   case sensitive = auto\n[b]\n   path = /b\n");
    LoadService(Model, file, "a");
    EXPECT_FALSE(Model.CurrentService.CaseSensitive);
    EXPECT_TRUE(ChangeShare("a", [](ServiceSettings&) {}).empty());
    EXPECT_EQ(ChangeShare("a", [](ServiceSettings& s) { s.CaseSensitive = true; }),
              (std::vector<std::string>{"-   case sensitive = auto", "+   case sensitive = yes"}));
    // The server's default is "auto", so an explicit no differs from it and is written.
    EXPECT_EQ(ChangeShare("a", [](ServiceSettings& s) { s.CaseSensitive = false; }),
              (std::vector<std::string>{"-   case sensitive = yes", "+   case sensitive = no"}));
}

TEST_F(SambaModelTest, AShareInheritsOnlyTheGlobalLinesAboveItsHeader) {
    Open("[early]\n   path = /e\n[global]\n   read only = no\n[late]\n   path = /l\n");
    LoadService(Model, file, "early");
    EXPECT_TRUE(Model.CurrentService.ReadOnly);
    LoadService(Model, file, "late");
    EXPECT_FALSE(Model.CurrentService.ReadOnly);
    // "read only = no" is what [early] does not have yet: writing it is a change.
    EXPECT_EQ(ChangeShare("early", [](ServiceSettings& s) { s.ReadOnly = false; }),
              (std::vector<std::string>{"+   read only = no"}));
    EXPECT_TRUE(ChangeShare("late", [](ServiceSettings& s) { s.ReadOnly = false; }).empty());
}

} // namespace
} // namespace vellicor
