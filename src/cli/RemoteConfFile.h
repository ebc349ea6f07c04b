#pragma once
// A FILE on another machine for one run of vellicor-conf (RemoteFile): the commands read and edit its
// local copy as they do a local file, and a save of that copy goes to the remote file.
#include <ostream>
#include <string>

#include "Document.h"
#include "RemoteFile.h"
#include "WriteOptions.h"

namespace vellicor::cli {

class RemoteConfFile {
public:
    // Connects and reads the file. Throws SshError or Error naming the file.
    explicit RemoteConfFile(const SshTarget& Target);
    ~RemoteConfFile();
    RemoteConfFile(const RemoteConfFile&) = delete;
    RemoteConfFile& operator=(const RemoteConfFile&) = delete;

    const std::string& LocalPath() const { return file_.LocalPath(); }
    std::string Name() const { return file_.Name(); }

    // The remote Samba's parameter catalogue, installed for the run; note as for the local one.
    void InstallCatalogue(std::string& note);
    // Runs the remote vellicor-conf's check of the file, its output passed on; its exit status.
    int Check(bool Json, const WriteOptions& Write, std::ostream& Out, std::ostream& Err);
    // Saves the document opened from LocalPath() to the remote file, with Write's options there. Throws
    // Error as ConfSession::Save does, nothing written, when the remote refused; ReloadFailed when it
    // wrote the file but smbd there did not reload.
    void Save(Document& Doc, const WriteOptions& Write);

private:
    RemoteFile file_;
};

// The remote file whose local copy is LocalPath, while it is open; none for any other file: how a
// session's save of the copy finds where it goes.
RemoteConfFile* RemoteFileOf(const std::string& LocalPath);
// Text with each open remote file's local copy named as the user named the file (ssh://...).
std::string NamedForUser(std::string Text);

} // namespace vellicor::cli
