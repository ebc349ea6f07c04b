#pragma once
// Files and folders a run makes for itself (working copies, temporary files beside a target, private
// folders) are removed again when it is ended by a signal, and found and removed by a later run when
// it was killed outright: their names carry the owner's mark (process id and start time), so a later
// run can tell whether the owner is gone, even once the process id has been given to another process.
#include <string>

namespace vellicor {

// "<pid>-<start time>" of this process.
const std::string& OwnMark();
// Whether the process a mark names still runs (true too when that cannot be told: never removed then).
bool MarkIsLive(const std::string& mark);
// Removes every entry of folder named prefix + "<mark>-" + anything whose owner is gone; a folder
// with everything in it. Entries of live owners and other names stay.
void RemoveLeftoversOfGoneOwners(const std::string& folder, const std::string& prefix);

// The paths removed when SIGTERM, SIGHUP or SIGINT ends the process: files with unlink(2), folders
// (after the files, so they are empty) with rmdir(2); then the
// signal ends the process as it would have. Registering copies the path into a fixed table, so the
// handler only calls async-signal-safe functions. Returns a slot for Forget; -1 when the table is full.
int RemoveOnSignal(const std::string& path);
void ForgetOnSignal(int slot);
// Installs the handler once (the programs call it at start).
void InstallLeftoverCleanup();

} // namespace vellicor
