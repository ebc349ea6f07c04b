#pragma once
// The window's steps around a save of a file the user may not write, or of the file the running Samba
// reads: "Save as administrator" before it, "Reload Samba" after it. Each test swaps its seams.
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "AdministratorSave.h"
#include "Document.h"
#include "SambaReload.h"
#include "TargetLock.h"

class QWidget;

namespace vellicor {

// Before a save to Target: when this user cannot replace it, asks "Save as administrator" (naming the
// file and why) and on Yes makes the helper do the last step. False: the user said No, save nothing.
bool PrepareSaveRights(const std::string& Target, SaveOptions& Options);

// The lock of the user's own save to Target: taken at once when it is free; else waited for as a
// background job while the event loop runs, under a dialog "Waiting for another save of FILE (pid N,
// PROGRAM)..." with Cancel. Null: the user cancelled. Throws Error when the lock cannot be taken.
std::unique_ptr<TargetLock> TakeSaveLock(QWidget* parent, const std::string& Target);

// Runs Save (Samba's check with testparm, the helper through pkexec, the copy out) as a background job
// while the window takes no input and, after a moment, says it is saving Target (WaitWhileBusy);
// returns its result, or throws again what it threw.
SaveResult SaveInBackground(QWidget* parent, const std::string& Target, std::function<SaveResult()> Save);

// After a successful save of the server's own file (with smbcontrol installed): reloads Samba when the
// preference says always, else asks (with "always, don't ask again"); the reload runs as a background
// job, the window waiting for it (WaitWhileBusy). What went wrong goes to status.
void OfferReload(const std::string& Target, const std::function<void(const QString&)>& status);

// The reload preference in the program's settings.
enum class ReloadPreference { Ask, Always, Never };
ReloadPreference StoredReloadPreference();
void StoreReloadPreference(ReloadPreference preference);

// The seams, for tests: empty functions restore the real ones.
struct ServerSaveSeams {
    std::function<bool(const std::string& target)> CanWriteDirectly;
    AdministratorSaveOptions Elevation;  // how the helper gains its rights
    std::function<bool(const std::string& target)> IsServerFile;
    std::function<bool()> ReloadAvailable;
    std::function<ReloadResult(const std::string& target)> Reload;
    // Answers the reload question: whether to reload, and whether never to ask again.
    std::function<bool(const QString& file, bool& dontAskAgain)> AskReload;
};
void SetServerSaveSeams(ServerSaveSeams seams);

} // namespace vellicor
