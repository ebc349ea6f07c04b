#pragma once
// A configuration file on another machine as both front ends open it: one ssh connection, the file's
// bytes in a local copy that the document opens as it opens a local file, and the last step of the
// document's save, which sends the new bytes to the remote vellicor-conf's replace: it checks them
// with the remote Samba's testparm, keeps the backup and replaces the file there, under its lock,
// only while the file is still what was read.
#include <chrono>
#include <optional>
#include <string>

#include "Document.h"
#include "ScratchFiles.h"
#include "SshConnection.h"

namespace vellicor {

// The exit status of vellicor-conf replace when the file is no longer the content it was told of.
constexpr int ChangedSinceReadStatus = 4;

// The program a remote save runs: VELLICOR_REMOTE_CONF (one word, a name on the remote PATH or a
// path there), else "vellicor-conf".
std::string RemoteConfProgram();

// What the remote replace is given.
struct RemoteSaveOptions {
    bool AsAdmin = false;  // through sudo -n there
    bool Force = false, NoCheck = false, Reload = false, Verbose = false;
    std::chrono::milliseconds Wait = TargetLock::DefaultWait;
    std::optional<std::chrono::milliseconds> CheckTimeout;
};

// What the remote replace said besides its outcome.
struct RemoteSaveReport {
    std::string Messages;                      // its warnings, as it printed them
    std::optional<std::string> ReloadFailure;  // written, but the smbd there did not reload
};

class RemoteFile {
public:
    // Makes the private folder of the connection and the copy; nothing connects yet. Throws Error.
    explicit RemoteFile(const SshTarget& Target);
    RemoteFile(const RemoteFile&) = delete;
    RemoteFile& operator=(const RemoteFile&) = delete;

    // Connects when needed and reads the file into the local copy. Throws SshError, or Error naming
    // the file and the remote reason.
    void Read();
    // The local copy, named as the remote file is.
    const std::string& LocalPath() const { return local_; }
    std::string Name() const { return SshTargetName(connection_.Target()); }
    const SshTarget& Target() const { return connection_.Target(); }
    SshConnection& Connection() { return connection_; }

    // The last step of a Document save to LocalPath() (SaveOptions::Replace): the bytes go to the remote
    // replace with the SHA-256 of the content last read or written. Throws ChangedOnDiskError when the
    // remote file changed since, Error with the remote reason when it refused (nothing is written
    // then), SshError when the connection failed. Report gets the rest; it must outlive the save.
    std::function<BackupResult(const std::string&, const std::string&, const ExpectedOnDisk&)> Replacer(
        const RemoteSaveOptions& Options, RemoteSaveReport& Report);

private:
    ScratchFolder folder_;  // the control socket and the copy; goes after the connection
    SshConnection connection_;
    std::string local_;
    std::string sha256_;  // of the remote file as last read or written
};

} // namespace vellicor
