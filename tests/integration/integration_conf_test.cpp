// vellicor-conf as a script uses it: its output, its exit status, and the file after each command.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "integration_Process.h"

namespace vellicor::integration {
namespace {

using Lines = std::vector<std::string>;

// The tests lean on this text's details: [Global] in mixed case, other names for keys (directory,
// writable, create mode, public), a share key in the global section, and [empty] without a path.
// They also count its lines: [homes] must stay at index 9, or the iterator offsets in
// SetInTheGlobalSectionTakesGlobalAndServiceKeys must move with it.
const std::string Sample =
    "# sample\n"
    "[Global]\n"
    "   workgroup = HOME\n"
    "   security = user\n"
    "   log level = 2\n"
    "   socket options = TCP_NODELAY\n"
    "   load printers = yes\n"
    "   comment = global comment\n"
    "   public = yes\n"
    "[homes]\n"
    "   comment = Home Directories\n"
    "   browseable = no\n"
    "[data]\n"
    "   directory = /srv/data\n"
    "   writable = yes\n"
    "   create mode = 0664\n"
    "   vfs objects = acl_xattr\n"
    "[empty]\n";

// Gives each test a fresh copy of Sample and two separate folders. Configuration files and outputs
// go to one; the other holds only the tmp folder handed to the command, so that folder must be
// empty again after a run.
class ConfTest : public ::testing::Test {
protected:
    // The tmp folder has to exist before the first run, and is_empty in ExpectNoLeftovers throws
    // if it is gone.
    void SetUp() override {
        std::filesystem::create_directory(work.Path() / "tmp");
        file = files.Write("smb.conf", Sample);
    }
    // Fills in the temporary folder for a run. The call inside is qualified because this member
    // hides the namespace's function of the same name. The time limit is in seconds.
    Result Conf(const std::vector<std::string>& args, unsigned timeLimit = 120, const std::string& outputTo = "") {
        return integration::Conf(args, (work.Path() / "tmp").string(), timeLimit, outputTo);
    }
    // No working copy or folder of a run stays behind.
    void ExpectNoLeftovers() {
        EXPECT_TRUE(std::filesystem::is_empty(work.Path() / "tmp"));
    }

    TempFolder files;
    TempFolder work;
    std::string file;
};

TEST_F(ConfTest, ListShowsEverySectionWithPathAndComment) {
    const Result r = Conf({"list", file});
    EXPECT_EQ(r.status, 0) << r.err;
    // The header keeps the file's spelling, Global. A missing path or comment still has its tab,
    // so "empty" is followed by two. The data row has an empty comment although the global section
    // sets one: list does not show the inherited value, while show does.
    EXPECT_EQ(SplitLines(r.out), (Lines{"Global\t\tglobal comment", "homes\t\tHome Directories",
                                        "data\t/srv/data\t", "empty\t\t"}));
    EXPECT_EQ(r.err, "");
    ExpectNoLeftovers();
}

// A section only an included file holds is listed as Samba reads it, with that file's name; a
// section the file itself holds has no fourth column, and null as its JSON source.
TEST_F(ConfTest, ListNamesTheIncludedFileASectionComesFrom) {
    const std::string included = files.Write("shares.conf", "[extra]\n   path = /srv/extra\n   comment = included\n");
    const std::string including =
        files.Write("including.conf", "[global]\n   include = " + included + "\n[data]\n   path = /srv/data\n");
    const Result r = Conf({"list", including});
    EXPECT_EQ(r.status, 0) << r.err;
    // The included section stands where the include line is read, after global and before data, so
    // its index in the JSON array below is 1.
    EXPECT_EQ(SplitLines(r.out), (Lines{"global\t\t", "extra\t/srv/extra\tincluded\t" + included, "data\t/srv/data\t"}));
    const Result json = Conf({"list", "--json", including});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::ordered_json sections = nlohmann::ordered_json::parse(json.out).at("sections");
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1].at("source"), included);
    EXPECT_TRUE(sections[2].at("source").is_null());
    ExpectNoLeftovers();
}

// The JSON list, written a section at a time, is the document a dump of the whole gives: the same
// entries, indented and separated as one, for no section, one, and several with awkward bytes.
TEST_F(ConfTest, ListAsJsonIsOneDocumentLaidOutAsADump) {
    // Each case holds raw file bytes and the number of sections expected from them. The last has
    // only two headers but expects three sections, as its first line stands before any header and
    // is counted as a section of its own.
    struct Case {
        const char* what;
        std::string bytes;
        size_t sections;
    };
    const Case cases[] = {
        {"no section", "# only a comment\n", 0},
        {"one section", "[data]\npath = /srv\n", 1},
        {"quotes, backslashes, tabs and bytes that are not UTF-8",
         "comment = caf\xc3\xa9 \xff\n[a \"q\" \\ b]\npath = /x\ttab\n[e]\ncomment = {\"not\": [json]}\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Conf({"list", "--json", files.Write("listed.conf", c.bytes)});
        ASSERT_EQ(r.status, 0) << r.err;
        // The ordered type keeps keys in the order they were printed. The plain json type would
        // sort them, and the dump compared below could then differ from correct output.
        const nlohmann::ordered_json document = nlohmann::ordered_json::parse(r.out);
        EXPECT_EQ(document.at("sections").size(), c.sections);
        // Comparing text, not parsed values, is what catches a wrong indent, comma or line end
        // between two sections written separately. The dump has no final newline, so one is added.
        EXPECT_EQ(r.out, document.dump(2) + "\n");
    }
}

// A value that is not UTF-8 is shown with U+FFFD and kept whole in "value_bytes" (base64), in get and
// in show; a UTF-8 value has no such field.
TEST_F(ConfTest, JsonValuesKeepBytesThatAreNotUtf8) {
    struct Case {
        const char* what;
        std::string comment;
        const char* bytes;  // base64; null when the value is UTF-8
    };
    // "caf\xe9" is the four bytes 63 61 66 e9: the first three encode to Y2Fm and the one left
    // over to 6Q==. The values of three bytes need no padding. "\x80" "abc" is split because a, b
    // and c are hex digits and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"UTF-8", "caf\xc3\xa9", nullptr},
        {"Latin-1", "caf\xe9", "Y2Fm6Q=="},
        {"a lone continuation byte, one byte over a group of three", "\x80" "abc", "gGFiYw=="},
        {"an overlong slash", "a\xc0\xaf", "YcCv"},
        {"a surrogate", "\xed\xa0\x80", "7aCA"},
        {"cut short", "x\xe2\x82", "eOKC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = files.Write("bytes.conf", "[data]\n   path = /srv\n   comment = " + c.comment + "\n");
        const Result got = Conf({"get", "--json", path, "data", "comment"});
        ASSERT_EQ(got.status, 0) << got.err;
        const Result shown = Conf({"show", "--json", path, "data"});
        ASSERT_EQ(shown.status, 0) << shown.err;
        const nlohmann::ordered_json document = nlohmann::ordered_json::parse(shown.out);
        // Starts as JSON null and stays so if show lists no comment, which the assertion after the
        // loop reports before the value is used.
        nlohmann::ordered_json fromShow;
        for (const auto& value : document.at("parameters"))
            if (value.at("name") == "comment") fromShow = value;
        ASSERT_FALSE(fromShow.is_null()) << shown.out;
        // The document get prints and the matching entry in show's parameters have the same
        // fields, so one set of checks serves both.
        for (const nlohmann::ordered_json& value : {nlohmann::ordered_json::parse(got.out), fromShow}) {
            // The default "" makes a missing value_bytes fail as an unequal text instead of
            // throwing out of the test.
            if (c.bytes) {
                EXPECT_EQ(value.value("value_bytes", ""), c.bytes) << value.dump();
            } else {
                EXPECT_FALSE(value.contains("value_bytes")) << value.dump();
                EXPECT_EQ(value.at("value"), c.comment);
            }
        }
    }
}

// Shows the global section when no section is named, then a share. The sample writes several keys
// under other names, so the expected lines prove that names are translated as well as values read.
TEST_F(ConfTest, ShowGivesEveryFieldByItsPrimaryKey) {
    const Result globals = Conf({"show", file});
    ASSERT_EQ(globals.status, 0) << globals.err;
    const Lines g = SplitLines(globals.out);
    // Every number and flag by its primary name (texts where they have a value: the installed Samba's
    // defaults give more of them than the built-in ones).
    for (const char* name : {"debuglevel", "syslog", "security", "max log size", "os level", "browse list"})
        EXPECT_EQ(std::count_if(g.begin(), g.end(), [&](const std::string& l) { return l.rfind(std::string(name) + " = ", 0) == 0; }), 1) << name;
    // The sample has this as "log level"; it comes out under its primary name and as the first
    // line.
    EXPECT_EQ(g.front(), "debuglevel = 2");
    // Values the installed Samba knows in testparm's form.
    for (const char* line : {"workgroup = HOME", "load printers = Yes",
                             "socket options = TCP_NODELAY", "wins support = No"})
        EXPECT_NE(std::find(g.begin(), g.end(), line), g.end()) << line;
    // The sample does set a comment under [Global], but there it is a default for shares, so show
    // leaves it out of the global values and gives it for the share below.
    for (const std::string& line : g) EXPECT_EQ(line.find("comment"), std::string::npos) << line;

    // DATA finds [data]: section names are matched without regard to case.
    const Result data = Conf({"show", file, "DATA"});
    ASSERT_EQ(data.status, 0) << data.err;
    const Lines d = SplitLines(data.out);
    EXPECT_EQ(d.front(), "comment = global comment");  // inherited from the global section
    // The first four come from other spellings: directory gives path, writable = yes turns round
    // into read only = No, create mode gives create mask, and public = yes from the global section
    // gives guest ok = Yes. The sample does not set the last two, so they are defaults.
    for (const char* line : {"path = /srv/data", "read only = No", "create mask = 0664",
                             "guest ok = Yes", "mangling char = ~", "set directory = no"})
        EXPECT_NE(std::find(d.begin(), d.end(), line), d.end()) << line;
    for (const std::string& line : d) EXPECT_EQ(line.find("writable"), std::string::npos);  // synonyms are not shown
    // What the section sets beyond the table's keys is shown too, as the file has it.
    EXPECT_NE(std::find(d.begin(), d.end(), "vfs objects = acl_xattr"), d.end());
    ExpectNoLeftovers();
}

TEST_F(ConfTest, SetChangesOnlyTheNamedSection) {
    // Key names match whatever their case and inner spaces, so " Read Only = yes " and
    // "readonly=no" set the same key and the later one holds. That equals the writable = yes
    // already in the file, so its line stays as it is.
    const Result r = Conf({"set", file, "data", " Read Only = yes ", "comment=Team files",
                           "readonly=no", "guest ok=NO"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The sample's share without a path is all that testparm warns of, and the file had it before the
    // edit: it is not said again.
    EXPECT_EQ(r.err, "");
    // The whole file is compared, so a change anywhere else fails too. New lines go after the last
    // line of [data], before the next header. public = no is needed there because the global
    // section says yes.
    EXPECT_EQ(ReadBytes(file),
              "# sample\n[Global]\n   workgroup = HOME\n   security = user\n   log level = 2\n"
              "   socket options = TCP_NODELAY\n   load printers = yes\n"
              "   comment = global comment\n   public = yes\n"
              "[homes]\n   comment = Home Directories\n   browseable = no\n"
              "[data]\n   directory = /srv/data\n   writable = yes\n   create mode = 0664\n"
              "   vfs objects = acl_xattr\n   comment = Team files\n   public = no\n"
              "[empty]\n");
    ExpectNoLeftovers();
}

TEST_F(ConfTest, SetInTheGlobalSectionTakesGlobalAndServiceKeys) {
    // Three of these keys have a line already, which is changed where it stands and under the name
    // it has: debug level=4 ends up in "log level". writeable=yes has none and is stored as its
    // opposite, read only = no.
    const Result r = Conf({"set", file, "global", "debug level=4", "WORKGROUP=office",
                           "create mask=0770", "load printers=no", "writeable=yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Lines lines = SplitLines(ReadBytes(file));
    // Index 12 is excluded, so this takes eleven lines: the header, its nine keys and [homes],
    // which shows that nothing else was added before the next section.
    const Lines global(lines.begin() + 1, lines.begin() + 12);
    EXPECT_EQ(global, (Lines{"[Global]", "   workgroup = office", "   security = user",
                             "   log level = 4", "   socket options = TCP_NODELAY",
                             "   load printers = no", "   comment = global comment",
                             "   public = yes", "   read only = no", "   create mask = 0770",
                             "[homes]"}));
    const Lines sample = SplitLines(Sample);
    // Two lines were added, so [homes] has moved from index 9 to 11; from there on the file must
    // equal the sample.
    EXPECT_EQ(Lines(lines.begin() + 11, lines.end()), Lines(sample.begin() + 9, sample.end()));
}

TEST_F(ConfTest, ResaveWritesTheSameBytes) {
    const std::string out = (files.Path() / "out.conf").string();
    // A file edited on Windows keeps its DOS line ends through the working copy and back.
    const std::string dos = files.Write("dos.conf", "[global]\r\n   workgroup = W\r\n[data]\r\n   path = /srv\r\n");
    // All sources go to the same output, so the first pass creates it and later ones replace it. A
    // shorter text must leave nothing of the longer one before it.
    for (const std::string& source :
         {file, dos, std::string(VELLICOR_TEST_DATA) + "/integration-shares.conf",
          std::string(VELLICOR_TEST_DATA) + "/integration-printers.conf"}) {
        SCOPED_TRACE(source);
        const Result r = Conf({"resave", source, out});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadBytes(out), ReadBytes(source));
    }
    ExpectNoLeftovers();
}

TEST_F(ConfTest, CtrlZIsAByteLikeAnyOther) {
    // The old DOS end-of-text mark in a comment and in a value: the text after it stays.
    const std::string text = "[global]\n   workgroup = W\n# end \x1a of text\n[data]\n   path = /srv\n"
                             "   comment = a\x1a" "b\n[after]\n   path = /after\n";
    const std::string source = files.Write("ctrlz.conf", text);
    const std::string out = (files.Path() / "out.conf").string();
    const Result resave = Conf({"resave", source, out});
    ASSERT_EQ(resave.status, 0) << resave.err;
    EXPECT_EQ(ReadBytes(out), text);

    const Result set = Conf({"set", source, "global", "workgroup=X"});
    ASSERT_EQ(set.status, 0) << set.err;
    // The search starts at the newline that ends the workgroup line, so the expected text is the
    // two first lines with the new value and then the original bytes, both marks included.
    EXPECT_EQ(ReadBytes(source), "[global]\n   workgroup = X" + text.substr(text.find("\n# end")));
    const Result list = Conf({"list", source});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(SplitLines(list.out), (Lines{"global\t\t", "data\t/srv\ta\x1a" "b", "after\t/after\t"}));
    ExpectNoLeftovers();
}

TEST_F(ConfTest, FilesThatAreNotRegularAreRefusedWithoutWaiting) {
    // Opening a FIFO to read normally blocks until some process opens it to write, and here none
    // does. A command that opened it without looking first would hang.
    const std::string fifo = (files.Path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = (files.Path() / "folder").string();
    std::filesystem::create_directory(folder);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"show", fifo}, "cannot read " + fifo + ": " + fifo + " is a named pipe (FIFO), not a regular file"},
        {{"list", fifo}, "is a named pipe (FIFO)"},
        {{"set", fifo, "global", "workgroup=X"}, "is a named pipe (FIFO)"},
        {{"resave", file, fifo}, "cannot write " + fifo + ": " + fifo + " is a named pipe (FIFO), not a regular file"},
        {{"resave", file, folder}, "cannot write " + folder + ": " + folder + " is a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        // The short limit ends a hanging run after 10 seconds, which then shows as status -1
        // instead of the expected 1.
        const Result r = Conf(c.args, 10);
        EXPECT_EQ(r.status, 1) << "(-1: killed after waiting 10 s)";
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // lstat looks at the entry itself, to show that a refused resave has not put a regular
        // file in the FIFO's place. The folder must likewise still be there and have nothing
        // written into it.
        struct stat info {};
        EXPECT_EQ(::lstat(fifo.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        ExpectNoLeftovers();
    }
    // check, whose testparm runs beside its own reading, gives testparm no pipe to wait on either.
    const Result check = Conf({"check", fifo}, 10);
    // check answers an unreadable file with 2, where the commands above answer with 1.
    EXPECT_EQ(check.status, 2) << "(-1: killed after waiting 10 s)";
    EXPECT_NE(check.err.find("is a named pipe (FIFO)"), std::string::npos) << check.err;
    ExpectNoLeftovers();
}

TEST_F(ConfTest, ErrorsGiveOneLineAndLeaveTheFile) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // a part of the one line on stderr
    };
    const std::string missing = (files.Path() / "missing.conf").string();
    // The values sit just past a limit: 2147483648 is one more than a signed 32-bit integer holds,
    // 0758 and 9 contain digits octal does not have, and mangling char takes one character, so
    // both "ab" and an empty value are refused.
    const Case cases[] = {
        {{"set", file, "data", "no such key=1"}, "unknown parameter \"no such key\""},
        {{"set", file, "data", "workgroup=X"}, "\"workgroup\" is a global parameter: Samba ignores it in a share"},
        {{"set", file, "data", "revalidate=yes"}, "unknown parameter \"revalidate\": the installed Samba does not know it"},
        {{"set", file, "data", "-valid=no"}, "\"-valid\" is a mark Samba keeps for itself"},
        {{"set", file, "nosuch", "path=/x"}, "section \"nosuch\" does not exist"},
        {{"show", file, "nosuch"}, "section \"nosuch\" does not exist"},
        {{"set", file, "data", "browseable=maybe"}, "does not fit \"browseable\""},
        {{"set", file, "data", "max connections=12x"}, "does not fit \"max connections\""},
        {{"set", file, "data", "max connections=2147483648"}, "does not fit"},
        {{"set", file, "data", "create mask=0758"}, "does not fit \"create mask\""},
        {{"set", file, "data", "create mode=9"}, "does not fit \"create mode\""},
        {{"set", file, "data", "mangling char=ab"}, "does not fit \"mangling char\""},
        {{"set", file, "data", "mangling char="}, "does not fit \"mangling char\""},
        // Control bytes stand escaped in the message, so it stays one line a terminal shows as it is.
        {{"set", file, "data", "comment=two\nlines"}, "value \"two\\nlines\" does not fit \"comment\""},
        {{"set", file, "data", "comment=a\r"}, "value \"a\\r\" does not fit \"comment\""},
        {{"set", file, "data", "comment=a\x1a" "b"}, "value \"a\\x1ab\" does not fit \"comment\""},
        {{"set", file, "data", "vfs objects=a\x1a"}, "value \"a\\x1a\" does not fit \"vfs objects\""},
        {{"set", file, "data", "no\x1b[31mkey=1"}, "unknown parameter \"no\\x1b[31mkey\""},
        {{"set", file, "no\x7fsuch\x01", "path=/x"}, "section \"no\\x7fsuch\\x01\" does not exist"},
        {{"set", file, "data", "socket options=X"}, "\"socket options\" is a global parameter"},
        {{"set", file, "global", "security=share"}, "does not fit \"security\""},
        {{"set", missing, "data", "path=/x"}, "cannot read"},
        {{"list", missing}, "cannot read"},
        {{"show", files.Path().string()}, "cannot read"},
        {{"resave", file, (files.Path() / "no" / "out.conf").string()}, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        // No case may change the file, so the same one serves them all; reading it anew each time
        // pins a change to the case that made it.
        const std::string before = ReadBytes(file);
        const Result r = Conf(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        ASSERT_EQ(SplitLines(r.err).size(), 1u) << r.err;
        // rfind with position 0 can match only at the start, so this tests the prefix without
        // searching the rest of the text.
        EXPECT_EQ(r.err.rfind("vellicor-conf: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(file), before);
        ExpectNoLeftovers();
    }
}

TEST_F(ConfTest, AFailedWriteOfTheOutputIsAnError) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list", file}, {"show", file, "data"}}) {
        SCOPED_TRACE(args[0]);
        // Writes to /dev/full fail with "no space left on device". Output that is buffered may
        // meet that error only when flushed, so the command has to notice a failure that late and
        // still exit with 1.
        const Result r = Conf(args, 120, "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vellicor-conf: cannot write the output\n");
        ExpectNoLeftovers();
    }
}

// A usage error is one line that names the fault and points to --help; the whole usage is --help's.
TEST_F(ConfTest, UsageErrorsExitWithTwoAndOneLine) {
    // The file and its [data] section exist, so only the form of the command line can be at fault:
    // no command, an unknown one, too few or too many arguments, an assignment without "=", or an
    // unknown option after the file.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"frobnicate", file}, {"list"}, {"list", file, "x"}, {"show", file, "a", "b"},
        {"set", file, "data"}, {"set", file, "data", "path"}, {"resave", file}, {"list", file, "--bogus"}};
    for (const auto& args : cases) {
        // The first case has no arguments, so args[0] may not be read for it.
        SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
        const std::string before = ReadBytes(file);
        const Result r = Conf(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("vellicor-conf: ", 0), 0u) << r.err;
        // The first newline must be the last byte. For an empty text both sides would be npos and
        // agree, so it is the prefix check above that demands a message at all.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line:\n" << r.err;
        EXPECT_NE(r.err.find("vellicor-conf --help"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadBytes(file), before);
    }
    // Help that was asked for is a success: it goes to stdout with status 0, and stderr stays
    // empty.
    const Result help = Conf({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: vellicor-conf", 0), 0u);
    EXPECT_EQ(help.err, "");
}

TEST_F(ConfTest, VersionIsTheRelease) {
    const Result version = Conf({"--version"});
    EXPECT_EQ(version.status, 0);
    // VELLICOR_VERSION has to be a string literal, as it is joined to its neighbours by standing
    // between them.
    EXPECT_EQ(version.out, "vellicor-conf Beta-Version " VELLICOR_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

} // namespace
} // namespace vellicor::integration
