// vellicor-conf on Samba's registry configuration (FILE "registry:CONF") against a configuration of
// the test's own whose registry lives in the test's folder: each command changes what testparm (through
// include = registry) and net conf read, and nothing of CONF; refusals change neither; the registry's
// listing before a change is its numbered backup; check says where the registry comes in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "NetConf.h"
#include "PrivateRegistry.h"
#include "integration_Process.h"
#include "integration_Samba.h"

namespace vellicor::integration {
namespace {

// Runs vellicor-conf against a configuration file that has a share of its own and also includes a
// private registry, then checks both sides after each command. SetUp writes the file and stores
// the share data through NetConf, so the starting state does not depend on the commands being
// tested. Results are read back from testparm, which sees file and registry merged, and from net's
// listing, which sees the registry alone. Comparing the file's bytes with an earlier copy shows
// whether a command touched it.
const std::string Shares =
    "\n[filed]\n"
    "   path = /srv/filed\n"
    "   # the file's own share\n"
    "   comment = From the file\n";

class RegistryCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (LocateNet().empty()) GTEST_SKIP() << "net is not installed (Debian package samba-common-bin)";
        testparm = FindTestparm();
        if (testparm.empty()) GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
        // The include has to stand before Shares, which opens [filed] and so ends the global
        // section. The create mask is set only here, which lets a test tell a value inherited from
        // the file from one stored in the registry.
        registry.Rewrite(registry.FolderLines() + "   create mask = 0700\n   include = registry\n" + Shares);
        // The prefix makes a command work on the registry this configuration leads to; the bare
        // path means the file itself.
        file = "registry:" + registry.Configuration();
        const NetConf net(registry.Configuration());
        net.AddShare("data", "/srv/data");
        net.SetParm("data", "comment", "Data");
        // Differs from Samba's default of yes, so unset has a visible effect and copy and rename
        // have a value to carry over.
        net.SetParm("data", "browseable", "no");
    }
    Result Conf(const std::vector<std::string>& args) { return integration::Conf(args, registry.Folder().string()); }
    SambaView Samba() { return ParseTestparmView(integration::Run({testparm, "-s", "-v", registry.Configuration()}, "").out); }
    // A new NetConf is made for each call and asks net directly, so the listing does not rest on
    // what vellicor-conf reports.
    std::string Listing() const { return NetConf(registry.Configuration()).List(); }
    std::string Shown(const std::string& share) const { return NetConf(registry.Configuration()).ShowShare(share); }

    std::string testparm;
    testfiles::PrivateRegistry registry;
    std::string file;
};

TEST_F(RegistryCommandsTest, EachCommandChangesWhatSambaReadsAndNothingOfTheFile) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // FILE goes in second place
        // A captureless function that gets both views: testparm's, which includes the file, and
        // net's listing of the registry alone.
        void (*check)(const SambaView& samba, const std::string& listing);
    };
    const Case cases[] = {
        {"add with keys", {"add", "scans", "path=/srv/scans", "comment=Scans", "guest ok=yes"},
         [](const SambaView& samba, const std::string& listing) {
             ASSERT_TRUE(samba.count("scans")) << listing;
             EXPECT_EQ(samba.at("scans").at("path"), "/srv/scans");
             EXPECT_EQ(samba.at("scans").at("comment"), "Scans");
             EXPECT_EQ(samba.at("scans").at("guest ok"), "Yes");
         }},
        {"set under a synonym", {"set", "data", "writeable=yes", "comment=Changed"},
         [](const SambaView& samba, const std::string& listing) {
             EXPECT_EQ(samba.at("data").at("read only"), "No") << listing;
             EXPECT_EQ(samba.at("data").at("comment"), "Changed");
         }},
        {"unset", {"unset", "data", "browseable"},
         [](const SambaView& samba, const std::string& listing) {
             EXPECT_EQ(samba.at("data").count("browseable"), 0u) << listing;
             EXPECT_EQ(listing.find("browseable"), std::string::npos) << listing;
         }},
        {"copy", {"copy", "data", "data2"},
         [](const SambaView& samba, const std::string& listing) {
             ASSERT_TRUE(samba.count("data2")) << listing;
             EXPECT_EQ(samba.at("data2"), samba.at("data"));
         }},
        {"rename", {"rename", "data", "archive"},
         [](const SambaView& samba, const std::string& listing) {
             EXPECT_FALSE(samba.count("data")) << listing;
             ASSERT_TRUE(samba.count("archive")) << listing;
             EXPECT_EQ(samba.at("archive").at("comment"), "Data");
             EXPECT_EQ(samba.at("archive").at("browseable"), "No");
         }},
        {"delete", {"delete", "data"},
         [](const SambaView& samba, const std::string& listing) { EXPECT_FALSE(samba.count("data")) << listing; }},
        {"set in the registry's global section", {"set", "global", "server string=From the registry"},
         [](const SambaView& samba, const std::string& listing) {
             EXPECT_EQ(samba.at("global").at("server string"), "From the registry") << listing;
         }},
    };
    const std::string conf = testfiles::ReadBytes(registry.Configuration());
    const std::string start = Listing();
    // The listing is kept in a file because Import reads from one.
    const std::string startFile = registry.Folder() / "start.conf";
    testfiles::WriteBytes(startFile, start);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the registry back to the single share data before each case. Without it the delete
        // case would find no data, since the rename case before it turned data into archive.
        NetConf(registry.Configuration()).Import(startFile);
        std::vector<std::string> args = c.args;
        // The file goes right after the command word: {"add", "scans", ...} becomes {"add",
        // "registry:...", "scans", ...}.
        args.insert(args.begin() + 1, file);
        const Result r = Conf(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        const std::string listing = Listing();
        const SambaView samba = Samba();
        // A failed ASSERT inside check returns only from that lambda, so the checks below still
        // run for the case.
        c.check(samba, listing);
        // The file's own share is as it was, and every byte of the file.
        ASSERT_TRUE(samba.count("filed"));
        EXPECT_EQ(samba.at("filed").at("comment"), "From the file");
        EXPECT_EQ(testfiles::ReadBytes(registry.Configuration()), conf);
        // What net conf shows of each share is what testparm reads of it.
        for (const std::string& share : NetConf(registry.Configuration()).ListShares()) {
            if (share == "global") continue;
            const Result got = Conf({"show", file, share});
            ASSERT_EQ(got.status, 0) << got.err;
            const auto shown = ParseShow(got.out);
            // net's output for a share has the same section form as testparm's, so one parser
            // serves both. The view is not const because operator[] is used on it; a share missing
            // from it would give an empty map and nothing to compare.
            SambaView stored = ParseTestparmView(Shown(share));
            // Walks only the parameters stored in the registry, so values that show adds from
            // elsewhere are not compared. A stored key that show leaves out becomes "(not shown)"
            // and fails the comparison instead of throwing.
            for (const auto& [key, value] : stored[share])
                EXPECT_EQ(shown.count(key) ? shown.at(key) : "(not shown)", SambaValue(samba, share, key))
                    << share << ": " << key << " = " << value;
        }
    }
}

TEST_F(RegistryCommandsTest, ReadsGiveSambasValuesWithWhatTheFileGivesAShare) {
    const Result got = Conf({"get", file, "data", "create mask"});
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, "0700\n");  // the file's global section says so; the registry's share does not
    const Result json = Conf({"get", "--json", file, "data", "comment"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out).at("value"), "Data");

    const Result listed = Conf({"list", "--json", file});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto sections = nlohmann::json::parse(listed.out).at("sections");
    // Only data is listed: filed belongs to the file, and nothing was stored in the registry's
    // global section.
    ASSERT_EQ(sections.size(), 1u) << listed.out;
    EXPECT_EQ(sections[0].at("name"), "data");
    EXPECT_EQ(sections[0].at("path"), "/srv/data");

    const Result both = Conf({"list", "--with-registry", registry.Configuration()});
    ASSERT_EQ(both.status, 0) << both.err;
    // The columns are name, path, comment and origin, separated by tabs. global has neither path
    // nor comment, hence three tabs in a row, and the file's sections come before the registry's.
    EXPECT_EQ(both.out, "global\t\t\tfile\nfiled\t/srv/filed\tFrom the file\tfile\ndata\t/srv/data\tData\tregistry\n");

    // filed exists for Samba, but only in the file, so a command addressed to the registry must
    // not find it.
    const Result missing = Conf({"show", file, "filed"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("filed does not exist in " + file), std::string::npos) << missing.err;
}

TEST_F(RegistryCommandsTest, RefusalsLeaveTheRegistryAndTheFileAsTheyWere) {
    const std::string conf = testfiles::ReadBytes(registry.Configuration());
    const std::string before = Listing();
    struct Refusal {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    };
    // DATA is taken because names match regardless of case. The comment value ends in a single
    // backslash, which smb.conf syntax would read as a continuation onto the next line.
    const Refusal refusals[] = {
        {"a name taken", {"add", file, "DATA", "path=/srv/other"}, "already exists"},
        {"a value Samba refuses", {"set", file, "data", "read only=maybe"}, "maybe"},
        {"a global parameter in a share", {"set", file, "data", "workgroup=W"}, "global parameter"},
        {"a value Samba could not read back", {"set", file, "data", "comment=ends in \\"}, "\\"},
        {"no such share", {"delete", file, "missing"}, "missing"},
        {"a file's command", {"resave", file, "/tmp/out.conf"}, "not one"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        const Result r = Conf(refusal.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(refusal.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("vellicor-conf-"), std::string::npos) << "names the run's scratch file: " << r.err;
        // No reset is needed between rows: each must leave the state as it was, so one listing
        // taken at the start serves them all.
        EXPECT_EQ(Listing(), before);
        EXPECT_EQ(testfiles::ReadBytes(registry.Configuration()), conf);
    }
}

TEST_F(RegistryCommandsTest, TheListingBeforeAChangeIsABackupThatNetRestores) {
    const std::string before = Listing();
    const Result r = Conf({"set", file, "data", "comment=Changed"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Number 1 shows that this is the first backup in the folder: the shares SetUp stored through
    // NetConf left none.
    const std::string backup = registry.StateFolder() + "/registry.conf.~1~";
    EXPECT_EQ(testfiles::ReadBytes(backup), before);
    // Makes sure the command changed something; otherwise the restore below would pass without
    // doing anything.
    EXPECT_NE(Listing(), before);

    NetConf(registry.Configuration()).Import(backup);
    EXPECT_EQ(Listing(), before);
}

TEST_F(RegistryCommandsTest, AMoveToTheRegistryAndACopyToTheFileKeepEveryOtherLine) {
    // The comment inside the section must leave with it, while the one above the header belongs to
    // head and must stay.
    const std::string moved = "[moved]\n   # goes with its share\n   path = /srv/moved\n   comment = Moved\n   read only = no\n";
    const std::string head = testfiles::ReadBytes(registry.Configuration()) + "\n# introduces moved, stays\n";
    // Carriage returns and trailing blanks would be lost if the file were written anew from parsed
    // values, so they show that the other lines are kept byte for byte.
    const std::string tail = "\n[after]\r\n   path = /srv/after   \r\n";
    registry.Rewrite(head + moved + tail);

    const Result r = Conf({"move-to-registry", registry.Configuration(), "MOVED"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testfiles::ReadBytes(registry.Configuration()), head + tail);
    const SambaView samba = Samba();
    ASSERT_TRUE(samba.count("moved")) << Listing();
    EXPECT_EQ(samba.at("moved").at("path"), "/srv/moved");
    EXPECT_EQ(samba.at("moved").at("comment"), "Moved");
    EXPECT_EQ(samba.at("moved").at("read only"), "No");
    // testparm merges both sources, so only net's own output proves that the share is now in the
    // registry.
    EXPECT_NE(Shown("moved").find("\tcomment = Moved\n"), std::string::npos) << Shown("moved");

    const std::string registryBefore = Listing();
    const Result copied = Conf({"copy-to-file", registry.Configuration(), "data"});
    ASSERT_EQ(copied.status, 0) << copied.err;
    const std::string after = testfiles::ReadBytes(registry.Configuration());
    // The old text must be an untouched prefix, with the copy appended after it. This is an ASSERT
    // because substr below throws if the file has become shorter than that prefix.
    ASSERT_EQ(after.compare(0, (head + tail).size(), head + tail), 0) << after;
    const std::string added = after.substr((head + tail).size());
    EXPECT_NE(added.find("[data]"), std::string::npos) << added;
    EXPECT_NE(added.find("path = /srv/data"), std::string::npos) << added;
    EXPECT_NE(added.find("comment = Data"), std::string::npos) << added;
    EXPECT_EQ(Listing(), registryBefore);

    // A name the other side holds: neither side changes.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"move-to-registry", registry.Configuration(), "data"},
                                                 std::vector<std::string>{"copy-to-file", registry.Configuration(), "data"},
                                                 std::vector<std::string>{"move-to-registry", registry.Configuration(), "global"},
                                                 std::vector<std::string>{"copy-to-file", registry.Configuration(), "missing"}}) {
        // After the copy, data is on both sides, so moving and copying it are both refused. The
        // other two rows ask for global, which is not a share to move, and for a name the registry
        // does not have.
        const Result refused = Conf(args);
        EXPECT_EQ(refused.status, 1) << args[0] << " " << args[2] << ": " << refused.err;
        EXPECT_FALSE(refused.err.empty());
        EXPECT_EQ(testfiles::ReadBytes(registry.Configuration()), after) << args[0] << " " << args[2];
        EXPECT_EQ(Listing(), registryBefore) << args[0] << " " << args[2];
    }
}

TEST_F(RegistryCommandsTest, CheckSaysWhereTheRegistryComesInAndListsItsShares) {
    const Result r = Conf({"check", registry.Configuration()});
    // The 9 is the line of the include: the create mask line is the eighth, after the seven from
    // FolderLines. A line added before the include in SetUp or in FolderLines changes this number.
    const std::string line = registry.Configuration() + ":9: [global] warning: the settings of Samba's registry";
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out << r.err;
    // Only data is named, as filed comes from the file and not from the registry.
    EXPECT_NE(r.out.find("the registry's shares: [data]"), std::string::npos) << r.out;
}

} // namespace
} // namespace vellicor::integration
