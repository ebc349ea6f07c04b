/*
 * Runs the OpenSSH tools to fetch a machine's host keys, to print their fingerprints and to learn
 * which known hosts file ssh uses, then appends the keys there. Scanning and adding are separate
 * calls, so the caller can show the fingerprints in between and hand the same ScannedHostKeys on.
 * No state is kept from one call to the next.
 */
#include "SshHostKeys.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "ProgramRunner.h"
#include "ScratchFiles.h"
#include "SshConnection.h"

namespace vellicor {

namespace {

// Holds for each program run by itself, and leaves room for the 10 seconds given to ssh-keyscan
// with -T.
constexpr std::chrono::milliseconds Limit = std::chrono::seconds(20);

// The ssh command's program with another program's name beside it: ssh-keyscan of the same folder
// when the command names ssh by a path.
std::string Sibling(const std::string& program) {
    const std::string ssh = SshCommandWords().front();
    // With "/opt/bin/ssh" the slash is kept and "ssh-keyscan" becomes "/opt/bin/ssh-keyscan"; a
    // bare "ssh" leaves the name to be found as it is.
    const std::size_t slash = ssh.rfind('/');
    return slash == std::string::npos ? program : ssh.substr(0, slash + 1) + program;
}

} // namespace

ScannedHostKeys ScanHostKeys(const SshTarget& Target) {
    std::vector<std::string> scan = {Sibling("ssh-keyscan"), "-T", "10"};
    if (!Target.Port.empty()) scan.insert(scan.end(), {"-p", Target.Port});
    scan.insert(scan.end(), {"--", Target.Host});
    const RunResult scanned = RunProgram(scan, Limit);
    ScannedHostKeys keys;
    std::istringstream lines(scanned.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() != '#') keys.KnownHostsLines += line + "\n";
    // The keys decide, not the exit status: a scan that failed in part but printed a key still
    // counts.
    if (keys.KnownHostsLines.empty())
        throw Error("ssh-keyscan got no host key from " + SshHostLabel(Target) +
                    (scanned.Succeeded() ? std::string() : ": " + DescribeFailure(scanned, Limit)));
    ScratchFile file("vellicor-keys-");
    // The first step that fails gives the error number: making the file, then writing (reason in
    // errno), then closing. The file is closed before ssh-keygen opens it by its path.
    if (const int error = file.ErrorNumber() ? file.ErrorNumber() : file.Write(keys.KnownHostsLines) ? errno : file.Close())
        throw Error(std::string("cannot keep the scanned host keys: ") + std::strerror(error));
    const RunResult printed = RunProgram({Sibling("ssh-keygen"), "-l", "-f", file.Path()}, Limit);
    if (!printed.Succeeded()) throw Error("ssh-keygen cannot read the host keys: " + DescribeFailure(printed, Limit));
    keys.Fingerprints = printed.out;
    return keys;
}

std::string KnownHostsFileOf(const SshTarget& Target) {
    std::vector<std::string> words = SshCommandWords();
    // With -G ssh prints the settings it would use for this host and ends without connecting.
    words.push_back("-G");
    if (!Target.Port.empty()) words.insert(words.end(), {"-p", Target.Port});
    if (!Target.User.empty()) words.insert(words.end(), {"-l", Target.User});
    words.insert(words.end(), {"--", Target.Host});
    const RunResult result = RunProgram(words, Limit);
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("userknownhostsfile ", 0) == 0) {
            // The prefix with its blank is 19 characters; of "/home/u/.ssh/known_hosts
            // /home/u/.ssh/known_hosts2" only the part before the first blank is returned.
            std::string file = line.substr(19);
            return file.substr(0, file.find(' '));
        }
    throw Error("ssh names no known hosts file for " + SshHostLabel(Target) +
                (result.Succeeded() ? std::string() : ": " + DescribeFailure(result, Limit)));
}

void AddKnownHostKeys(const SshTarget& Target, const ScannedHostKeys& Keys) {
    const std::string file = KnownHostsFileOf(Target);
    const std::string folder = std::filesystem::path(file).parent_path().string();
    // Makes just the last folder of the path; one that is there already is fine and keeps its
    // mode.
    if (!folder.empty() && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw Error("cannot create " + folder + ": " + std::strerror(errno));
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw Error("cannot add the host key to " + file + ": " + std::strerror(errno));
    const std::string& bytes = Keys.KnownHostsLines;
    std::size_t done = 0;
    // write may take only part of the bytes, so the loop goes on from done; an interrupted call is
    // repeated.
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // Kept before close, which may set errno itself.
            const int error = errno;
            ::close(fd);
            throw Error("cannot add the host key to " + file + ": " + std::strerror(error));
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (::close(fd) != 0) throw Error("cannot add the host key to " + file + ": " + std::strerror(errno));
}

} // namespace vellicor
