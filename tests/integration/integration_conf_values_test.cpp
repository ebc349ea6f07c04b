// Values given to vellicor-conf are trimmed as the profile engine trims what it reads, so what
// set writes is what get and Samba read back; list and get read values as Samba reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "ParameterCatalogue.h"
#include "SectionCommands.h"
#include "integration_Process.h"
#include "integration_Samba.h"

namespace vellicor::integration {
namespace {

TEST(ConfValues, SetTrimsEveryBlankTheServerTrims) {
    struct Case {
        const char* given;
        const char* readBack;
    } cases[] = {
        {"\fx\f", "x"},              // form feeds, which a trim of spaces and tabs alone would keep
        {"\v x \t", "x"},            // vertical tab, space and tab together
        {"a\fb", "a\fb"},            // inside the value a blank stays
        {" \f ", ""},                // nothing but blanks: empty
    };
    for (const auto& c : cases) {
        TempFolder files;
        const std::string file = files.Write("smb.conf", "[global]\n   workgroup = W\n[s]\n   path = /tmp\n");
        const std::string tmp = (files.Path() / "tmp").string();
        std::filesystem::create_directory(tmp);
        const Result set = Conf({"set", file, "s", std::string("comment=") + c.given, "--force"}, tmp);
        ASSERT_EQ(set.status, 0) << set.err;
        const Result get = Conf({"get", file, "s", "comment"}, tmp);
        EXPECT_EQ(get.out, std::string(c.readBack) + "\n") << "given '" << c.given << "'";
        // An empty comment is the same as none: the model writes no line for it.
        if (*c.readBack) {
            EXPECT_NE(ReadBytes(file).find(std::string("comment = ") + c.readBack + "\n"), std::string::npos)
                << "given '" << c.given << "'\n" << ReadBytes(file);
        }
    }
}

} // namespace
} // namespace vellicor::integration

namespace vellicor::integration {
namespace {

// list's path and comment of every section, against testparm's: a key counts only when it is one of
// the names Samba gives that value.
TEST(ConfValues, ListGivesThePathAndCommentSambaReads) {
    const std::string testparm = FindTestparm();
    if (testparm.empty()) GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"keys that begin like path and comment", "[data]\n   pa = /short\n   com = short\n   path = /srv\n"},
        {"only keys that begin like them", "[data]\n   pat = /short\n   comm = short\n   comment = c\n"},
        {"directory, the other name of path, last", "[data]\n   path = /first\n   directory = /second\n"},
        {"a continued comment", "[data]\n   path = /srv\n   comment = one \\\n      two\n"},
        // The shares Samba adds for users named in auto services, from [homes].
        {"users named in auto services", "   auto services = root nosuchuser-vellicor\n[homes]\n   read only = no\n"},
        {"users named in preload, [homes] with a path and comment",
         "   preload = root, daemon ROOT\n[homes]\n   comment = Home of %S\n   path = /srv/%S\n[daemon]\n   path = /d\n"},
        {"auto services without [homes]", "   auto services = root\n[data]\n   path = /srv\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder files;
        const std::string file = files.Write("smb.conf", "[global]\n   workgroup = W\n" + c.text);
        const std::string tmp = (files.Path() / "tmp").string();
        std::filesystem::create_directory(tmp);
        const Result samba = integration::Run({testparm, "-s", file}, "");
        ASSERT_EQ(samba.status, 0) << samba.err;
        const SambaView view = ParseTestparmView(samba.out);
        const Result listed = Conf({"list", file}, tmp);
        ASSERT_EQ(listed.status, 0) << listed.err;
        std::set<std::string> names;
        for (const std::string& line : SplitLines(listed.out)) names.insert(line.substr(0, line.find('\t')));
        for (const auto& [section, values] : view) EXPECT_TRUE(names.count(section)) << "[" << section << "] is not listed:\n" << listed.out;
        for (const std::string& line : SplitLines(listed.out)) {
            const auto tab = line.find('\t'), second = line.find('\t', tab + 1);
            const std::string name = line.substr(0, tab);
            if (name == "global") continue;
            const auto& values = view.at(name);
            const auto value = [&](const char* key) { return values.count(key) ? values.at(key) : std::string(); };
            EXPECT_EQ(line.substr(tab + 1, second - tab - 1), value("path")) << line;
            EXPECT_EQ(line.substr(second + 1), value("comment")) << line;
        }
    }
}

// Without a catalogue of the installed Samba (none installed), get reads the table's own keys.
TEST(ConfValues, GetWithoutSambaReadsTheFile) {
    InstallParameters(ParameterCatalogue());
    struct Case {
        const char* what;
        std::string text;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"a share's path", "[data]\n   path = /srv/data\n", "data", "path", "/srv/data"},
        {"a share's path as directory", "[data]\n   directory = /srv/dir\n", "data", "path", "/srv/dir"},
        {"a share's comment", "[data]\n   path = /srv\n   comment = Team\n", "data", "comment", "Team"},
        {"the global section's workgroup", "[global]\n   workgroup = HOME\n", "global", "workgroup", "HOME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder files;
        std::ostringstream out;
        cli::GetValue(files.Write("smb.conf", c.text), c.section, c.key, false, out);
        EXPECT_EQ(out.str(), std::string(c.value) + "\n");
    }
}

} // namespace
} // namespace vellicor::integration

namespace vellicor::integration {
namespace {

// Only an include whose file depends on the client leaves the value open, and set says that the file
// alone cannot tell whether it takes effect; an include that is read, or missing, settles it.
TEST(ConfValues, SetSaysWhenAnIncludeThatDependsOnTheClientMaySetTheValueAgain) {
    if (FindTestparm().empty()) GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
    TempFolder files;
    const std::string included = files.Write("extra.conf", "");
    const std::string tmp = (files.Path() / "tmp").string();
    std::filesystem::create_directory(tmp);
    const struct {
        const char* what;
        std::string include;
        bool warns;
    } cases[] = {
        {"an include of the client's name", files.Path().string() + "/extra.%m.conf", true},
        {"an include that is read", included, false},
        {"an include that is missing", files.Path().string() + "/missing.conf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file =
            files.Write("smb.conf", "[global]\n   workgroup = W\n[data]\n   path = /srv\n   include = " + c.include + "\n");
        const Result r = Conf({"set", file, "data", "comment=new"}, tmp);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("warning: \"comment\" in [data] is written, but the file alone cannot tell") !=
                      std::string::npos,
                  c.warns)
            << r.err;
        EXPECT_NE(ReadBytes(file).find("comment = new"), std::string::npos) << ReadBytes(file);
    }
}

} // namespace
} // namespace vellicor::integration

namespace vellicor::integration {
namespace {

// A parametric option of a share given under several headers, as get and show read it against
// testparm: each header given again drops the options of the parts before it.
TEST(ConfValues, ParametricOptionsOfAShareGivenTwiceAreThoseSambaKeeps) {
    const std::string testparm = FindTestparm();
    if (testparm.empty()) GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
    const std::string twice = "[dup]\n   path = /a\n   first:only = 1\n   both:parts = first\n[other]\n   path = /o\n"
                              "[dup]\n   both:parts = second\n   second:only = 2\n";
    struct Case {
        const char* what;
        std::string text;
        const char* key;
    } cases[] = {
        {"an option of the first part only", twice, "first:only"},
        {"an option of both parts", twice, "both:parts"},
        {"an option of the last part only", twice, "second:only"},
        {"an option of the first part that the global section also sets", "[global]\n   first:only = g\n" + twice,
         "first:only"},
        {"an option of a share given once", "[dup]\n   path = /a\n   first:only = 1\n", "first:only"},
        {"the header given again with no lines", "[dup]\n   path = /a\n   first:only = 1\n[dup]\n", "first:only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder files;
        const std::string file = files.Write("smb.conf", "[global]\n   workgroup = W\n" + c.text);
        const std::string tmp = (files.Path() / "tmp").string();
        std::filesystem::create_directory(tmp);
        const Result samba = integration::Run({testparm, "-s", "--section-name", "dup", "--parameter-name", c.key, file}, "");
        const Result got = Conf({"get", file, "dup", c.key}, tmp);
        EXPECT_EQ(got.status == 0, samba.status == 0) << "testparm: " << samba.out << samba.err << "get: " << got.err;
        if (samba.status == 0) {
            EXPECT_EQ(got.out, samba.out + (samba.out.ends_with('\n') ? "" : "\n"));
        }

        const Result whole = integration::Run({testparm, "-s", file}, "");
        ASSERT_EQ(whole.status, 0) << whole.err;
        const SambaView view = ParseTestparmView(whole.out);
        const Result shown = Conf({"show", file, "dup"}, tmp);
        ASSERT_EQ(shown.status, 0) << shown.err;
        const auto values = ParseShow(shown.out);
        const bool sambaLists = view.count("dup") && view.at("dup").count(c.key);
        EXPECT_EQ(values.count(c.key) == 1, sambaLists) << shown.out;
        if (sambaLists && values.count(c.key)) {
            EXPECT_EQ(ShowValue(values, c.key), view.at("dup").at(c.key));
        }
    }
}

} // namespace
} // namespace vellicor::integration
