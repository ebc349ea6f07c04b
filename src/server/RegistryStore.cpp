/*
 * Finds the folder where Samba keeps its state, keeps the registry's listing in a file there, and
 * applies a list of changes to the registry through net conf. The listing has one fixed file name,
 * which the backup and the later refresh share. ApplyRegistryChanges makes the changes in order
 * and, when one fails, imports an earlier listing to undo those already made.
 */
#include "RegistryStore.h"

#include <cstring>

#include "FileIo.h"
#include "ProgramRunner.h"

namespace vellicor {
namespace {

constexpr std::chrono::milliseconds kTestparmLimit{std::chrono::seconds(15)};

} // namespace

std::optional<std::string> RegistryStateFolder(const std::string& Configuration, std::string& Why) {
    const RunResult run = RunProgram({LocateTestparm({}), "-s", "--parameter-name", "state directory", Configuration},
                                     kTestparmLimit);
    std::string folder = run.Succeeded() ? run.out.substr(0, run.out.find('\n')) : std::string();
    // Only an absolute path counts as an answer; anything else falls through to the explanation.
    if (!folder.empty() && folder.front() == '/') return folder;
    // testparm's last line before it gives up says why.
    std::string said = run.err.substr(0, run.err.find("Error loading services"));
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    // Without a line break find_last_of gives npos, and npos + 1 is 0, so the whole text stays.
    // From "Loading\nBad include\nError loading services" this leaves "Bad include".
    said = said.substr(said.find_last_of('\n') + 1);
    if (!run.started) said = std::string("testparm could not be started: ") + std::strerror(run.startError);
    else if (said.empty()) said = "testparm gave no answer";
    Why = "Samba's testparm cannot tell where the registry of " + Configuration + " lives (" + said + ")";
    return std::nullopt;
}

std::string RegistryListingFile(const std::string& StateFolder) { return StateFolder + "/registry.conf"; }

// The listing must be in the file before KeepBackup runs, since that is given only the path.
BackupResult KeepRegistryBackup(const std::string& StateFolder, const std::string& Listing) {
    const std::string file = RegistryListingFile(StateFolder);
    if (const int error = ReplaceFileWith(file, Listing)) return {{}, std::string(std::strerror(error))};
    return KeepBackup(file);
}

// Replaces the same file without making a backup; returns 0 or the system's error number.
int KeepRegistryListing(const std::string& StateFolder, const std::string& Listing) {
    return ReplaceFileWith(RegistryListingFile(StateFolder), Listing);
}

void ApplyRegistryChanges(const NetConf& Net, const std::vector<RegistryChange>& Changes,
                          const std::string& ScratchFolder, const std::string& BeforeFile) {
    std::size_t made = 0;
    try {
        for (const RegistryChange& change : Changes) {
            switch (change.What) {
            case RegistryChange::Kind::DeleteShare: Net.DelShare(change.Share); break;
            case RegistryChange::Kind::Unset: Net.DelParm(change.Share, change.Key); break;
            case RegistryChange::Kind::Set: Net.SetParm(change.Share, change.Key, change.Value); break;
            case RegistryChange::Kind::AddShare: {
                // One import makes the share with all its values, or nothing.
                const std::string file = ScratchFolder + "/new-share.conf";
                // Thrown as NetConfError so that the handler below undoes the earlier changes, as
                // it does when net itself fails.
                if (const int error = ReplaceFileWith(file, change.Text))
                    throw NetConfError("cannot write " + file + ": " + std::strerror(error));
                Net.Import(file, change.Share);
                break;
            }
            }
            // Counts only finished changes: if the third fails, made is 2 and the listing is
            // imported again; if the first fails, made is 0 and there is nothing to undo.
            ++made;
        }
    } catch (const NetConfError& error) {
        if (made == 0) throw NetConfError(std::string(error.what()) + "; the registry was not changed");
        try {
            Net.Import(BeforeFile);
        } catch (const NetConfError& restore) {
            // Carries both errors and the command to run by hand, so BeforeFile has to outlast
            // this call.
            throw NetConfError(std::string(error.what()) + "; putting the registry back as it was failed too (" +
                               restore.what() + "): `net -s " + Net.Configuration() + " conf import " + BeforeFile +
                               "` restores it");
        }
        throw NetConfError(std::string(error.what()) + "; the registry was put back as it was");
    }
}

} // namespace vellicor
