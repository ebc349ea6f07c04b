// The help of each parameter: the installed page split by parameter, a stored excerpt of it, the cache
// that spares the formatting on the next start, and the note when there is no page.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "InstalledSamba.h"
#include "ParameterHelp.h"
#include "TestFiles.h"

namespace vellicor {
namespace {

// Gives the bytes of the stored excerpt unchanged. A file that cannot be opened gives an empty
// string, which then shows as missing parameters in the tests.
std::string Excerpt() {
    std::ifstream in(std::string(VELLICOR_TEST_DATA) + "/smb.conf.5-excerpt.txt", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(ParameterHelpTest, OverstrikesGiveThePlainText) {
    const struct {
        const char* formatted;
        // Bold is a letter, a backspace and the same letter again; underlining is an underscore, a
        // backspace and the letter. So "_\bn_\bo" becomes "no". A backspace at the very start has
        // nothing to remove and is just dropped.
        const char* plain;
    } cases[] = {{"s\bsm\bmb\bbd\bd(8)", "smbd(8)"}, {"_\bn_\bo", "no"}, {"plain", "plain"}, {"\bx", "x"}};
    for (const auto& c : cases) EXPECT_EQ(WithoutOverstrike(c.formatted), c.plain) << c.plain;
}

TEST(ParameterHelpTest, TheExcerptSplitsIntoOneParagraphPerParameter) {
    const ParameterHelp help = SplitManPage(Excerpt());
    std::vector<std::string> names;
    for (const auto& entry : help.Entries()) names.push_back(entry.Name);
    // Compared as a whole list, so an extra entry, a missing one or a different order fails alike.
    EXPECT_EQ(names, (std::vector<std::string>{"browsable", "browseable", "log level", "read only", "writeable"}))
        << "the example before the part and the WARNINGS after it are no parameters";

    // Asked without the space and with capitals on purpose: the lookup must still reach "read
    // only".
    const ParameterHelpEntry* readOnly = help.Find("ReadOnly");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(readOnly->Class, "S");
    EXPECT_EQ(readOnly->Text.rfind("An inverted synonym is writeable.\n\nIf this parameter is yes, then users", 0), 0u)
        << readOnly->Text;
    EXPECT_NE(readOnly->Text.find("\nDefault: read only = yes\n"), std::string::npos) << readOnly->Text;
    EXPECT_EQ(readOnly->Text.back(), '\n');
    // Three line ends in a row would be two blank lines; paragraphs are parted by one at most.
    EXPECT_EQ(readOnly->Text.find("\n\n\n"), std::string::npos);

    ASSERT_NE(help.Find("browsable"), nullptr);
    // A synonym's entry has no class, which is given as an empty string; the other entries looked
    // at here have S or G.
    EXPECT_EQ(help.Find("browsable")->Class, "");
    EXPECT_EQ(help.Find("browsable")->Text, "This parameter is a synonym for browseable.\n");
    EXPECT_EQ(help.Find("log level")->Class, "G");
    EXPECT_NE(help.Find("log level")->Text.find("   •   tdb\n"), std::string::npos)
        << "deeper indentation stays, relative to the paragraph";
    EXPECT_EQ(help.Find("WARNINGS"), nullptr);
}

TEST(ParameterHelpTest, TextWithoutTheExplanationPartHasNoHelp) {
    EXPECT_TRUE(SplitManPage("").Empty());
    // "read only (S)" looks like a parameter heading, but outside the explanation part it must not
    // count as one.
    EXPECT_TRUE(SplitManPage("NAME\n       smb.conf - The configuration file\n       read only (S)\n").Empty());
}

TEST(ParameterHelpTest, TheCacheTextReadsBackOnlyForTheSamePage) {
    const ParameterHelp help = SplitManPage(Excerpt());
    // The first argument identifies the page file and is stored with the help. Reading back needs
    // the same text, so changing only its last number from 5 to 6 makes the cache useless.
    const std::string text = HelpCacheText("/usr/share/man/man5/smb.conf.5.gz 1 2 3 4 5", help);
    const auto back = HelpFromCacheText(text, "/usr/share/man/man5/smb.conf.5.gz 1 2 3 4 5");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Entries().size(), help.Entries().size());
    for (std::size_t i = 0; i < help.Entries().size(); ++i) {
        EXPECT_EQ(back->Entries()[i].Name, help.Entries()[i].Name);
        EXPECT_EQ(back->Entries()[i].Class, help.Entries()[i].Class);
        EXPECT_EQ(back->Entries()[i].Text, help.Entries()[i].Text);
    }
    EXPECT_FALSE(HelpFromCacheText(text, "/usr/share/man/man5/smb.conf.5.gz 1 2 3 4 6")) << "another page file";
    // Half a cache text is refused as a whole instead of giving the entries that are still
    // complete.
    EXPECT_FALSE(HelpFromCacheText(text.substr(0, text.size() / 2), "/usr/share/man/man5/smb.conf.5.gz 1 2 3 4 5"));
}

// man as a test sees it: the page found, then its formatted text, each call counted.
struct FakeMan {
    std::string page;  // what man -w answers; empty: no page
    // Counts only formatting runs; asking where the page is does not raise it.
    int formats = 0;
    ProgramRunnerFunction Runner() {
        return [this](const std::vector<std::string>& argv, std::chrono::milliseconds) {
            RunResult result;
            result.started = true;
            result.exitCode = 0;
            // Three arguments with -w ask for the page's path. Anything else is taken as the
            // formatting run, whose last argument must be that path.
            if (argv.size() == 3 && argv[1] == "-w") {
                if (page.empty()) result.exitCode = 16;
                // The path is answered with a line end, as a program prints it, so the loader has
                // to strip it before it passes the path on.
                result.out = page + "\n";
            } else {
                ++formats;
                EXPECT_EQ(argv.back(), page) << "the page that was identified is the one formatted";
                result.out = Excerpt();
            }
            return result;
        };
    }
};

TEST(ParameterHelpTest, ASecondLoadComesFromTheCacheUntilThePageChanges) {
    testfiles::TempFolder temp{"vellicor-help"};
    FakeMan man;
    // A real file is needed here, because a change to the file itself is what must make the cache
    // stale.
    man.page = temp.Write("smb.conf.5.gz", "page");
    HelpOptions options;
    options.CacheFolder = (temp.Path() / "cache").string();
    options.Runner = man.Runner();
    std::string note;
    EXPECT_NE(LoadParameterHelp(options, note).Find("read only"), nullptr);
    EXPECT_EQ(note, "");
    EXPECT_NE(LoadParameterHelp(options, note).Find("read only"), nullptr);
    // Two loads, one formatting: the second was served from the cache.
    EXPECT_EQ(man.formats, 1);
    // The path stays the same while the content grows from 4 to 12 bytes, so the path alone cannot
    // decide whether the cache still fits.
    temp.Write("smb.conf.5.gz", "a newer page");
    EXPECT_NE(LoadParameterHelp(options, note).Find("read only"), nullptr);
    EXPECT_EQ(man.formats, 2);
}

TEST(ParameterHelpTest, WithoutThePageTheNoteSaysSo) {
    testfiles::TempFolder temp{"vellicor-help"};
    FakeMan man;
    HelpOptions options;
    options.CacheFolder = (temp.Path() / "cache").string();
    options.Runner = man.Runner();
    std::string note;
    EXPECT_TRUE(LoadParameterHelp(options, note).Empty());
    EXPECT_NE(note.find("smb.conf(5) is not installed"), std::string::npos) << note;
    // With no page found, no formatting may be tried.
    EXPECT_EQ(man.formats, 0);
}

TEST(ParameterHelpTest, TheInstalledPageExplainsTheParametersTestparmKnows) {
    testfiles::TempFolder temp{"vellicor-help"};
    // No runner is set, so this load goes through the real man of the machine.
    HelpOptions options;
    options.CacheFolder = (temp.Path() / "cache").string();
    std::string note;
    const ParameterHelp help = LoadParameterHelp(options, note);
    // A machine without the page skips the test, and the loader's note gives the reason.
    if (help.Empty()) GTEST_SKIP() << note;
    EXPECT_GT(help.Entries().size(), 400u) << "Samba 4 documents several hundred parameters";
    for (const char* name : {"vfs objects", "valid users", "server min protocol", "read only", "workgroup"}) {
        const ParameterHelpEntry* entry = help.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_NE(entry->Text.find("Default: "), std::string::npos) << name;
        // A backspace left in the text would mean that some overstrike was not resolved.
        EXPECT_EQ(entry->Text.find('\b'), std::string::npos) << name;
    }
}

} // namespace
} // namespace vellicor
