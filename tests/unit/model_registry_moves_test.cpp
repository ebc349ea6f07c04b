// A share between the file and Samba's registry, as both front ends move and copy it: what the file's
// lines give the registry, the listing that takes it, and the section a registry share becomes.
#include <gtest/gtest.h>

#include <string>

#include "ChangePreview.h"
#include "Document.h"
#include "Error.h"
#include "RegistryMoves.h"
#include "model_SambaCatalogue.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::ReadBytes;
using test::TempFolder;

const std::string kConf =
    "[global]\n"
    "   workgroup = OFFICE\n"
    "\n"
    "# the team's files\n"
    "[data]\n"
    "   path = /srv/old\n"
    "   ; a note inside the share\n"
    "   comment = Shared \\\n"
    "      data\n"
    "   path = /srv/data\n"
    "\n"
    "[last]\n"
    "   path = /srv/last\n";

const std::string kListing =
    "[global]\n"
    "\tworkgroup = OFFICE\n"
    "\n"
    "[scans]\n"
    "\tpath = /srv/scans\n"
    "\tcomment = Scanned\n";

std::string Message(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

class RegistryMovesTest : public ::testing::Test {
protected:
    Document& Opened(const std::string& text) {
        document_.Open(files.Write("smb.conf", text));
        return document_;
    }
    TempFolder files;

private:
    const test::WorkFolderScope workFolder_{files.PathOf("")};
    Document document_;
};

// The registry gets the values Samba reads from the section: a key given twice once with its last
// value, a continued value as one line, comments left behind.
TEST_F(RegistryMovesTest, ASectionGivesTheRegistryTheValuesSambaReads) {
    const Document& doc = Opened(kConf);
    const RegistryShare share = ShareOfSection(doc, "DATA", "smb.conf");
    EXPECT_EQ(share.Name, "data");
    const std::vector<std::pair<std::string, std::string>> values{{"path", "/srv/data"}, {"comment", "Shared data"}};
    EXPECT_EQ(share.Values, values);

    const struct {
        const char* name;
        const char* says;
    } refused[] = {{"global", "the global section stays in smb.conf"}, {"missing", "Section missing does not exist in smb.conf"}};
    for (const auto& c : refused)
        EXPECT_NE(Message([&] { (void)ShareOfSection(doc, c.name, "smb.conf"); }).find(c.says), std::string::npos) << c.name;
}

// The listing takes a share it does not hold, at its end, and refuses one it holds in any spelling
// Samba reads as the same name.
TEST_F(RegistryMovesTest, TheListingTakesANewShareAndRefusesATakenName) {
    const RegistryShare data{"data", {{"path", "/srv/data"}}};
    const std::string after = ListingWithShare(kListing, data, "registry:smb.conf");
    EXPECT_EQ(after.compare(0, kListing.size(), kListing), 0);
    EXPECT_EQ(ShareOfListing(after, "data", "registry:smb.conf").Values, data.Values);
    EXPECT_EQ(ShareOfListing(after, "scans", "registry:smb.conf").Values.size(), 2u);

    for (const char* taken : {"scans", "SCANS", "Scans"})
        EXPECT_NE(Message([&] { (void)ListingWithShare(kListing, {taken, {}}, "registry:smb.conf"); })
                      .find("already exists in registry:smb.conf"),
                  std::string::npos)
            << taken;
    // The registry's global settings are no share to copy.
    for (const char* none : {"global", "missing"})
        EXPECT_NE(Message([&] { (void)ShareOfListing(kListing, none, "registry:smb.conf"); }).find("does not exist"),
                  std::string::npos)
            << none;
}

// A registry share becomes a new section at the end of the document with its values, every other line
// staying as it was; a name the document holds changes nothing.
TEST_F(RegistryMovesTest, ARegistryShareBecomesANewSectionAtTheEnd) {
    Document& doc = Opened(kConf);
    const RegistryShare scans{"scans", {{"path", "/srv/scans"}, {"comment", "Scanned"}, {"no such key", "kept"}}};
    AddShareToDocument(doc, scans, test::Samba417(), "smb.conf");
    const std::string after = doc.OutputBytes();
    ASSERT_EQ(after.compare(0, kConf.size(), kConf), 0) << after;
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.ValueOf("scans", "path"), std::optional<std::string>("/srv/scans"));
    EXPECT_EQ(doc.ValueOf("scans", "comment"), std::optional<std::string>("Scanned"));
    EXPECT_EQ(doc.ValueOf("scans", "no such key"), std::optional<std::string>("kept"));

    EXPECT_NE(Message([&] { AddShareToDocument(doc, {"DATA", {{"path", "/x"}}}, test::Samba417(), "smb.conf"); })
                  .find("already exists in smb.conf"),
              std::string::npos);
    EXPECT_EQ(doc.OutputBytes(), after);
}

// The preview of a change gives its bytes and leaves the caller's document and file alone.
TEST_F(RegistryMovesTest, APreviewChangesNothingOfTheCallers) {
    Document& doc = Opened(kConf);
    const std::string before = doc.OutputBytes();
    const std::string after = BytesAfterChange(before, [](Document& copy) { copy.DeleteService("data"); });
    EXPECT_EQ(after.find("[data]"), std::string::npos) << after;
    EXPECT_NE(after.find("[last]"), std::string::npos) << after;
    EXPECT_EQ(doc.OutputBytes(), before);
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(ReadBytes(doc.SourceFile()), kConf);
    EXPECT_THROW((void)BytesAfterChange(before, [](Document& copy) { copy.CreateService("data"); }), Error);
}

} // namespace
} // namespace vellicor
