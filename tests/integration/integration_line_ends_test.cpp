// The program's one reader of a file's logical lines reads every line end as Samba does: testparm's
// view of a share written with carriage returns in all their places is the reader's view of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ProfileDocument.h"
#include "ProfileSyntax.h"
#include "integration_Process.h"
#include "integration_Samba.h"

namespace vellicor::integration {
namespace {

using testfiles::WriteBytes;

// The reader's value of each key of section "s" (the last line of a key counts, as for Samba).
std::map<std::string, std::string> ReaderView(const std::string& bytes) {
    std::map<std::string, std::string> values;
    bool inShare = false;
    for (const LogicalLine& line : LogicalLines(bytes)) {
        // Each header sets the flag afresh, so the keys of [global] are passed over, and reading
        // would resume at a second [s].
        if (line.kind == LineKind::Header) inShare = line.name == "s";
        if (line.kind == LineKind::Key && inShare) values[line.normName] = line.value;
    }
    return values;
}

// An absent key gives nullopt, not an empty text, so a key that one side lacks differs from a key
// set to nothing, while a key that both sides lack counts as agreement.
std::optional<std::string> ValueIn(const std::map<std::string, std::string>& values, const std::string& key) {
    const auto found = values.find(key);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
}

TEST(LineEnds, TheReaderReadsEveryLineEndAsTestparmDoes) {
    const std::string testparm = FindTestparm();
    if (testparm.empty())
        GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin); scripts/install-deps.sh installs it";
    // No expected values stand here, as testparm's answer is the expectation. Nearly every case
    // has a comment and a path line, so that a misread line end shows in both: joined lines lose
    // path and lengthen comment. In the literals, "x\\\r\n" is x, one backslash, CR and LF. The
    // last two cases put comment last and without LF, to reach the end of the file.
    const struct {
        const char* what;
        std::string share;  // the lines after "[s]\n"
    } cases[] = {
        {"CR LF ends a line", "comment = x\r\npath = /p\r\n"},
        {"CRs before the LF all end the line", "comment = x\r\r\npath = /p\n"},
        {"a lone CR is part of the value", "comment = x\rpath = /p\n"},
        {"two lone CRs are one blank", "comment = x\r\rpath = /p\n"},
        {"backslash CR LF continues", "comment = x\\\r\npath = /p\n"},
        {"backslash CR LF continues, blanks folded", "comment = x \\\r\n   y\r\npath = /p\n"},
        {"blanks and CRs after the backslash still continue", "comment = x\\ \r \r\npath = /p\n"},
        {"backslash CR CR LF continues", "comment = x\\\r\r\npath = /p\n"},
        {"backslash lone CR then more text does not continue", "comment = x\\\rpath = /p\n"},
        {"backslash CR LF onto an empty line ends there", "comment = x\\\r\n\r\npath = /p\n"},
        {"a comment ending in backslash CR LF stands alone", "# note \\\r\npath = /p\n"},
        {"backslash CR at the end of the file keeps the backslash", "path = /p\ncomment = x\\\r"},
        {"a CR at the end of the file is a blank", "path = /p\ncomment = x\r"},
    };
    TempFolder files;
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>> runs;
    for (const auto& c : cases) {
        // The text is kept so that the reader later gets the same bytes testparm was given.
        texts.push_back("[global]\n[s]\n" + c.share);
        // The size is taken before this case's run is added, so the files are case0.conf,
        // case1.conf and so on.
        const std::string file = (files.Path() / ("case" + std::to_string(runs.size()) + ".conf")).string();
        WriteBytes(file, texts.back());
        runs.push_back({testparm, "-s", "--suppress-prompt", file});
    }
    // The loop below pairs results, texts and cases by index, so all three must keep one order.
    const std::vector<Result> results = RunAll(runs, "", 4);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Result& r = results[i];
        // A failed ASSERT ends the whole test, leaving later cases unread; a differing value
        // further down is only recorded.
        ASSERT_EQ(r.status, 0) << r.err;
        const SambaView samba = ParseTestparmView(r.out);
        // Guards the at("s") below, which throws when the section is absent.
        ASSERT_TRUE(samba.count("s")) << r.out;
        const std::map<std::string, std::string> ours = ReaderView(texts[i]);
        for (const std::string key : {"comment", "path"})
            EXPECT_EQ(ValueIn(ours, key), ValueIn(samba.at("s"), key)) << key << "\n" << r.out;
    }
}

} // namespace
} // namespace vellicor::integration
