#include "RemoteFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "FileIo.h"
#include "Sha256.h"

namespace vellicor {

namespace {

constexpr int NotFoundStatus = 127;      // the remote shell's for a program it cannot find
constexpr int NotReloadedStatus = 3;     // the remote replace wrote the file; smbd did not reload

// The name of the local copy: the remote file's own, so that messages about it read as they would there.
std::string BaseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.empty() || name == "." || name == ".." ? "smb.conf" : name;
}

std::string Seconds(std::chrono::milliseconds limit) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

// The remote run's last message, which the caller makes its own, without the program's name; the
// lines before it go to rest.
std::string LastMessage(const std::string& err, std::string& rest) {
    std::string text = err;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t line = text.find_last_of('\n');
    if (line != std::string::npos) rest += text.substr(0, line + 1);
    std::string last = line == std::string::npos ? text : text.substr(line + 1);
    if (last.rfind("vellicor-conf: ", 0) == 0) last.erase(0, 15);
    return last;
}

bool Holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Replaces the private folder's copy with bytes, readable by its owner only; 0 or the system's error number.
int WriteCopy(const std::string& path, const std::string& bytes) {
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ByteWriter writer(fd);
    writer.Write(bytes);
    const int error = writer.Flush() ? 0 : writer.ErrorNumber();
    return ::close(fd) != 0 && !error ? errno : error;
}

} // namespace

std::string RemoteConfProgram() {
    const char* program = std::getenv("VELLICOR_REMOTE_CONF");
    return program && *program ? program : "vellicor-conf";
}

RemoteFile::RemoteFile(const SshTarget& Target) : folder_("vellicor-ssh-"), connection_(Target, folder_.Path()) {
    if (folder_.ErrorNumber())
        throw Error("cannot create a temporary folder in " + TemporaryFolder() + ": " + std::strerror(folder_.ErrorNumber()));
    local_ = folder_.Path() + "/" + BaseName(Target.Path);
}

void RemoteFile::Read() {
    const RemoteFileBytes read = connection_.Read(connection_.Target().Path);
    if (const int error = WriteCopy(local_, read.Bytes))
        throw Error("cannot keep a copy of " + Name() + " in " + folder_.Path() + ": " + std::strerror(error));
    sha256_ = read.Sha256;
}

std::function<BackupResult(const std::string&, const std::string&, const ExpectedOnDisk&)> RemoteFile::Replacer(
    const RemoteSaveOptions& Options, RemoteSaveReport& Report) {
    return [this, Options, &Report](const std::string& bytes, const std::string&, const ExpectedOnDisk& expected) {
        const std::string host = SshHostLabel(connection_.Target());
        ScratchFile input("vellicor-remote-", folder_.Path());
        if (const int error = input.ErrorNumber() ? input.ErrorNumber() : input.Write(bytes) ? errno : input.Close())
            throw Error(std::string("cannot keep the new content for the remote save: ") + std::strerror(error));
        std::vector<std::string> words;
        if (Options.AsAdmin) words = {"sudo", "-n", "--"};
        // A save that asks nothing of the file (an overwrite the user chose) is made over what is there now.
        const std::string expect = !expected.Compare ? connection_.Read(connection_.Target().Path).Sha256
                                   : expected.Bytes  ? Sha256Hex(*expected.Bytes)
                                                     : sha256_;
        words.insert(words.end(), {RemoteConfProgram(), "replace", "--expect", expect, "--wait", Seconds(Options.Wait)});
        if (Options.Force) words.push_back("--force");
        if (Options.NoCheck) words.push_back("--no-check");
        if (Options.Reload) words.push_back("--reload");
        if (Options.Verbose) words.push_back("--verbose");
        if (Options.CheckTimeout) words.insert(words.end(), {"--check-timeout", Seconds(*Options.CheckTimeout)});
        words.insert(words.end(), {"--", connection_.Target().Path});  // a path that starts with "-" stays a path
        const auto limit = Options.Wait + Options.CheckTimeout.value_or(std::chrono::minutes(2)) + std::chrono::minutes(1);
        const RunResult result = connection_.Run(RemoteCommandLine(words), input.Path(), limit);
        if (result.exitCode == 0 || result.exitCode == NotReloadedStatus) {
            // The copy follows, for the next save's look at "the file on disk" here.
            sha256_ = Sha256Hex(bytes);
            WriteCopy(local_, bytes);
            if (result.exitCode == 0) {
                Report.Messages += result.err;
            } else {
                const std::string last = LastMessage(result.err, Report.Messages);
                Report.ReloadFailure = last.rfind("warning: ", 0) == 0 ? last.substr(9) : last;
            }
            return BackupResult{};
        }
        if (Options.AsAdmin &&
            (Holds(result.err, "sudo: a password is required") || Holds(result.err, "sudo: a terminal is required")))
            throw Error("sudo on " + host + " asks for a password, which a save from another machine cannot give; "
                        "allow " + RemoteConfProgram() + " there without one (NOPASSWD in sudoers), or save as a user "
                        "who may write the file");
        if (result.exitCode == NotFoundStatus)
            throw Error(host + " has no " +
                        (Options.AsAdmin && Holds(result.err, "sudo") ? std::string("sudo") : RemoteConfProgram()) +
                        "; install Vellicor there, or name its program in VELLICOR_REMOTE_CONF");
        const std::string last = LastMessage(result.err, Report.Messages);
        if (result.exitCode == ChangedSinceReadStatus) throw ChangedOnDiskError(last, std::nullopt);
        throw Error(last.empty() ? DescribeFailure(result, limit) : last);
    };
}

} // namespace vellicor
