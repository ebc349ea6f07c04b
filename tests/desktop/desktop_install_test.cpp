// `cmake --install` into a private prefix gives a program that runs from there: the command line
// tool answers, the window starts offscreen and finds its icons in PREFIX/share/vellicor, and what
// the desktop entry and the metainfo name is installed.
#include "desktop_Support.h"

namespace vellicor::desktop {
namespace {

// gtest builds a new fixture for each test, so each one installs into its own prefix. The home is
// a separate folder, so what a program writes while running never mixes with the installed files.
class Installed : public testing::Test {
protected:
    // `cmake --install` copies what is already built and builds nothing itself, so the build
    // folder must be complete. A failed assertion here keeps the test's body from running.
    void SetUp() override {
        const RunResult run =
            RunProgram({VELLICOR_CMAKE, "--install", VELLICOR_BUILD_FOLDER, "--prefix", prefix_.Path().string()}, kLimit);
        ASSERT_TRUE(run.Succeeded()) << DescribeFailure(run, kLimit) << "\n" << run.out << run.err;
        // RunQuietly also names this folder as TMPDIR and XDG_RUNTIME_DIR, so it has to exist
        // before a program starts.
        fs::create_directories(home_.Path());
    }
    fs::path Prefix() const { return prefix_.Path(); }
    fs::path Home() const { return home_.Path(); }

private:
    testfiles::TempFolder prefix_{"vellicor-desktop-prefix"};
    testfiles::TempFolder home_{"vellicor-desktop-home"};
};

TEST_F(Installed, PutsEveryFileInItsPlace) {
    // Without the window, the list leaves out the icons, the desktop entry and the other files
    // that belong to it.
    for (const InstalledFile& file : InstalledFiles(VELLICOR_WITH_WINDOW)) {
        const fs::path path = Prefix() / file.path;
        EXPECT_TRUE(fs::is_regular_file(path)) << file.path;
        if (file.program) {
            EXPECT_EQ(::access(path.c_str(), X_OK), 0) << file.path << " is no program";
        }
    }
    // The icon library is looked up in share/vellicor only because bin does not hold it.
    EXPECT_FALSE(fs::exists(Prefix() / "bin" / "Icon32.rcc"));
}

TEST_F(Installed, CommandLineToolAnswersItsHelp) {
    const RunResult help = RunQuietly({(Prefix() / "bin" / "vellicor-conf").string(), "--help"}, Home());
    ASSERT_TRUE(help.Succeeded()) << DescribeFailure(help, kLimit) << help.err;
    // rfind from position 0 can match only at the very start, so a usage line further down gives
    // npos and fails.
    EXPECT_EQ(help.out.rfind("Usage: vellicor-conf COMMAND FILE", 0), 0u) << help.out;
}

TEST_F(Installed, WindowStartsOffscreenWithItsIconsAndDesktopName) {
    if (!VELLICOR_WITH_WINDOW) GTEST_SKIP() << "built without the window";
    const std::string program = (Prefix() / "bin" / "vellicor").string();
    const RunResult version = RunQuietly({program, "--version"}, Home());
    ASSERT_TRUE(version.Succeeded()) << DescribeFailure(version, kLimit) << version.err;
    EXPECT_NE(version.out.find("Beta-Version " VELLICOR_VERSION), std::string::npos) << version.out;

    const RunResult start = RunQuietly({program, "--start-check"}, Home());
    ASSERT_TRUE(start.Succeeded()) << DescribeFailure(start, kLimit) << start.out << start.err;
    // Each line is sought with its line break, so "service icons: 5" does not match "service
    // icons: 50".
    for (const std::string line : {"title: New.cnf[*] - Vellicor - Beta-Version " VELLICOR_VERSION,
                                   "service icons: 5", "desktop file: " VELLICOR_APP_ID, "window icon: set"})
        EXPECT_NE(start.out.find(line + "\n"), std::string::npos) << "no line \"" << line << "\" in\n" << start.out;
}

TEST_F(Installed, DesktopEntryAndMetainfoNameInstalledFiles) {
    if (!VELLICOR_WITH_WINDOW) GTEST_SKIP() << "built without the window";
    const std::string id = VELLICOR_APP_ID;
    const std::string entry = ReadBytes(Prefix() / "share" / "applications" / (id + ".desktop"));
    // The name ends at the first blank: "Exec=vellicor %f" gives "vellicor". The same name under
    // TryExec falls together with it in the set.
    const std::set<std::string> programs = Matches(entry, "^(?:Exec|TryExec)=([^ \n]+)");
    // An empty set would let the loop below pass without checking anything.
    ASSERT_FALSE(programs.empty()) << entry;
    for (const std::string& program : programs) EXPECT_TRUE(fs::is_regular_file(Prefix() / "bin" / program)) << program;
    // The entry gives the icon's name without a suffix, so ".svg" is added to find the scalable
    // file.
    for (const std::string& icon : Matches(entry, "^Icon=(.+)$"))
        EXPECT_TRUE(fs::is_regular_file(Prefix() / "share/icons/hicolor/scalable/apps" / (icon + ".svg"))) << icon;

    const std::string metainfo = ReadBytes(Prefix() / "share" / "metainfo" / (id + ".metainfo.xml"));
    const std::set<std::string> binaries = Matches(metainfo, "<binary>([^<]+)</binary>");
    // Comparing whole sets fails on a missing name as well as on an extra one.
    EXPECT_EQ(binaries, (std::set<std::string>{"vellicor", "vellicor-conf"}));
    for (const std::string& binary : binaries) EXPECT_TRUE(fs::is_regular_file(Prefix() / "bin" / binary)) << binary;
    // The launchable's text is used as the file name unchanged, so it must carry its ".desktop"
    // ending.
    for (const std::string& launchable : Matches(metainfo, "<launchable type=\"desktop-id\">([^<]+)<"))
        EXPECT_TRUE(fs::is_regular_file(Prefix() / "share" / "applications" / launchable)) << launchable;
    // The file type the entry opens is the one the installed MIME package defines.
    const std::string mime = ReadBytes(Prefix() / "share" / "mime" / "packages" / (id + ".xml"));
    // The pattern takes the text between "MimeType=" and the first semicolon: "MimeType=a/b;"
    // gives "a/b".
    for (const std::string& type : Matches(entry, "^MimeType=([^;\n]+);"))
        EXPECT_NE(mime.find("<mime-type type=\"" + type + "\">"), std::string::npos) << type;
}

} // namespace
} // namespace vellicor::desktop
