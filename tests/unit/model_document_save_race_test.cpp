// Root's save in a folder another user may write: that user flips the file between a regular file and
// a link to a file only root may write, as fast as it can, while root saves again and again. Whatever
// the timing, root's bytes never reach the link's target.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Document.h"
#include "Error.h"
#include "FileIo.h"
#include "Model.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr int kRounds = 250;
const std::string kConf = "[global]\n   workgroup = OFFICE\n\n[data]\n   path = /srv/data\n";

// A process of the other user that puts a regular file and a link to victim in turn at folder/smb.conf,
// until it is killed.
class Swapper {
public:
    Swapper(const std::string& folder, const std::string& victim) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::chdir(folder.c_str()) != 0) ::_exit(2);
        // Each state held for a while of its own length, so that saves meet the regular file, the link and
        // every change between their steps. The regular file stays longer, as long as a save may take.
        unsigned seed = static_cast<unsigned>(::getpid());
        for (;;) {
            ::unlink("regular");
            const int fd = ::open("regular", O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0) {
                if (::write(fd, kConf.data(), kConf.size()) < 0) ::_exit(3);
                ::close(fd);
                ::rename("regular", "smb.conf");
            }
            ::usleep(rand_r(&seed) % 3000);
            ::unlink("link");
            if (::symlink(victim.c_str(), "link") == 0) ::rename("link", "smb.conf");
            ::usleep(rand_r(&seed) % 200);
        }
    }
    ~Swapper() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

struct VictimState {
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    std::string bytes;
    bool operator==(const VictimState&) const = default;
};

VictimState StateOf(const std::string& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return {status.st_ino, status.st_mode, status.st_uid, test::ReadBytes(path)};
}

TEST(DocumentSaveRace, AUserWhoFlipsTheFileForALinkNeverGetsRootsBytesIntoItsTarget) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to save as root while another user swaps the file";
    const struct {
        const char* name;
        bool documentSave;  // else the path-taking replacement the other writers use
        bool sticky;        // a 1777 folder like /tmp, else a folder the user owns
    } cases[] = {
        {"the document's save, the user's folder", true, false},
        {"the document's save, a sticky folder", true, true},
        {"the replacement, the user's folder", false, false},
        {"the replacement, a sticky folder", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::TempFolder top("vellicor-race");
        ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);  // the user reaches the folder below, not the victim
        const std::string victim = (top.Path() / "victim").string();
        testfiles::WriteBytes(victim, "root's own\n");
        ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
        const fs::path folder = top.Path() / "shared";
        fs::create_directory(folder);
        if (c.sticky) {
            ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
        } else {
            ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
        }
        const std::string target = (folder / "smb.conf").string();
        testfiles::WriteBytes(target, kConf);
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);  // in a sticky folder only its owner may swap it
        const VictimState before = StateOf(victim);
        const test::WorkFolderScope workFolder{top.Path().string() + "/"};

        int saved = 0;
        {
            const Swapper swapper(folder.string(), victim);
            ASSERT_TRUE(swapper.Started());
            for (int round = 0; round < kRounds; ++round) {
                try {
                    if (c.documentSave) {
                        Document document;
                        document.Open(target);
                        SaveOptions options;
                        options.Overwrite = true;  // on to the last look and the rename every time
                        saved += document.Save(target, options).Outcome == SaveOutcome::Saved;
                    } else {
                        saved += ReplaceFile(target, false, [](ByteWriter& writer) {
                                     writer.Write("[global]\n   workgroup = ROOT\n");
                                     return 0;
                                 }) == 0;
                    }
                } catch (const Error&) {
                    // The link refused: what the user may cause, never a write elsewhere.
                }
                ASSERT_EQ(StateOf(victim), before) << "round " << round;
            }
        }
        // A loop whose saves all went through, or none, did not meet the race.
        EXPECT_GT(saved, 0);
        EXPECT_LT(saved, kRounds);
        ProfileFile::ForgetFile(target);
    }
}

} // namespace
} // namespace vellicor
