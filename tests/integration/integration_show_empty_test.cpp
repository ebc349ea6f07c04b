// show and show --json of a parameter the file sets to an empty value: it is shown, with its empty
// value, as Samba holds it; one the file leaves out with an empty default is not.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "integration_Samba.h"

namespace vellicor::integration {
namespace {

namespace fs = std::filesystem;

// Checks how show reports parameters that a file sets to nothing, as text and as JSON. The file
// sets one empty value in [global] and one in [data], while [other] leaves comment out, so that a
// set empty value and an empty default can be told apart. The first test needs only vellicor-conf;
// the second compares the same values with testparm and is skipped without it.
const std::string kEmpty = "[global]\n   workgroup = W\n   server string =\n"
                           "[data]\n   path = /srv/data\n   comment =\n"
                           "[other]\n   path = /srv/other\n";

class ShowEmptyTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(work.Path() / "tmp");
        file = files.Write("smb.conf", kEmpty);
    }
    Result Conf(const std::vector<std::string>& args) { return integration::Conf(args, (work.Path() / "tmp").string()); }

    TempFolder files, work;
    std::string file;
};

TEST_F(ShowEmptyTest, AnEmptyValueTheFileSetsIsShown) {
    const struct {
        const char* section;  // empty: the global section
        const char* parameter;
        bool shown;
    } cases[] = {
        {"data", "comment", true},
        {"", "server string", true},
        {"other", "comment", false},  // its default is empty, and the file says nothing of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.parameter);
        std::vector<std::string> show = {"show", file};
        // show without a section argument gives the global section, so the empty name adds no
        // argument.
        if (*c.section) show.push_back(c.section);
        const Result text = Conf(show);
        ASSERT_EQ(text.status, 0) << text.err;
        const std::vector<std::string> lines = SplitLines(text.out);
        // The line sought ends in the space after the equals sign; "comment =" without it would
        // not count.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(c.parameter) + " = "), c.shown ? 1 : 0) << text.out;

        show.insert(show.begin() + 1, "--json");
        const Result json = Conf(show);
        ASSERT_EQ(json.status, 0) << json.err;
        const nlohmann::json document = nlohmann::json::parse(json.out);
        const nlohmann::json* found = nullptr;
        // Taken by reference, as found has to point into document, which outlives the loop.
        for (const nlohmann::json& value : document["parameters"])
            if (value["name"] == c.parameter) found = &value;
        ASSERT_EQ(found != nullptr, c.shown) << json.out;
        if (found) {
            EXPECT_EQ((*found)["value"], "");
            EXPECT_EQ((*found)["spelt"], c.parameter);
            // This holds for [global] too: when it is the section asked for, its own settings
            // count as "section", not "global".
            EXPECT_EQ((*found)["from"], "section");
        }
    }
}

TEST_F(ShowEmptyTest, SambaHoldsTheSameEmptyValue) {
    if (FindTestparm().empty()) GTEST_SKIP() << "Samba's testparm is not installed";
    // -v asks for values at their defaults as well; an empty comment equals its default, so a
    // plain run could leave it out.
    const Result testparm = integration::Run({FindTestparm(), "-s", "-v", "--suppress-prompt", file}, "");
    ASSERT_EQ(testparm.status, 0) << testparm.err;
    const SambaView samba = ParseTestparmView(testparm.out);
    const std::map<std::string, std::string> data = ParseShow(Conf({"show", file, "data"}).out);
    const std::map<std::string, std::string> globals = ParseShow(Conf({"show", file}).out);
    // The names have to be there before at is called below, which throws on a missing one.
    ASSERT_EQ(data.count("comment"), 1u);
    ASSERT_EQ(globals.count("server string"), 1u);
    EXPECT_EQ(data.at("comment"), SambaValue(samba, "data", "comment"));
    EXPECT_EQ(globals.at("server string"), SambaValue(samba, "global", "server string"));
}

} // namespace
} // namespace vellicor::integration
