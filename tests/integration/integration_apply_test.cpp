// vellicor-conf apply: a section brought to a wanted state in one save, with a JSON request on
// standard input and a JSON answer. What a configuration manager relies on: a second run of the same
// request writes nothing, a dry run writes nothing and shows the text a real run writes, and a
// result testparm cannot load leaves the file byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "integration_Process.h"

namespace vellicor::integration {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The tests compare whole files with this text, and its spellings matter: "True" rather than
// "yes", and "writeable", the inverse of "read only". A change here shifts what several tests
// prove.
const std::string Share = "[global]\n   workgroup = OFFICE\n\n[data]\n   path = /srv/data\n"
                          "   # kept as it is\n   guest ok = True\n   writeable = yes\n   browseable = yes\n   inherit acls = yes\n   nt acl support = yes\n";

// GoogleTest builds a new fixture object for each test, so one test's edits to the file never
// reach the next. Within a test, runs share the file, and a test that needs the original text
// again must write it back.
class ApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test goes on with an empty
        // file path.
        if (FindTestparm().empty()) GTEST_SKIP() << "Samba's testparm is not installed";
        file = files.Write("smb.conf", Share);
    }

    // vellicor-conf apply with the request on standard input, as run_command gives it.
    Result Apply(const Json& request, const std::vector<std::string>& options = {}) {
        return ApplyText(request.dump(), options);
    }
    // Takes the request as raw text so that a test can send input no Json object could produce,
    // such as a cut-off document. Input and both outputs go through files rather than pipes, so
    // the child can't block on a full pipe while the parent sits in waitpid.
    Result ApplyText(const std::string& request, const std::vector<std::string>& options = {}) {
        const std::string input = work.Write("request.json", request);
        std::vector<std::string> args = {VELLICOR_CONF, "apply"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("--");
        args.push_back(file);
        // Both paths are built before the fork, because the child opens them and the parent reads
        // them back.
        const std::string out = (work.Path() / "out").string(), err = (work.Path() / "err").string();
        const pid_t child = fork();
        if (child == 0) {
            dup2(open(input.c_str(), O_RDONLY), 0);
            // O_TRUNC matters because several runs in one test reuse the same two files: a short
            // answer after a long one would otherwise keep the old tail.
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            setenv("TMPDIR", work.Path().c_str(), 1);
            // A pending alarm survives execv. Unless the program handles SIGALRM, a hung run is
            // killed after 60 seconds and waitpid returns instead of stalling the suite.
            alarm(60);
            std::vector<char*> argv;
            // execv wants non-const pointers and a null at the end. The pointers refer to the
            // strings in args, which stay alive until the new program replaces this one.
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv fails. _exit skips the exit handlers and buffered output
            // inherited from the test process, which exit would run a second time.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The outputs are read only after the child has ended. Death by a signal gives -1, which
        // no exit code can equal, so it fails every status check.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(out), ReadBytes(err)};
    }
    // The answer of a run that must succeed.
    Json Answer(const Json& request, const std::vector<std::string>& options = {}) {
        // Uses EXPECT because the ASSERT macros can't be used in a function that returns a value.
        // Output is parsed only after a success, since parse throws on text that is not JSON.
        const Result r = Apply(request, options);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0 ? Json::parse(r.out) : Json::object();
    }
    // Searches the answer's list of name and value pairs, with an exact match on the name. Ask for
    // "read only" even where the file says "writeable".
    static std::string ValueIn(const Json& answer, const std::string& name) {
        for (const Json& value : answer["parameters"])
            if (value["name"] == name) return value["value"];
        return "<none>";
    }

    // The configuration and its backups stay in one folder, the request and captured output in the
    // other, so the harness adds nothing beside the file under test.
    TempFolder files, work;
    std::string file;
};

TEST_F(ApplyTest, ValuesSambaReadsSoAlreadyChangeNothing) {
    // "True" and "yes" are one flag, "writeable = yes" is "read only = no"; the file's line of a value
    // Samba has by default stays (a set of it would remove the line), and one never set stays unset.
    const Json answer = Answer({{"section", "DATA"},
                                {"parameters", {{"guest ok", "yes"}, {"read only", "0"}, {"browseable", "True"},
                                                {"available", "1"},
                                                {"inherit acls", "1"}, {"nt acl support", "True"}}}});
    EXPECT_FALSE(answer["changed"]);
    EXPECT_FALSE(answer["written"]);
    // The request said "DATA": sections match without regard to case, and the answer gives the
    // file's spelling.
    EXPECT_EQ(answer["section"], "data");
    EXPECT_EQ(answer["backup_file"], nullptr);
    EXPECT_EQ(ValueIn(answer, "read only"), "No");
    EXPECT_EQ(ReadBytes(file), Share);
    EXPECT_FALSE(fs::exists(file + ".~1~"));
}

TEST_F(ApplyTest, AChangeIsWrittenOnceWithItsBackup) {
    // Both parameters are real changes: "comment" is not in the fixture, and "guest ok" goes from
    // True to no.
    const Json request = {{"section", "data"}, {"parameters", {{"comment", "Shared data"}, {"guest ok", "no"}}}};
    const Json first = Answer(request);
    EXPECT_TRUE(first["changed"]);
    EXPECT_TRUE(first["written"]);
    EXPECT_EQ(first["before"], Share);
    EXPECT_EQ(first["after"], ReadBytes(file));
    EXPECT_EQ(first["backup_file"], file + ".~1~");
    EXPECT_EQ(ReadBytes(file + ".~1~"), Share);
    EXPECT_EQ(ValueIn(first, "comment"), "Shared data");
    EXPECT_EQ(ValueIn(first, "guest ok"), "No");
    EXPECT_NE(ReadBytes(file).find("   # kept as it is\n"), std::string::npos);

    const std::string written = ReadBytes(file);
    const Json second = Answer(request);
    EXPECT_FALSE(second["changed"]);
    EXPECT_EQ(ReadBytes(file), written);
    // The first backup still holds ~1~, so a needless second save would show up as ~2~.
    EXPECT_FALSE(fs::exists(file + ".~2~"));
}

TEST_F(ApplyTest, ADryRunWritesNothingAndShowsWhatARunWrites) {
    // "comment" is not set in the fixture, so its null has nothing to remove; the rename and
    // "browseable" make the change.
    const Json request = {{"section", "data"}, {"rename_to", "archive"}, {"parameters", {{"comment", nullptr}, {"browseable", "no"}}}};
    const Json dry = Answer(request, {"--dry-run"});
    EXPECT_TRUE(dry["changed"]);
    EXPECT_FALSE(dry["written"]);
    EXPECT_EQ(dry["section"], "archive");
    EXPECT_EQ(ValueIn(dry, "browseable"), "No");
    EXPECT_EQ(ReadBytes(file), Share);
    EXPECT_FALSE(fs::exists(file + ".~1~"));

    // The dry run has to come first: both runs must start from the same text for their results to
    // be comparable.
    const Json real = Answer(request);
    EXPECT_EQ(real["after"], dry["after"]);
    EXPECT_EQ(ReadBytes(file), dry["after"]);
}

TEST_F(ApplyTest, AResultTestparmCannotLoadLeavesTheFile) {
    const Json request = {{"section", "data"}, {"parameters", {{"copy", "nosuch"}}}};
    // The first element is spelled out with its type because the braced list takes its element
    // type from it.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--dry-run"}}) {
        const Result r = Apply(request, options);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("Unable to copy service - source not found: nosuch"), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(file), Share);
        EXPECT_FALSE(fs::exists(file + ".~1~"));
    }
    // Runs last because it does write: with --force the same request is saved although testparm
    // can't load the result.
    const Result forced = Apply(request, {"--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(ReadBytes(file).find("copy = nosuch"), std::string::npos);
}

// Each request run twice on the fixture: what the first leaves, and that the second changes nothing.
TEST_F(ApplyTest, SectionStatesAreReachedOnce) {
    struct Case {
        const char* what;
        Json request;
        std::vector<std::string> headers;  // of the file after it, in order
    };
    const Case cases[] = {
        {"absent", {{"section", "Data"}, {"state", "absent"}}, {"[global]"}},
        {"absent, never there", {{"section", "scans"}, {"state", "absent"}}, {"[global]", "[data]"}},
        {"present, new", {{"section", "scans"}, {"parameters", {{"path", "/srv/scans"}}}}, {"[global]", "[data]", "[scans]"}},
        {"renamed", {{"section", "data"}, {"rename_to", "archive"}}, {"[global]", "[archive]"}},
        {"copied", {{"section", "backup"}, {"copy_from", "data"}}, {"[global]", "[data]", "[backup]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once per test, not per case, so each case restores the text and drops the
        // last backup itself. fs::remove on a missing file is no error, which covers the first
        // case.
        testfiles::WriteBytes(file, Share);
        fs::remove(file + ".~1~");
        const Json first = Answer(c.request);
        std::vector<std::string> headers;
        for (const std::string& line : SplitLines(ReadBytes(file)))
            if (!line.empty() && line[0] == '[') headers.push_back(line);
        EXPECT_EQ(headers, c.headers);
        // Ties the reported flag to the bytes: removing "scans", which was never there, must
        // report false, and the other cases true.
        EXPECT_EQ(first["changed"], ReadBytes(file) != Share);
        const std::string after = ReadBytes(file);
        // Starts from the first run's result. For "renamed", "data" is gone by now and "archive"
        // exists, which has to count as done, not as an error.
        const Json second = Answer(c.request);
        EXPECT_FALSE(second["changed"]);
        EXPECT_EQ(ReadBytes(file), after);
    }
}

TEST_F(ApplyTest, NullUnsetsAndAValueIsNeverAnOption) {
    // "writable" is another spelling of the file's "writeable", so the null must find the line
    // under its synonym.
    const Json answer = Answer({{"section", "data"}, {"parameters", {{"writable", nullptr}, {"comment", "--force"}}}});
    EXPECT_TRUE(answer["changed"]);
    const std::string after = ReadBytes(file);
    EXPECT_EQ(after.find("writeable"), std::string::npos) << after;
    EXPECT_NE(after.find("comment = --force\n"), std::string::npos) << after;
    // With "writeable = yes" gone, Samba's default for "read only" applies, so the value turns
    // from No to Yes.
    EXPECT_EQ(ValueIn(answer, "read only"), "Yes");
}

TEST_F(ApplyTest, RequestsThatCannotBeMetChangeNothing) {
    struct Case {
        const char* what;
        std::string request;  // as sent
        int status;
        std::string message;
    };
    // Status 2 marks a request that is wrong in itself, 1 a well-formed one that can't be carried
    // out on this file. Removing "homes" gives 0 because the fixture has no such section, so the
    // wanted state already holds.
    const Case cases[] = {
        {"not JSON", "{\"section\": ", 2, "is not JSON"},
        {"no section", R"({"parameters": {}})", 2, "names no \"section\""},
        {"unknown field", R"({"section": "data", "sate": "absent"})", 2, "no field \"sate\""},
        {"a number for a value", R"({"section": "data", "parameters": {"max connections": 5}})", 2, "must be a text"},
        {"absent with parameters", R"({"section": "data", "state": "absent", "parameters": {"comment": "x"}})", 2, "takes no"},
        {"nothing to rename", R"({"section": "gone", "rename_to": "away"})", 1, "no section \"gone\" to rename"},
        {"copy of nothing", R"({"section": "new", "copy_from": "gone"})", 1, "gone"},
        {"unknown parameter", R"({"section": "data", "parameters": {"writeble": "yes"}})", 1, "writeble"},
        {"homes without force", R"({"section": "homes", "state": "absent"})", 0, ""},
        {"global key in a share", R"({"section": "data", "parameters": {"workgroup": "X"}})", 1, "workgroup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = ApplyText(c.request);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Also what lets the cases run without a reset between them: each one must leave the
        // fixture text for the next.
        EXPECT_EQ(ReadBytes(file), Share);
    }
}

} // namespace
} // namespace vellicor::integration
