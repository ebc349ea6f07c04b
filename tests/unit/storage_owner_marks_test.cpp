// What a name's mark tells of its owner, read from a stand-in for /proc: a gone owner's leftovers go, a
// live one's stay, and so do those whose owner cannot be told (an unreadable stat, no /proc) and names
// that hold no mark, a planted pid of twenty digits among them. The scan never throws.
#include "storage_fixture.h"

#include <filesystem>
#include <string>
#include <thread>

#include "Leftovers.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testing::Expect;
using testing::WriteBytes;

// A stat line as the kernel writes it: the command in parentheses (it may hold both), then fields 3 on;
// field 22 is the start time.
std::string StatLine(const std::string& command, const std::string& start) {
    std::string line = "123 (" + command + ") S";
    for (int field = 4; field <= 21; ++field) line += " " + std::to_string(field);
    return line + " " + start + " 23 24\n";
}

class OwnerMarks : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        fs::create_directories(Path("proc/self"));
    }
    std::string Proc() const { return Path("proc"); }
    void Process(const std::string& pid, const std::string& stat) {
        fs::create_directories(Path("proc/" + pid));
        WriteBytes(Path("proc/" + pid + "/stat"), stat);
    }
};

TEST_F(OwnerMarks, AMarkTellsWhetherItsOwnerIsGoneLiveOrCannotBeTold) {
    Process("123", StatLine("a) b (c", "777"));
    Process("126", "no command, no fields");
    Process("127", StatLine("short", "").substr(0, 20));
    fs::create_directories(Path("proc/125/stat"));  // a stat that cannot be read as a file
    const struct {
        const char* mark;
        OwnerState state;
    } cases[] = {
        {"123-777", OwnerState::Live},
        {"123-778", OwnerState::Gone},  // the pid was given to another process since
        {"124-1", OwnerState::Gone},    // no such process
        {"125-1", OwnerState::Unknown},
        {"126-1", OwnerState::Unknown},
        {"127-1", OwnerState::Unknown},
        {"99999999999999999999-1", OwnerState::Unknown},  // no pid at all
        {"4294967296-1", OwnerState::Unknown},
        {"0-1", OwnerState::Unknown},
        {"123-", OwnerState::Unknown},
        {"-777", OwnerState::Unknown},
        {"123-77x", OwnerState::Unknown},
        {"123", OwnerState::Unknown},
        {"", OwnerState::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(OwnerOf(c.mark, Proc()), c.state) << '"' << c.mark << '"';

    fs::remove_all(Path("proc/self"));  // a folder that does not list processes tells nothing
    EXPECT_EQ(OwnerOf("124-1", Proc()), OwnerState::Unknown);
}

TEST_F(OwnerMarks, AStatThatItsOwnerMayNotReadCannotBeTold) {
    Process("123", StatLine("a", "777"));
    ::chmod(Path("proc/123/stat").c_str(), 0);
    const std::string result = Unprivileged([&] {
        return Expect("state", std::to_string(static_cast<int>(OwnerOf("123-777", Proc()))),
                      std::to_string(static_cast<int>(OwnerState::Unknown)));
    });
    EXPECT_EQ(result, "");
}

TEST_F(OwnerMarks, TheScanRemovesWhatGoneOwnersLeftAndPassesOverWhatItCannotRead) {
    const std::string gone = std::to_string(::getpid()) + "-1";  // this pid, started at another time
    struct Case {
        std::string name;
        bool stays;
    } cases[] = {
        {"vellicor-conf-" + gone + "-abc123", false},
        {"vellicor-conf-99999999999999999999-1-abc123", true},
        {"vellicor-conf-" + OwnMark() + "-abc123", true},
        {"vellicor-conf-1x-2-abc123", true},
        {"vellicor-conf--", true},
        {"vellicor-conf-", true},
        {"vellicor-other-" + gone + "-abc123", true},
    };
    for (const auto& c : cases) {
        fs::create_directories(Path("tmp/" + c.name + "/inner"));
        WriteBytes(Path("tmp/" + c.name + "/inner/smb.conf.0"), "copy");
    }
    fs::create_directories(Path("elsewhere"));
    WriteBytes(Path("elsewhere/keep"), "the user's");
    fs::create_directory_symlink(Path("elsewhere"), Path("tmp/vellicor-conf-" + gone + "-link00"));
    // Another user's entry of a gone owner's name is that user's: root's scan leaves it too.
    const std::string others = "tmp/vellicor-conf-" + gone + "-other0";
    if (::geteuid() == 0) {
        fs::create_directories(Path(others));
        ASSERT_EQ(::chown(Path(others).c_str(), 4242, 4242), 0);
    }

    RemoveLeftoversOfGoneOwners(Path("tmp"), "vellicor-conf-");

    EXPECT_EQ(fs::exists(Path(others)), ::geteuid() == 0);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(Path("tmp/" + c.name)), c.stays) << c.name;
    EXPECT_FALSE(fs::is_symlink(Path("tmp/vellicor-conf-" + gone + "-link00")));
    EXPECT_EQ(testing::ReadBytes(Path("elsewhere/keep")), "the user's");
    RemoveLeftoversOfGoneOwners(Path("no-such-folder"), "vellicor-conf-");  // nothing to look at, no error
}

// A run that ends removes its own folder while another run's scan removes it as a gone owner's: the
// scan passes over what vanishes under it.
TEST_F(OwnerMarks, TheScanBearsEntriesThatVanishUnderIt) {
    const std::string leftover = Path("tmp/vellicor-conf-" + std::to_string(::getpid()) + "-1-abc123");
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 4; ++i) {
            fs::create_directories(leftover + "/inner" + std::to_string(i));
            WriteBytes(leftover + "/inner" + std::to_string(i) + "/smb.conf.0", "copy");
        }
        std::thread ending([&] {
            std::error_code ignored;
            fs::remove_all(leftover, ignored);
        });
        RemoveLeftoversOfGoneOwners(Path("tmp"), "vellicor-conf-");
        ending.join();
        ASSERT_FALSE(fs::exists(leftover)) << "round " << round;
    }
}

} // namespace
} // namespace vellicor
