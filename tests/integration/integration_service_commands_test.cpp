// The service commands of vellicor-conf against Samba's own reading: after each command testparm
// sees the sections the command promises, "get" gives what testparm gives, refusals leave the file
// byte for byte, and --json documents parse back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "integration_Process.h"
#include "integration_Samba.h"

namespace vellicor::integration {
namespace {

// Runs vellicor-conf on small configuration files and checks the outcome against testparm, the
// file's bytes or the printed JSON. This text is the starting point of the tests, except the JSON
// one: each writes it to a temporary folder, runs a command on it and reads the result back as a
// testparm view or as bytes. A change is judged by views from before and after, so the first has
// to be taken before the command rewrites the file. Without testparm every test here is skipped,
// even those that compare only bytes or JSON.
const std::string Fixture =
    "[global]\n"
    "   workgroup = W\n"
    "   read only = no\n"
    "   comment = global comment\n"
    "\n"
    "# about data\n"
    "[data]\n"
    "   # keep me\n"
    "   path = /srv/data\n"
    "   comment = Data\n"
    "   writable = no\n"
    "   create mode = 0640\n"
    "\n"
    "[homes]\n"
    "   browseable = no\n";

// gtest builds a new object for each test, so every test has its own folder and its file numbers
// start again at smb1.conf.
class ServiceCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testparm = FindTestparm();
        if (testparm.empty()) GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
    }
    // A new name on each call, smb1.conf, smb2.conf and so on, so a row of a table does not work
    // on a file that an earlier row changed.
    std::string Write(const std::string& text) {
        const std::string path = (files.Path() / ("smb" + std::to_string(++written) + ".conf")).string();
        testfiles::WriteBytes(path, text);
        return path;
    }
    Result Conf(const std::vector<std::string>& args) { return integration::Conf(args, files.Path().string()); }
    // With -v testparm also lists parameters that stand at their defaults, so the view is not
    // limited to what the file sets. Only standard output is parsed; messages on standard error
    // stay out of it.
    SambaView Samba(const std::string& file) { return ParseTestparmView(integration::Run({testparm, "-s", "-v", file}, "").out); }
    // Keeps the first line of testparm's answer, without its newline. If the output has no
    // newline, find gives npos and substr returns all of it, so an empty answer stays an empty
    // string.
    std::string SambaGet(const std::string& file, const std::string& section, const std::string& key) {
        const Result r = integration::Run({testparm, "-s", "--section-name", section, "--parameter-name", key, file}, "");
        return r.out.substr(0, r.out.find('\n'));
    }

    std::string testparm;
    TempFolder files;
    int written = 0;
};

TEST_F(ServiceCommandsTest, EachCommandChangesWhatSambaSees) {
    // text and bytes have defaults, so a row names them only where it needs another starting file
    // or pins the exact result.
    struct Case {
        const char* name;
        std::vector<std::string> args;  // after the command's FILE is put in second place
        // A plain function pointer, so the lambdas in the rows cannot capture: what they compare
        // has to come from the two views.
        void (*check)(const SambaView& before, const SambaView& after);
        std::string text = Fixture;  // the file before the command
        std::string bytes{};         // the file after it, when the row says
    };
    // Sections whose settings come after the global values they see, for the copies and renames below.
    const std::string lateGlobal = Fixture + "[global]\n   browseable = no\n   comment = later\n[late]\n   path = /srv/late\n";
    // Puts a comment directly above [homes], so that the section after [data] has an introduction
    // of its own.
    const std::string introduced = [] {
        std::string text = Fixture;
        return text.insert(text.find("[homes]"), "# about homes\n");
    }();
    // The lines of [data], its introduction and its blank line, as a copy under this name repeats them.
    const auto copyOfData = [](const std::string& name) {
        // The blank line comes first because afterData puts this text right behind the last
        // setting of [data]; the blank line already in the file then separates the copy from what
        // follows.
        return "\n# about data\n[" + name + "]\n   # keep me\n   path = /srv/data\n   comment = Data\n"
               "   writable = no\n   create mode = 0640\n";
    };
    const auto afterData = [](std::string text, const std::string& lines) {
        // 22 is the length of the line searched for: three spaces, the 18 characters of "create
        // mode = 0640" and the newline. The insertion point is therefore the start of the blank
        // line after [data].
        return text.insert(text.find("   create mode = 0640\n") + 22, lines);
    };
    // [data] overrides two global values: its "writable = no" stands against the global "read only
    // = no", and it has its own comment. Rows that copy or rename it compare the whole entry of
    // the section, so any lost or added setting shows up, not just a wrong path.
    const Case cases[] = {
        {"add with keys", {"add", "two", "path=/srv/two", "comment=Two"},
         [](const SambaView&, const SambaView& after) {
             // Fatal only for the lambda: a failure returns from the check, and the loop goes on
             // with the next row.
             ASSERT_TRUE(after.count("two"));
             EXPECT_EQ(SambaValue(after, "two", "path"), "/srv/two");
             EXPECT_EQ(SambaValue(after, "two", "comment"), "Two");
         }},
        {"delete", {"delete", "data"},
         [](const SambaView&, const SambaView& after) { EXPECT_FALSE(after.count("data")); }},
        {"delete a reserved name with --force", {"delete", "homes", "--force"},
         [](const SambaView&, const SambaView& after) { EXPECT_FALSE(after.count("homes")); }},
        {"copy under the window's name", {"copy", "data"},
         [](const SambaView& before, const SambaView& after) {
             ASSERT_TRUE(after.count("Copy of data"));
             EXPECT_EQ(after.at("Copy of data"), before.at("data"));
         }},
        {"copy under a given name", {"copy", "data", "archive"},
         [](const SambaView& before, const SambaView& after) { EXPECT_EQ(after.at("archive"), before.at("data")); }},
        {"rename", {"rename", "data", "stuff"},
         [](const SambaView& before, const SambaView& after) {
             EXPECT_FALSE(after.count("data"));
             EXPECT_EQ(after.at("stuff"), before.at("data"));
         }},
        {"rename to another case of the same name", {"rename", "data", "Data"},
         [](const SambaView& before, const SambaView& after) {
             EXPECT_FALSE(after.count("data"));
             ASSERT_TRUE(after.count("Data"));
             EXPECT_EQ(after.at("Data"), before.at("data"));
         }},
        {"rename onto an existing name with --force", {"rename", "data", "homes", "--force"},
         [](const SambaView& before, const SambaView& after) {
             EXPECT_FALSE(after.count("data"));
             EXPECT_EQ(after.at("homes"), before.at("data"));
         }},
        {"rename the global section copies it", {"rename", "global", "g2"},
         [](const SambaView& before, const SambaView& after) {
             // [global] has to survive its own rename with the same values; of g2 the row asks
             // only that it exists.
             EXPECT_EQ(after.at("global"), before.at("global"));
             EXPECT_TRUE(after.count("g2"));
         }},
        // A copy goes right after its source: after a later [global] part it would see other values.
        {"copy sees the global values its source sees", {"copy", "data"},
         [](const SambaView& before, const SambaView& after) {
             // [data] does not set browseable, so a copy below the second [global] would take the
             // "no" from there. Directly behind [data] it sees what its source sees.
             EXPECT_EQ(after.at("Copy of data"), before.at("data"));
         },
         lateGlobal, afterData(lateGlobal, copyOfData("Copy of data"))},
        // The comment right above the next header introduces that one: it stays there, once.
        {"copy leaves the next section's comment above it", {"copy", "data", "archive"},
         [](const SambaView& before, const SambaView& after) { EXPECT_EQ(after.at("archive"), before.at("data")); },
         introduced, afterData(introduced, copyOfData("archive"))},
        // Replacing a section takes its comment with it; the source keeps its own and its place.
        {"rename --force keeps each comment with its section", {"rename", "data", "homes", "--force"},
         [](const SambaView& before, const SambaView& after) {
             EXPECT_FALSE(after.count("data"));
             EXPECT_EQ(after.at("homes"), before.at("data"));
         },
         introduced, [] {
             // Starts from Fixture, not from introduced, so "# about homes" is gone from the
             // expected text. Once the header of [data] is replaced there are two [homes]; rfind
             // finds the old one, and the cut drops it while the blank line before it stays.
             std::string text = Fixture;
             text.replace(text.find("[data]"), 6, "[homes]");
             return text.substr(0, text.rfind("[homes]"));
         }()},
        {"rename --force sees the global values its source sees", {"rename", "data", "late", "--force"},
         [](const SambaView& before, const SambaView& after) {
             EXPECT_FALSE(after.count("data"));
             EXPECT_EQ(after.at("late"), before.at("data"));
         },
         lateGlobal, [&] {
             // The first [late] is now the former [data], in its old place above the second
             // [global]. The cut at the last [late] removes the replaced section, which leaves the
             // later [global] part at the end of the file.
             std::string text = lateGlobal;
             text.replace(text.find("[data]"), 6, "[late]");
             return text.substr(0, text.rfind("[late]"));
         }()},
        {"unset goes back to the inherited value", {"unset", "data", "comment", "read only"},
         [](const SambaView&, const SambaView& after) {
             EXPECT_EQ(SambaValue(after, "data", "comment"), "global comment");
             // The file writes this setting as "writable = no", so unset has to find it under its
             // other name. Once it is gone, the global "read only = no" applies.
             EXPECT_EQ(SambaValue(after, "data", "read only"), "No");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Write(c.text);
        const SambaView before = Samba(file);
        std::vector<std::string> args = c.args;
        // The file goes behind the command word: delete, data becomes delete, file, data.
        args.insert(args.begin() + 1, file);
        const Result r = Conf(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");  // silent without --verbose
        c.check(before, Samba(file));
        // Empty means that the row says nothing about bytes, so a row cannot use it to expect an
        // empty file.
        if (!c.bytes.empty()) {
            const std::string now = ReadBytes(file);
            EXPECT_EQ(now, c.bytes) << LineDiff(c.bytes, now);
        }
    }
}

// The rename may touch the header only: comments, blank lines, indentation and spellings such as
// "create mode" have to come back as they were.
TEST_F(ServiceCommandsTest, RenameKeepsEveryLineOfTheSection) {
    const std::string file = Write(Fixture);
    ASSERT_EQ(Conf({"rename", file, "data", "stuff"}).status, 0);
    std::string expected = Fixture;
    expected.replace(expected.find("[data]"), 6, "[stuff]");
    EXPECT_EQ(ReadBytes(file), expected);
}

TEST_F(ServiceCommandsTest, RefusalsLeaveTheFileByteForByte) {
    const std::vector<std::vector<std::string>> refused = {
        {"add", "data"},                 // exists
        {"add", "DATA"},                 // exists, in another case
        {"add", "bad]name"},
        {"add", "two", "nonsense key=1"},
        {"delete", "homes"},             // reserved: needs --force
        {"delete", "nothere"},
        {"copy", "data", "homes"},       // exists
        {"rename", "data", "homes"},     // exists: needs --force
        {"rename", "nothere", "x"},
        {"unset", "data", "no such key"},
        {"get", "nothere", "path"},
    };
    // Taken by value, since the file's path is inserted into the row's words.
    for (std::vector<std::string> args : refused) {
        const std::string file = Write(Fixture);
        args.insert(args.begin() + 1, file);
        // After the insertion args[2] is the section name, so each row needs at least two words.
        SCOPED_TRACE(args[0] + " " + args[2]);
        const Result r = Conf(args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(SplitLines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(ReadBytes(file), Fixture);
    }
}

TEST_F(ServiceCommandsTest, GetGivesWhatTestparmGives) {
    // The second [global] part stands below [late], so asking for browseable there shows whether a
    // global value set further down counts for a section above it.
    const std::string file = Write(Fixture + "[late]\n   path = /srv/late\n[global]\n   browseable = no\n");
    // No expected values stand here, as testparm's own answer is the measure. Several pairs ask
    // for one parameter under other names: writable and writeable are the inverse of read only,
    // and create mode is create mask.
    const std::pair<const char*, const char*> asks[] = {
        {"data", "path"},         {"data", "read only"},  {"data", "writable"},     {"data", "writeable"},
        {"data", "comment"},      {"data", "create mask"}, {"data", "create mode"}, {"data", "browseable"},
        {"data", "vfs objects"},  {"data", "max connections"}, {"homes", "browseable"}, {"homes", "comment"},
        {"late", "read only"},    {"late", "browseable"}, {"global", "workgroup"},   {"global", "server min protocol"},
        {"global", "load printers"}, {"global", "security"}, {"data", "case sensitive"}, {"data", "mangled names"},
    };
    for (const auto& [section, key] : asks) {
        SCOPED_TRACE(std::string(section) + " / " + key);
        const Result r = Conf({"get", file, section, key});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, SambaGet(file, section, key) + "\n");
    }
    // Standard input serves the commands that read.
    const Result piped = integration::Run({"/bin/sh", "-c", "exec \"$0\" get - data path < \"$1\"", VELLICOR_CONF, file}, files.Path().string());
    // In the script $0 is the program and $1 the file, passed as arguments so that their paths
    // need no quoting; "-" takes the place of FILE.
    EXPECT_EQ(piped.out, "/srv/data\n") << piped.err;
}

TEST_F(ServiceCommandsTest, JsonOutputParsesBack) {
    const std::string file = std::string(VELLICOR_TEST_DATA) + "/debian-smb.conf";
    // --json stands before the file here and after the section in the show call below, so both
    // positions are covered.
    const Result list = Conf({"list", "--json", file});
    ASSERT_EQ(list.status, 0) << list.err;
    // parse throws on malformed text, so a broken document fails the test here.
    const auto sections = nlohmann::json::parse(list.out).at("sections");
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections.at(1).at("name"), "homes");

    const Result show = Conf({"show", file, "printers", "--json"});
    ASSERT_EQ(show.status, 0) << show.err;
    const auto document = nlohmann::json::parse(show.out);
    EXPECT_EQ(document.at("section"), "printers");
    // Without this flag a document that lacks path would pass, as the checks inside the branch
    // would not run.
    bool sawPath = false;
    for (const auto& value : document.at("parameters")) {
        EXPECT_TRUE(value.at("from") == "section" || value.at("from") == "global" || value.at("from") == "default");
        if (value.at("name") == "path") {
            sawPath = true;
            EXPECT_EQ(value.at("value"), "/var/tmp");
            EXPECT_EQ(value.at("from"), "section");
            EXPECT_EQ(value.at("spelt"), "path");
        }
    }
    EXPECT_TRUE(sawPath);

    const Result get = Conf({"get", "--json", file, "homes", "browseable"});
    ASSERT_EQ(get.status, 0) << get.err;
    const auto value = nlohmann::json::parse(get.out);
    EXPECT_EQ(value.at("value"), "No");
    EXPECT_EQ(value.at("from"), "section");
}

} // namespace
} // namespace vellicor::integration
