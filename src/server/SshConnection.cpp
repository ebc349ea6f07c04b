#include "SshConnection.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "ReadLimit.h"
#include "Sha256.h"

namespace vellicor {
namespace {

constexpr int SshFailed = 255;  // ssh's own exit status for a failure of the connection
constexpr std::chrono::milliseconds OpenLimit = std::chrono::seconds(60);
constexpr std::chrono::milliseconds CloseLimit = std::chrono::seconds(10);

// ssh asks for a password or a passphrase only through the program SSH_ASKPASS names: a terminal is
// of no use, since ssh runs in a process group of its own, which cannot read it. Without one it must
// fail at once rather than wait for an answer that never comes.
bool SomeoneCanAnswer() {
    const char* askpass = std::getenv("SSH_ASKPASS");
    return askpass && *askpass;
}

std::string LastLines(const std::string& err) {
    std::string text = err;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    std::string cleaned;
    for (const char c : text)
        if (c != '\r') cleaned += c;
    const std::size_t line = cleaned.find_last_of('\n');
    return line == std::string::npos ? cleaned : cleaned.substr(line + 1);
}

bool Holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

template <typename Number> bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::vector<std::string> SshCommandWords() {
    const char* command = std::getenv("VELLICOR_SSH_COMMAND");
    if (command && *command) {
        std::vector<std::string> words = SplitCommandWords(command);
        if (!words.empty()) return words;
    }
    return {"ssh"};
}

SshConnection::SshConnection(SshTarget Target, std::string SocketFolder)
    : target_(std::move(Target)), socket_(std::move(SocketFolder) + "/master") {}

SshConnection::~SshConnection() { Close(); }

std::vector<std::string> SshConnection::Words(bool master) const {
    std::vector<std::string> words = SshCommandWords();
    const std::vector<std::string> options = {
        "-o", "StrictHostKeyChecking=yes", "-S", socket_, "-o", master ? "ControlMaster=yes" : "ControlMaster=no",
        // A master left by a run that was killed outright ends by itself.
        "-o", "ControlPersist=120"};
    words.insert(words.end(), options.begin(), options.end());
    if (!SomeoneCanAnswer()) words.insert(words.end(), {"-o", "BatchMode=yes"});
    if (!target_.Port.empty()) words.insert(words.end(), {"-p", target_.Port});
    if (!target_.User.empty()) words.insert(words.end(), {"-l", target_.User});
    words.push_back("--");
    words.push_back(target_.Host);
    return words;
}

void SshConnection::Fail(const RunResult& result, std::chrono::milliseconds limit) const {
    const std::string host = SshHostLabel(target_);
    const std::string& err = result.err;
    const std::string keyscan = "ssh-keyscan" + (target_.Port.empty() ? "" : " -p " + target_.Port) + " " +
                                target_.Host;
    if (Holds(err, "REMOTE HOST IDENTIFICATION HAS CHANGED"))
        throw SshError(SshError::Kind::ChangedHostKey,
                       "the host key of " + host + " is not the one known for it (it changed, or another machine "
                       "answers in its place); nothing was read or written. If the change is expected, remove the "
                       "old key with \"ssh-keygen -R " + target_.Host + "\" and check the new one");
    if (Holds(err, "Host key verification failed") || Holds(err, "host key is known"))
        throw SshError(SshError::Kind::UnknownHostKey,
                       "the host key of " + host + " is not known, so the connection was refused; check the key "
                       "and add it to your known hosts, with \"" + keyscan + " >> ~/.ssh/known_hosts\" after "
                       "comparing its fingerprint, or by connecting once with \"ssh " + host + "\"");
    if (Holds(err, "Permission denied") || Holds(err, "Too many authentication failures"))
        throw SshError(SshError::Kind::LoginRefused,
                       "ssh could not log in to " + host + " (" + LastLines(err) + "); give ssh a key (ssh-agent, "
                       "or IdentityFile in ~/.ssh/config), or a program in SSH_ASKPASS that asks for the password");
    const std::string reason = result.started && !result.timedOut && !result.cancelled && !result.termSignal
                                   ? LastLines(err)
                                   : DescribeFailure(result, limit);
    throw SshError(SshError::Kind::Lost, "cannot connect to " + host + " with ssh: " +
                                             (reason.empty() ? "it gave no reason" : reason));
}

void SshConnection::Open() {
    if (open_) return;
    std::vector<std::string> words = Words(true);
    words.push_back("true");
    const RunResult result = RunProgram(words, OpenLimit);
    if (!result.Succeeded()) Fail(result, OpenLimit);
    open_ = true;
}

RunResult SshConnection::Run(const std::string& CommandLine, const std::string& Input,
                             std::chrono::milliseconds Limit) {
    Open();
    std::vector<std::string> words = Words(false);
    words.push_back(CommandLine);
    RunResult result = RunProgramReading(words, Input, Limit);
    if (!result.started || result.timedOut || result.cancelled || result.termSignal || result.exitCode == SshFailed) {
        // The master is gone (the network, the remote sshd): the next command opens another.
        if (result.exitCode == SshFailed) open_ = false;
        Fail(result, Limit);
    }
    return result;
}

RemoteFileBytes SshConnection::Read(const std::string& Path) {
    // The identity first, on a line of its own, then the bytes; LC_ALL=C keeps stat's numbers plain.
    // No more than the read limit and a byte comes in, so a file too large to open is known without
    // holding all of it.
    const std::string line = RemoteCommandLine({"env", "LC_ALL=C", "stat", "-L", "-c", "%s %Y %i", "--", Path}) +
                             " && exec " +
                             RemoteCommandLine({"head", "-c", std::to_string(ReadLimitBytes() + 1), "--", Path});
    const std::string name = SshTargetName(target_);
    for (int attempt = 0;; ++attempt) {
        RunResult result = Run(line);
        if (!result.Succeeded()) {
            std::string reason = LastLines(result.err);
            if (const std::size_t colon = reason.rfind(": "); colon != std::string::npos) reason.erase(0, colon + 2);
            throw Error("cannot read " + name + ": " + (reason.empty() ? DescribeFailure(result, {}) : reason));
        }
        RemoteFileBytes file;
        const std::size_t end = result.out.find('\n');
        const std::string identity = result.out.substr(0, end);
        const std::size_t first = identity.find(' '), second = identity.rfind(' ');
        if (end == std::string::npos || first == second || !ParseNumber(identity.substr(0, first), file.Size) ||
            !ParseNumber(identity.substr(first + 1, second - first - 1), file.ModifiedSeconds) ||
            !ParseNumber(identity.substr(second + 1), file.Inode))
            throw Error("cannot read " + name + ": the remote stat gave \"" + identity + "\", not its size, time and inode");
        if (file.Size > ReadLimitBytes()) throw Error("cannot read " + name + ": " + TooLargeText());
        file.Bytes = result.out.substr(end + 1);
        // A file replaced between the two commands: read again what is there now.
        if (file.Bytes.size() != file.Size) {
            if (attempt < 2) continue;
            throw Error("cannot read " + name + ": it changes while it is read");
        }
        file.Sha256 = Sha256Hex(file.Bytes);
        return file;
    }
}

void SshConnection::Close() {
    if (!open_) return;
    open_ = false;
    std::vector<std::string> words = Words(false);
    words.insert(words.end() - 2, {"-O", "exit"});
    RunProgram(words, CloseLimit);
}

} // namespace vellicor
