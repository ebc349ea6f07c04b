// vellicor-save-helper [--wait SECONDS] SOURCE TARGET [EXPECTED | --absent]: run as root through pkexec,
// copies the calling user's working copy SOURCE over the Samba configuration file TARGET, the way the
// program's own save replaces a file, after keeping the previous content as a numbered backup (which the
// user could not write in /etc/samba). It decides nothing from the environment but who called it, so it
// cannot become a way to write any file.
//
// The helper takes the target's lock itself (the user may not be able to open the lock of a file root
// owns; the caller holds none of its own), waiting for it at most SECONDS (else ten), and under it
// compares the target with what the caller last saw: EXPECTED, a regular file of the caller's holding
// those bytes, or --absent for no file. Without either it compares only with its own look, from the lock
// to the rename. A target that is not what the caller saw exits with status 3 and writes nothing.
//
// vellicor-save-helper --reload: its one other job, `smbcontrol smbd reload-config` with the smbcontrol
// fixed at build time and no other argument.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Backups.h"
#include "Error.h"
#include "FileIo.h"
#include "Leftovers.h"
#include "FolderFile.h"
#include "ProgramRunner.h"
#include "SaveRules.h"
#include "TargetFolder.h"
#include "TargetLock.h"

namespace {

constexpr int kDone = 0, kRefused = 1, kUsage = 2, kChanged = 3;

// Stands for "the target changed under us" between the look under the lock and the rename.
constexpr int kChangedUnderneath = ESTALE;

int Refuse(const std::string& why) {
    std::fprintf(stderr, "vellicor-save-helper: %s\n", why.c_str());
    return kRefused;
}

int Changed(const std::string& why) {
    std::fprintf(stderr, "vellicor-save-helper: %s\n", why.c_str());
    return kChanged;
}

// What the caller last saw of the target: nothing said, these bytes, or no file.
struct Expectation {
    enum class Kind { None, Bytes, Absent } Of = Kind::None;
    std::string Bytes;
    bool MetBy(const std::optional<vellicor::FileState>& seen) const {
        if (Of == Kind::None) return true;
        if (Of == Kind::Absent) return !seen;
        return seen && seen->Bytes == Bytes;
    }
};

std::optional<vellicor::FileState> LookAt(const vellicor::FolderFile& file, std::string& error) {
    try {
        return vellicor::ReadFileStateAt(file);
    } catch (const vellicor::Error& failure) {
        error = failure.what();
        return std::nullopt;
    }
}

int Save(const std::string& source, const std::string& target, const std::string& expected,
         std::chrono::milliseconds lockWait) {
    using namespace vellicor;
    using namespace vellicor::helper;
    if (::geteuid() != 0) return Refuse("must run as root through pkexec");
    uid_t caller = 0;
    if (!ParseCallerUid(std::getenv("PKEXEC_UID"), caller)) return Refuse("must be started through pkexec (no PKEXEC_UID)");

    std::string bytes;
    if (std::string error = ReadCallerSource(source, caller, bytes); !error.empty()) return Refuse(error);
    Expectation expectation;
    if (expected == "--absent") {
        expectation.Of = Expectation::Kind::Absent;
    } else if (!expected.empty()) {
        expectation.Of = Expectation::Kind::Bytes;
        if (std::string error = ReadCallerSource(expected, caller, expectation.Bytes); !error.empty()) return Refuse(error);
    }

    OpenedTarget opened;
    if (std::string error = OpenTargetFolder(target, AllowedFolders(), opened); !error.empty()) return Refuse(error);
    const FolderFile file(opened.Folder, opened.Name, opened.Shown);
    const std::string& shown = file.ShownPath();

    // The lock every save of the target takes, held from this look to the rename. Its lock file may be
    // one only root can open, so the caller leaves it to the helper.
    std::optional<TargetLock> lock;
    try {
        lock.emplace(shown, lockWait);
    } catch (const Error& failure) {
        return Refuse(failure.what());
    }

    std::string error;
    const std::optional<FileState> seen = LookAt(file, error);
    if (!error.empty()) return Refuse(error);
    if (seen && !S_ISREG(seen->Mode)) return Refuse("the target " + shown + " is " + NonRegularKind(seen->Mode));
    if (!expectation.MetBy(seen))
        return Changed("the target " + shown + (seen ? " is no longer what was read" : " is gone") + "; nothing was written");

    // What the caller reads on standard output: "backup PATH" for the backup kept.
    if (seen) {
        const BackupResult backup = KeepBackupAt(file);
        if (!backup.Failure.empty())
            return Refuse("cannot keep a backup of " + shown + ", so it was not written: " + backup.Failure);
        if (!backup.Path.empty()) std::printf("backup %s\n", backup.Path.c_str());
        std::fflush(stdout);
    }
    std::optional<FileState> last;
    const int written = ReplaceFileAt(
        file, false,
        [&bytes](ByteWriter& out) {
            out.Write(bytes);
            return 0;
        },
        // A writer that ignores the lock may still have been at work: the rename must not undo it.
        [&] {
            std::string lastError;
            last = LookAt(file, lastError);
            if (!lastError.empty()) return EIO;
            return SameVersion(last, seen) ? 0 : kChangedUnderneath;
        });
    if (written == kChangedUnderneath) return Changed("the target " + shown + " changed while it was saved; nothing was written");
    if (written) return Refuse("cannot write " + shown + ": " + std::strerror(written));
    return kDone;
}

// What the caller's process may have set that must not reach a root program writing a file: a file
// size limit would cut the backup or the new file short, a umask would widen a new file's mode.
void ResetInheritedLimits() {
    ::umask(077);
    struct rlimit size {RLIM_INFINITY, RLIM_INFINITY};
    // Without the right to raise the hard limit (a container may withhold it), as far as it goes; a write
    // past it then fails with EFBIG, before the target is touched, instead of ending the helper.
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0 && ::getrlimit(RLIMIT_FSIZE, &size) == 0) {
        size.rlim_cur = size.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &size);
    }
    ::signal(SIGXFSZ, SIG_IGN);
}

int Reload() {
    using namespace vellicor;
    if (::geteuid() != 0) return Refuse("must run as root through pkexec");
    const RunResult run = RunProgram({VELLICOR_SMBCONTROL, "smbd", "reload-config"}, std::chrono::seconds(30));
    if (run.Succeeded()) return kDone;
    std::string said = run.err.empty() ? run.out : run.err;
    if (const size_t end = said.find('\n'); end != std::string::npos) said.erase(end);
    return Refuse(std::string(VELLICOR_SMBCONTROL) + " smbd reload-config failed" +
                  (said.empty() ? ": " + DescribeFailure(run, std::chrono::seconds(30)) : ": " + said));
}

} // namespace

int main(int argc, char** argv) {
    // A SIGTERM from pkexec's caller removes the temporary file beside the target and ends smbd -b.
    vellicor::InstallLeftoverCleanup();
    ResetInheritedLimits();
    if (argc == 2 && std::strcmp(argv[1], "--reload") == 0) return Reload();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::chrono::seconds wait = std::chrono::duration_cast<std::chrono::seconds>(vellicor::TargetLock::DefaultWait);
    bool usable = true;
    if (!args.empty() && args[0] == "--wait") {
        usable = args.size() > 1 && vellicor::helper::ParseWaitSeconds(args[1], wait);
        args.erase(args.begin(), args.begin() + std::min<size_t>(2, args.size()));
    }
    const auto absolute = [](const std::string& path) { return !path.empty() && path[0] == '/'; };
    usable = usable && (args.size() == 2 || (args.size() == 3 && (args[2] == "--absent" || absolute(args[2])))) &&
             absolute(args[0]) && absolute(args[1]);
    if (!usable) {
        std::fprintf(stderr, "usage: vellicor-save-helper [--wait SECONDS] SOURCE TARGET [EXPECTED | --absent] "
                             "(absolute paths) | --reload\n");
        return kUsage;
    }
    try {
        return Save(args[0], args[1], args.size() == 3 ? args[2] : "", wait);
    } catch (const std::exception& failure) {
        // Whatever step threw wrote nothing after it: the replacement is the last step.
        return Refuse(failure.what());
    }
}
