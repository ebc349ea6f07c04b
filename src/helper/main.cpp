// vellicor-save-helper SOURCE TARGET: run as root through pkexec, copies the calling user's working copy
// SOURCE over the Samba configuration file TARGET, the way the program's own save replaces a file, after
// keeping the previous content as a numbered backup (which the user could not write in /etc/samba). It
// decides nothing from the environment but who called it, so it cannot become a way to write any file.
// The caller holds the folder's lock for the whole save; a second lock here would wait for ever.
//
// vellicor-save-helper --reload: its one other job, `smbcontrol smbd reload-config` with the smbcontrol
// fixed at build time and no other argument.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Backups.h"
#include "FileIo.h"
#include "Leftovers.h"
#include "ProgramRunner.h"
#include "SaveRules.h"

namespace {

constexpr int kDone = 0, kRefused = 1, kUsage = 2;

int Refuse(const std::string& why) {
    std::fprintf(stderr, "vellicor-save-helper: %s\n", why.c_str());
    return kRefused;
}

int Save(const std::string& source, const std::string& target) {
    using namespace vellicor;
    using namespace vellicor::helper;
    if (::geteuid() != 0) return Refuse("must run as root through pkexec");
    uid_t caller = 0;
    if (!ParseCallerUid(std::getenv("PKEXEC_UID"), caller)) return Refuse("must be started through pkexec (no PKEXEC_UID)");

    std::string bytes;
    if (std::string error = ReadCallerSource(source, caller, bytes); !error.empty()) return Refuse(error);
    std::string resolved;
    if (std::string error = ResolveTarget(target, resolved); !error.empty()) return Refuse(error);
    if (!LiesInside(resolved, AllowedFolders()))
        return Refuse("the target " + target + " is not in the folder of the Samba configuration");
    struct stat info {};
    if (::lstat(resolved.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return Refuse("the target " + target + " is " + NonRegularKind(info.st_mode));
    } else if (errno != ENOENT) {
        return Refuse("cannot examine the target " + target + ": " + std::strerror(errno));
    }

    // What the caller reads on standard output: "backup PATH", or "no backup: WHY" when one was due.
    if (::access(resolved.c_str(), F_OK) == 0) {
        const BackupResult backup = KeepBackup(resolved);
        if (!backup.Path.empty())
            std::printf("backup %s\n", backup.Path.c_str());
        else if (!backup.Failure.empty())
            std::printf("no backup: %s\n", backup.Failure.c_str());
        std::fflush(stdout);
    }
    const int error = ReplaceFile(resolved, false, [&bytes](ByteWriter& out) {
        out.Write(bytes);
        return 0;
    });
    if (error) return Refuse("cannot write " + target + ": " + std::strerror(error));
    return kDone;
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
    if (argc == 2 && std::strcmp(argv[1], "--reload") == 0) return Reload();
    if (argc != 3 || argv[1][0] != '/' || argv[2][0] != '/') {
        std::fprintf(stderr, "usage: vellicor-save-helper SOURCE TARGET (absolute paths) | --reload\n");
        return kUsage;
    }
    return Save(argv[1], argv[2]);
}
