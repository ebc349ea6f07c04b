#pragma once
// Saving a file the user may not write: the administrator helper, started through pkexec, copies a
// working copy the user prepared over the target. Nothing else in the program runs as root.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Backups.h"
#include "Document.h"
#include "Error.h"

namespace vellicor {

enum class AdministratorSaveStatus {
    Saved,
    NoElevation,   // pkexec (or the helper) is not installed
    Cancelled,     // the user dismissed the authentication
    NotAuthorized, // the authentication failed or polkit said no
    Refused,       // the helper refused the file (not in the Samba folder, not a regular file, ...)
    ChangedOnDisk, // the file was not what the caller last saw when the helper had it locked
    Failed,        // anything else: a time-out, a usage error
};

struct AdministratorSaveResult {
    AdministratorSaveStatus Status = AdministratorSaveStatus::Failed;
    std::string Message; // one line for the user; empty when saved
    BackupResult Backup; // Saved: the numbered backup the helper kept, or why it could not
    bool Saved() const { return Status == AdministratorSaveStatus::Saved; }
};

struct AdministratorSaveOptions {
    // What gives the helper administrator rights; the helper's path and arguments follow it. Tests put a
    // stand-in here that runs the helper directly.
    std::vector<std::string> Elevation{"/usr/bin/pkexec"};
    // Empty: FindSaveHelper(the running program's folder).
    std::string Helper;
    // Long, as a person answers the authentication dialog meanwhile.
    std::chrono::milliseconds Limit{std::chrono::minutes(10)};
    // How long the helper waits for another save's lock on the target (whole seconds, rounded up).
    std::chrono::milliseconds LockWait = TargetLock::DefaultWait;
};

// The helper for a program in programFolder: the installed one (programFolder/../libexec/vellicor/), else
// the one of the build tree (programFolder/../helper/, beside src/cli and src/app). Empty when neither is.
std::string FindSaveHelper(const std::string& programFolder);

// The folder of the running program; empty when the system does not say.
std::string RunningProgramFolder();

// What the helper compares the target with, under the lock it takes, before it writes.
struct TargetExpectation {
    bool Compare = false;  // false: whatever is there (a Save As, an Overwrite)
    std::string BytesFile; // when comparing: a regular file of the calling user with the bytes expected;
                           // empty: no file is expected
};

// Copies bytesFile (the exact bytes to write, a regular file of the calling user) over target as root.
// target is left as it was unless Saved.
AdministratorSaveResult CopyOutAsAdministrator(const std::string& bytesFile, const std::string& target,
                                               const AdministratorSaveOptions& options = {},
                                               const TargetExpectation& expected = {});

// The same for bytes in memory: writes them (and the bytes expected) to private temporary files first and
// removes them after.
AdministratorSaveResult SaveAsAdministrator(const std::string& bytes, const std::string& target,
                                            const AdministratorSaveOptions& options = {},
                                            const ExpectedOnDisk& expected = {});

// A save as administrator that wrote nothing: the reason in what(), the kind in Status.
class AdministratorSaveError : public Error {
public:
    explicit AdministratorSaveError(const AdministratorSaveResult& result) : Error(result.Message), Status(result.Status) {}
    AdministratorSaveStatus Status;
};

// The last step of a document's save (SaveOptions::Replace) done by the helper as root: the lock, the last
// look, the backup and the replacement. Throws ChangedOnDiskError when the file was not what the document
// expected, AdministratorSaveError when the helper wrote nothing for another reason.
std::function<BackupResult(const std::string& Bytes, const std::string& Target, const ExpectedOnDisk& Expected)>
AdministratorReplace(const AdministratorSaveOptions& options = {});

// The document's own Save (check and re-check by this process, which can read the target's folder) with
// the last step done as administrator. Options answer the questions as for Document::Save.
SaveResult SaveDocumentAsAdministrator(Document& document, const std::string& Target, SaveOptions Options,
                                       const AdministratorSaveOptions& Administrator = {});

// Whether the user's own save can replace target: the file (through its links) is writable or absent,
// and its folder is writable, as the replacement creates a temporary file there.
bool CanWriteDirectly(const std::string& target);

} // namespace vellicor
