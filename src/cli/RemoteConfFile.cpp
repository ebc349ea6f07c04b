/*
 * Lets commands work on a remote file through its local copy. Each open object enters itself in a
 * map keyed by that copy's path, by which a save finds its remote file and messages get the user's
 * name for it. Checking and saving both go to the remote machine.
 */
#include "RemoteConfFile.h"

#include <iostream>
#include <map>

#include "ConfSession.h"
#include "InstalledSamba.h"
#include "RemoteCatalogue.h"
#include "ReplaceCommand.h"

namespace vellicor::cli {

namespace {

// Holds plain pointers and owns nothing; each entry lasts from the object's constructor to its
// destructor.
std::map<std::string, RemoteConfFile*>& OpenFiles() {
    static std::map<std::string, RemoteConfFile*> files;
    return files;
}

} // namespace

RemoteConfFile::RemoteConfFile(const SshTarget& Target) : file_(Target) {
    // Reads before registering: if this throws, no destructor runs, so an entry made earlier would
    // be left pointing at a dead object.
    file_.Read();
    OpenFiles()[file_.LocalPath()] = this;
}

RemoteConfFile::~RemoteConfFile() { OpenFiles().erase(file_.LocalPath()); }

RemoteConfFile* RemoteFileOf(const std::string& LocalPath) {
    const auto found = OpenFiles().find(LocalPath);
    return found == OpenFiles().end() ? nullptr : found->second;
}

// Skips past each inserted name, so a name that contained the local path would not be replaced
// again.
std::string NamedForUser(std::string Text) {
    for (const auto& [local, file] : OpenFiles())
        for (std::size_t at = Text.find(local); at != std::string::npos; at = Text.find(local, at)) {
            const std::string name = file->Name();
            Text.replace(at, local.size(), name);
            at += name.size();
        }
    return Text;
}

void RemoteConfFile::InstallCatalogue(std::string& note) {
    InstallParameters(LoadRemoteCatalogue(file_.Connection(), note));
}

int RemoteConfFile::Check(bool Json, const WriteOptions& Write, std::ostream& Out, std::ostream& Err) {
    std::vector<std::string> words = {RemoteConfProgram(), "check"};
    if (Json) words.push_back("--json");
    if (Write.CheckTimeout)
        words.insert(words.end(),
                     {"--check-timeout",
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*Write.CheckTimeout).count())});
    // The "--" keeps a path that begins with a dash from being taken as an option.
    words.insert(words.end(), {"--", file_.Target().Path});
    const RunResult result = file_.Connection().Run(RemoteCommandLine(words));
    if (result.exitCode == 127)  // the remote shell's for a program it cannot find
        throw Error(SshHostLabel(file_.Target()) + " has no " + RemoteConfProgram() + " to check " + Name() +
                    " with; install Vellicor there, or name its program in VELLICOR_REMOTE_CONF");
    Out << result.out;
    Err << result.err;
    return result.exitCode;
}

void RemoteConfFile::Save(Document& Doc, const WriteOptions& Write) {
    RemoteSaveOptions remote;
    remote.AsAdmin = Write.AsAdmin;
    remote.Force = Write.Force;
    remote.NoCheck = Write.NoCheck;
    remote.Reload = Write.Reload;
    remote.Verbose = Write.Verbose;
    remote.Wait = Write.Wait;
    remote.CheckTimeout = Write.CheckTimeout;
    RemoteSaveReport report;
    SaveOptions options;  // no check here: the remote Samba's is the one that counts, and replace runs it
    options.Replace = file_.Replacer(remote, report);
    SaveResult result;
    try {
        // The document is saved under its local path, but the Replacer set above carries the new
        // contents to the remote file.
        result = Doc.Save(file_.LocalPath(), options);
    } catch (const SshError& error) {
        // Lost half-way, the remote save may have been made or not: only a new read can tell.
        throw Error("cannot write " + Name() + ": " + error.what() +
                    (error.What == SshError::Kind::Lost ? "; read the file again to see whether it was written"
                                                        : "; nothing was written"));
    } catch (const Error& error) {
        // Printed before the throw, so what the remote side said is not lost with the failed save.
        std::cerr << report.Messages;
        throw Error("cannot write " + Name() + ": " + error.what());
    }
    std::cerr << report.Messages;
    // A changed file is reported as an outcome, not an exception, so it has to be tested here or
    // the save would seem to have succeeded.
    if (result.Outcome == SaveOutcome::ChangedOnDisk) throw Error(ChangedSinceReadText(Name()));
    if (report.ReloadFailure) throw ReloadFailed(*report.ReloadFailure);
}

} // namespace vellicor::cli
