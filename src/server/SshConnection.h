#pragma once
// One connection to a remote machine through OpenSSH's own ssh: the user's config, keys and agent,
// the host key checked strictly against the known hosts, and one master connection (ControlMaster,
// its socket in a folder of the caller's) that every command of a session goes through and that is
// closed when the connection goes.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Error.h"
#include "ProgramRunner.h"
#include "SshTarget.h"

namespace vellicor {

// Why the connection could not be made or was lost; the message says what to do.
class SshError : public Error {
public:
    enum class Kind { UnknownHostKey, ChangedHostKey, LoginRefused, Lost };
    SshError(Kind What, const std::string& Message) : Error(Message), What(What) {}
    Kind What;
};

// A file read from the remote machine, with what identifies that content there.
struct RemoteFileBytes {
    std::string Bytes;
    std::uint64_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
    std::uint64_t Inode = 0;
    std::string Sha256;  // of Bytes
};

// The ssh program and its first words: VELLICOR_SSH_COMMAND split as git splits GIT_SSH_COMMAND
// (SplitCommandWords), else "ssh".
std::vector<std::string> SshCommandWords();

class SshConnection {
public:
    // Nothing is started yet; SocketFolder must be a folder only this user can enter.
    SshConnection(SshTarget Target, std::string SocketFolder);
    ~SshConnection();  // closes the master connection when one was opened
    SshConnection(const SshConnection&) = delete;
    SshConnection& operator=(const SshConnection&) = delete;

    const SshTarget& Target() const { return target_; }

    // Opens the master connection (a no-op while it is open). Throws SshError naming the fix: for an
    // unknown host key, ssh-keyscan or an ssh HOST of one's own; for a refused login, the key or agent.
    void Open();
    // Runs CommandLine, a line for the remote shell whose words are quoted (RemoteCommandLine), through
    // the master, with standard input from the local file Input (none: /dev/null). Throws SshError when
    // the connection fails (ssh's own status 255); the remote program's own failure is the result's.
    RunResult Run(const std::string& CommandLine, const std::string& Input = {},
                  std::chrono::milliseconds Limit = std::chrono::seconds(60));
    // The bytes of the remote file Path with its identity. Throws Error naming the file and the
    // remote reason (no such file, not readable) or SshError.
    RemoteFileBytes Read(const std::string& Path);
    // Closes the master connection.
    void Close();

private:
    std::vector<std::string> Words(bool master) const;
    [[noreturn]] void Fail(const RunResult& result, std::chrono::milliseconds limit) const;

    SshTarget target_;
    std::string socket_;
    bool open_ = false;
};

} // namespace vellicor
