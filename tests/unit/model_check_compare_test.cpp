// What the edit brings: the check of the bytes a save writes, against the check of the file as it
// stood, and the save that only a new error stops. The checker is a stand-in that reads the bytes
// (the real testparm is the integration tests').
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "Document.h"
#include "Model.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::ReadBytes;
using test::TempFolder;

std::vector<CheckMessage> Messages(std::initializer_list<const char*> texts) {
    std::vector<CheckMessage> messages;
    int line = 0;
    for (const char* text : texts) messages.push_back({text, ++line});
    return messages;
}

// Keeps the order of the messages, so comparing with an expected list checks how many there are
// and which one is marked, not just how many are new.
std::vector<bool> NewMarks(const std::vector<CheckMessage>& messages) {
    std::vector<bool> marks;
    for (const CheckMessage& message : messages) marks.push_back(message.New);
    return marks;
}

// Each message before can excuse one message after with the same text, the earliest first. With
// "a", "b", "a" before and "a", "a", "a", "b" after, the first two "a" use up the two there were,
// the third is new, and "b" still finds its own.
TEST(CheckComparison, MessagesMatchAsAMultisetOfTextsWhateverTheirLines) {
    const struct {
        const char* name;
        std::vector<CheckMessage> before, after;
        std::vector<bool> marks;
    } cases[] = {
        {"the same messages on other lines", Messages({"a", "b"}), Messages({"x", "b", "a"}), {true, false, false}},
        {"a message given more often", Messages({"a", "b", "a"}), Messages({"a", "a", "a", "b"}),
         {false, false, true, false}},
        {"a message gone", Messages({"a", "b"}), Messages({"b"}), {false}},
        {"nothing before", {}, Messages({"a"}), {true}},
        {"texts differ in one letter", Messages({"value 'share'"}), Messages({"value 'Share'"}), {true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs once as errors and once as warnings, the other list left empty, so both
        // kinds are held to the same matching rule.
        for (bool errors : {true, false}) {
            ConfigurationCheck before, after;
            (errors ? before.Errors : before.Warnings) = c.before;
            (errors ? after.Errors : after.Warnings) = c.after;
            CompareWithBefore(after, before);
            EXPECT_EQ(NewMarks(errors ? after.Errors : after.Warnings), c.marks);
        }
    }
}

// Errors and warnings are matched apart, so a warning that turned into an error counts as the
// edit's. Loaded is set to false by hand because a file that loads never counts as adding errors,
// even with a new one.
TEST(CheckComparison, AnErrorIsNotMatchedByAWarningOfTheSameText) {
    ConfigurationCheck before, after;
    before.Warnings = Messages({"a"});
    after.Errors = Messages({"a"});
    after.Loaded = false;
    CompareWithBefore(after, before);
    EXPECT_TRUE(after.Errors[0].New);
    EXPECT_TRUE(AddsErrors(after));
}

// The text is the same on both sides and would match if both checks had run. A skipped check
// proves nothing about its side, so the error is marked new whichever side was skipped.
TEST(CheckComparison, WithoutAVerdictOnEitherSideEveryMessageIsNew) {
    for (bool afterSkipped : {false, true}) {
        ConfigurationCheck before, after;
        before.Errors = Messages({"a"});
        after.Errors = Messages({"a"});
        (afterSkipped ? after : before).Skipped = true;
        CompareWithBefore(after, before);
        EXPECT_TRUE(after.Errors[0].New) << afterSkipped;
    }
}

// Two things must hold before the save stops: the file cannot be loaded, and either one error is
// new or none was given. A refusal without a reason cannot be put down to the old file, so it
// stops the save too.
TEST(CheckComparison, OnlyAFileSambaCannotLoadWithANewErrorStopsTheSave) {
    const struct {
        const char* name;
        bool loaded;
        std::vector<bool> marks;
        bool stops;
    } cases[] = {
        {"loads", true, {}, false},
        {"loads, with an error of a stand-in", true, {true}, false},
        {"cannot load, every error old", false, {false, false}, false},
        {"cannot load, one error new", false, {false, true}, true},
        {"cannot load, no error given", false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigurationCheck check;
        check.Loaded = c.loaded;
        for (bool mark : c.marks) check.Errors.push_back({"e", 0, mark});
        EXPECT_EQ(AddsErrors(check), c.stops);
        // The old errors are those whose mark is false: {false, true} gives 1, an empty list 0.
        EXPECT_EQ(OldCount(check.Errors), static_cast<std::size_t>(std::count(c.marks.begin(), c.marks.end(), false)));
    }
}

// Refuses every line holding "bad", one error per line, naming its value.
class StandIn {
public:
    // The returned checker holds a pointer to this object, which must outlive it. The lock covers
    // the list of calls alone, since the rest of the work is on locals, so the checker may run on
    // several threads at once.
    ConfigurationChecker Checker() {
        return [this](const std::string& bytes, const std::string& target) {
            {
                const std::lock_guard<std::mutex> hold(mutex_);
                calls_.emplace_back(bytes, target);
            }
            ConfigurationCheck check;
            std::size_t at = 0;
            // The message runs from "bad" to the end of its line, so "x = bad1" gives "refused
            // bad1". The search resumes at the line break, which keeps a second "bad" on the same
            // line from giving a second error. Without a closing line break, end is npos: substr
            // takes the rest and the next find ends the loop.
            while ((at = bytes.find("bad", at)) != std::string::npos) {
                const std::size_t end = bytes.find('\n', at);
                check.Errors.push_back({"refused " + bytes.substr(at, end - at), 0});
                at = end;
            }
            check.Loaded = check.Errors.empty();
            return check;
        };
    }
    std::vector<std::pair<std::string, std::string>> Calls() {
        const std::lock_guard<std::mutex> hold(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> calls_;
};

// With no file before, one check runs and its errors are new. With equal bytes, that one check
// serves for both sides, although the paths differ. With other bytes, the old ones are checked
// under /in and the new ones under /out, so each is read from its own place.
TEST(CheckComparison, TheFileAsItStoodIsCheckedFromItsOwnPlaceAndOnlyWhenItDiffers) {
    using Calls = std::vector<std::pair<std::string, std::string>>;
    {
        StandIn testparm;
        const ConfigurationCheck check =
            CheckAgainstBefore(testparm.Checker(), "x = bad1\n", "/out/smb.conf", std::nullopt, "/in/smb.conf");
        EXPECT_EQ(testparm.Calls(), (Calls{{"x = bad1\n", "/out/smb.conf"}}));
        EXPECT_TRUE(AddsErrors(check));
    }
    {
        StandIn testparm;
        const ConfigurationCheck check = CheckAgainstBefore(testparm.Checker(), "x = bad1\n", "/out/smb.conf",
                                                            std::string("x = bad1\n"), "/in/smb.conf");
        EXPECT_EQ(testparm.Calls(), (Calls{{"x = bad1\n", "/out/smb.conf"}}));
        EXPECT_FALSE(AddsErrors(check));
        EXPECT_EQ(OldCount(check.Errors), 1u);
    }
    {
        StandIn testparm;
        const ConfigurationCheck check = CheckAgainstBefore(testparm.Checker(), "x = bad1\ny = bad2\n",
                                                            "/out/smb.conf", std::string("x = bad1\n"), "/in/smb.conf");
        Calls calls = testparm.Calls();
        // The order in which the two calls were recorded is not part of the test. Sorted, the old
        // bytes come first, being the beginning of the new ones.
        std::sort(calls.begin(), calls.end());
        EXPECT_EQ(calls, (Calls{{"x = bad1\n", "/in/smb.conf"}, {"x = bad1\ny = bad2\n", "/out/smb.conf"}}));
        EXPECT_EQ(NewMarks(check.Errors), (std::vector<bool>{false, true}));
        EXPECT_TRUE(AddsErrors(check));
    }
}

// Reads as Samba does: a line holding "bad" ends the reading, an error about that line; a line holding
// "odd" read before it is a warning.
ConfigurationCheck StopsAtTheFirstBadLine(const std::string& bytes, const std::string&) {
    ConfigurationCheck check;
    int number = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // A last line without a line break ends at the size of the bytes, and start then goes past
        // it and ends the loop.
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        ++number;
        // Warnings are looked for before errors, so a line holding both words gives both before
        // the reading ends.
        if (line.find("odd") != std::string::npos) check.Warnings.push_back({"odd " + line, number});
        if (line.find("bad") != std::string::npos) {
            check.Errors.push_back({"refused " + line, number});
            check.Loaded = false;
            break;
        }
    }
    return check;
}

TEST(CheckComparison, WhatSambaNeverReadBeforeTheEditIsNotTheEdits) {
    const struct {
        const char* name;
        const char* before;
        const char* after;
        std::vector<bool> errors, warnings;
    } cases[] = {
        {"the first error mended shows the next", "a = bad1\nb = odd\nc = bad2\n", "a = good\nb = odd\nc = bad2\n",
         {false}, {false}},
        {"an error added before the first", "x = 1\na = bad1\nc = bad2\n", "x = bad0\na = bad1\nc = bad2\n", {true}, {}},
        {"the next one changed as well", "a = bad1\nc = bad2\n", "a = good\nc = bad3\n", {true}, {}},
        {"a line the first error stood before", "c = bad2\na = bad1\n", "c = good\na = bad1\nd = bad2\n", {false}, {}},
        {"a line added after the first error, mended", "a = bad1\n", "a = good\nc = bad2\n", {true}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigurationCheck check =
            CheckAgainstBefore(StopsAtTheFirstBadLine, c.after, "/t", std::string(c.before), "/t");
        EXPECT_EQ(NewMarks(check.Errors), c.errors);
        EXPECT_EQ(NewMarks(check.Warnings), c.warnings);
    }
}

// Warns of each line holding "odd" (a warning of its line alone) or "wide" (one that may come of the
// rest of the file), refuses a line holding "bad", and counts its runs.
class CountingStandIn {
public:
    ConfigurationChecker Checker() {
        return [this](const std::string& bytes, const std::string&) {
            ++runs;
            ConfigurationCheck check;
            int number = 0;
            for (std::size_t start = 0; start < bytes.size(); ++number) {
                const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
                const std::string line = bytes.substr(start, end - start);
                start = end + 1;
                if (line.find("odd") != std::string::npos) {
                    // OfItsLine is what lets the comparison settle a warning from the text alone.
                    // "wide" leaves it unset, so its warning needs a second run even where its own
                    // line is unchanged.
                    check.Warnings.push_back({"odd " + line, number + 1});
                    check.Warnings.back().OfItsLine = true;
                }
                if (line.find("wide") != std::string::npos) check.Warnings.push_back({"wide", number + 1});
                if (line.find("bad") != std::string::npos) check.Errors.push_back({"refused " + line, number + 1});
            }
            check.Loaded = check.Errors.empty();
            return check;
        };
    }
    int runs = 0;
};

// One run is enough when there are no errors and each warning is of its line alone and that line
// stood in the same section before. Otherwise the old bytes are checked too and the texts matched:
// with "k = odd" now in [a] and [b], the one old warning excuses the first and leaves the second
// new. A line moved to another section costs the second run but comes out old.
TEST(CheckComparison, TheFileAsItStoodIsCheckedOnlyWhenTheLinesCannotTell) {
    const struct {
        const char* name;
        const char* before;
        const char* after;
        int runs;
        std::vector<bool> warnings;
    } cases[] = {
        {"no message at all", "[a]\nx = 1\n", "[a]\nx = 2\n", 1, {}},
        {"a warning of a line left as it was", "[a]\nk = odd\nx = 1\n", "[a]\nk = odd\nx = 2\n", 1, {false}},
        {"the line moved within its section", "[a]\nk = odd\nx = 1\n", "[a]\nx = 2\nk = odd\n", 1, {false}},
        {"a line added", "[a]\nx = 1\n", "[a]\nx = 1\nk = odd\n", 2, {true}},
        {"the line now twice", "[a]\nk = odd\n", "[a]\nk = odd\n[b]\nk = odd\n", 2, {false, true}},
        {"the line moved to another section", "[a]\nk = odd\n[b]\n", "[a]\n[b]\nk = odd\n", 2, {false}},
        {"a warning that may come of other lines", "[a]\nk = wide\n", "[a]\nk = wide\nx = 1\n", 2, {false}},
        {"an error", "[a]\nk = odd\n", "[a]\nk = odd\nx = bad\n", 2, {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingStandIn testparm;
        const ConfigurationCheck check =
            CheckAgainstBefore(testparm.Checker(), c.after, "/t", std::string(c.before), "/t");
        EXPECT_EQ(testparm.runs, c.runs);
        EXPECT_EQ(NewMarks(check.Warnings), c.warnings);
    }
}

// With no answer about the new bytes there is nothing to compare, so the old ones are not checked
// and runs stays at 1. The save is stopped by StopsSave, not AddsErrors, as no error is known.
// Skipped without Unanswered does not stop it.
TEST(CheckComparison, ACheckWithoutAnAnswerStopsTheSaveAndAsksNoMore) {
    int runs = 0;
    const ConfigurationChecker check = [&](const std::string&, const std::string&) {
        ++runs;
        ConfigurationCheck result;
        result.Skipped = result.Unanswered = true;
        result.Note = "no answer";
        return result;
    };
    const ConfigurationCheck result = CheckAgainstBefore(check, "after", "/t", std::string("before"), "/t");
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(StopsSave(result));
    EXPECT_FALSE(AddsErrors(result));
    ConfigurationCheck skipped;
    skipped.Skipped = true;  // no testparm at all: the save goes on, unchecked
    EXPECT_FALSE(StopsSave(skipped));
}

// The exception from the check of the old bytes does not reach the caller. It counts as no verdict
// on that side, so the error of the new bytes has nothing to match and is new.
TEST(CheckComparison, ABeforeCheckThatThrowsLeavesEveryMessageNew) {
    const ConfigurationChecker check = [](const std::string& bytes, const std::string&) {
        if (bytes == "before") throw std::runtime_error("no answer");
        ConfigurationCheck result;
        result.Loaded = false;
        result.Errors = Messages({"a"});
        return result;
    };
    const ConfigurationCheck result = CheckAgainstBefore(check, "after", "/t", std::string("before"), "/t");
    EXPECT_TRUE(AddsErrors(result));
}

// The document's save: a file that could not be loaded as opened is written when the edit adds no
// error, and stays as it was when it adds one.
class SaveOfABrokenFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = files.Write("smb.conf", kBroken);
        document_.Open(source_);
    }
    // The section is loaded first, so the change is made to its own settings, and SaveService puts
    // it back into the document. The source file stays as it is until Save.
    void SetComment(const std::string& section, const std::string& comment) {
        document_.LoadService(section);
        document_.Settings().CurrentService.Comment = comment;
        document_.SaveService(section);
    }

    const std::string kBroken = "[global]\n   security = bad share\n[data]\n   path = /srv/data\n";
    TempFolder files;
    // Built from files, so it must be declared after it, and before document_, so that the work
    // folder is set when the document is made and until it is destroyed.
    const test::WorkFolderScope workFolder_{files.PathOf("")};
    std::string source_;
    Document document_;
    StandIn testparm_;
};

TEST_F(SaveOfABrokenFileTest, AnEditThatAddsNoErrorIsWritten) {
    SetComment("data", "fine");
    const SaveResult result = document_.Save(source_, {testparm_.Checker()});
    ASSERT_EQ(result.Outcome, SaveOutcome::Saved);
    ASSERT_EQ(result.Check.Errors.size(), 1u);
    EXPECT_FALSE(result.Check.Errors[0].New);
    EXPECT_NE(ReadBytes(source_).find("comment = fine"), std::string::npos);
    EXPECT_EQ(testparm_.Calls().size(), 2u);
}

// The refused save must leave both sides intact: the file keeps its bytes and the document stays
// modified, so the same edit can be saved again with SaveAnyway, which goes through with the same
// errors.
TEST_F(SaveOfABrokenFileTest, AnEditThatAddsAnErrorIsNotWrittenUnlessSavedAnyway) {
    SetComment("data", "bad too");
    SaveResult result = document_.Save(source_, {testparm_.Checker()});
    ASSERT_EQ(result.Outcome, SaveOutcome::CheckFailed);
    EXPECT_EQ(NewMarks(result.Check.Errors), (std::vector<bool>{false, true}));
    EXPECT_EQ(ReadBytes(source_), kBroken);
    EXPECT_TRUE(document_.Modified());

    SaveOptions anyway{testparm_.Checker()};
    anyway.SaveAnyway = true;
    result = document_.Save(source_, anyway);
    EXPECT_EQ(result.Outcome, SaveOutcome::Saved);
    EXPECT_NE(ReadBytes(source_).find("comment = bad too"), std::string::npos);
}

TEST_F(SaveOfABrokenFileTest, TheNextSaveComparesWithWhatTheLastOneWrote) {
    SetComment("data", "bad too");
    SaveOptions anyway{testparm_.Checker()};
    anyway.SaveAnyway = true;
    ASSERT_EQ(document_.Save(source_, anyway).Outcome, SaveOutcome::Saved);
    SetComment("data", "bad too");  // unchanged: what is on disk is the baseline now
    document_.SetModified();
    const SaveResult again = document_.Save(source_, {testparm_.Checker()});
    EXPECT_EQ(again.Outcome, SaveOutcome::Saved);
    // Both "bad share" and "bad too" are old now. Compared with the file as first opened, "bad
    // too" would be new and the save would be refused again.
    EXPECT_EQ(OldCount(again.Check.Errors), 2u);
}

// SetUp opened a file with an error, but New drops it as the version to compare with. The
// section's name alone brings "bad" into the bytes, that error is new, and the target is never
// created.
TEST_F(SaveOfABrokenFileTest, ANewDocumentHasNothingToCompareWith) {
    document_.New();
    document_.CreateService("bad");
    const std::string target = files.PathOf("new.conf");
    const SaveResult result = document_.SaveAs(target, {testparm_.Checker()});
    EXPECT_EQ(result.Outcome, SaveOutcome::CheckFailed);
    EXPECT_FALSE(std::filesystem::exists(target));
}

// The stop comes before anything is written beside the source either, so no numbered backup
// appears. The second save uses the same silent checker and differs only in SaveAnyway.
TEST_F(SaveOfABrokenFileTest, ACheckWithoutAnAnswerWritesNothingUnlessSavedAnyway) {
    SetComment("data", "fine");
    const ConfigurationChecker silent = [](const std::string&, const std::string&) {
        ConfigurationCheck check;
        check.Skipped = check.Unanswered = true;
        return check;
    };
    SaveOptions options{silent};
    SaveResult result = document_.Save(source_, options);
    EXPECT_EQ(result.Outcome, SaveOutcome::CheckFailed);
    EXPECT_EQ(ReadBytes(source_), kBroken);
    EXPECT_FALSE(std::filesystem::exists(source_ + ".~1~"));
    options.SaveAnyway = true;
    result = document_.Save(source_, options);
    EXPECT_EQ(result.Outcome, SaveOutcome::Saved);
    EXPECT_NE(ReadBytes(source_).find("comment = fine"), std::string::npos);
}

} // namespace
} // namespace vellicor
