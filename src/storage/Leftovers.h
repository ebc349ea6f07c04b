#pragma once
// Files and folders a run makes for itself (working copies, temporary files beside a target, private
// folders, scratch files) are removed again when it is ended by a signal, and found and removed by a
// later run when it was killed outright: their names carry the owner's mark (process id and start
// time), so a later run can tell whether the owner is gone, even once the process id has been given to
// another process.
#include <string>
#include <sys/types.h>

namespace vellicor {

// "<pid>-<start time>" of this process.
const std::string& OwnMark();

// What can be told of the owner a mark names. A mark is "<pid>-<start time>", both in decimal digits;
// anything else is no mark and tells nothing.
enum class OwnerState {
    Gone,     // no process of that pid, or one started at another time
    Live,     // the process that made the mark
    Unknown,  // no mark, or its process cannot be looked at (/proc missing, its stat unreadable)
};
// procFolder is where the processes are listed; tests give another.
OwnerState OwnerOf(const std::string& mark, const std::string& procFolder = "/proc");
// Whether the process a mark names may still run: true unless it is known to be gone.
bool MarkIsLive(const std::string& mark);

// Removes every entry of folder named prefix + "<mark>-" + anything whose owner is gone; a folder
// with everything in it, a symbolic link as the link. Entries of live owners, of owners that cannot
// be told, of other users, names that hold no mark and other names stay. Never throws: what vanishes meanwhile (an
// entry another run removes, a process that ends) is passed over.
void RemoveLeftoversOfGoneOwners(const std::string& folder, const std::string& prefix) noexcept;

// Removes name in folder, whatever it is: a folder with everything in it, a symbolic link as the link.
// Works relative to the folder's descriptor and follows no link on the way down. Never throws; what
// cannot be removed stays.
void RemoveTree(const std::string& folder, const std::string& name) noexcept;

// The paths removed when SIGTERM, SIGHUP or SIGINT ends the process: files with unlink(2), folders
// (after the files, so they are empty) with rmdir(2); then the signal ends the process as it would
// have. Registering copies the path into a fixed table whose slots are claimed atomically, so threads
// may register at once and the handler only calls async-signal-safe functions. Returns a slot for
// Forget; -1 when the table is full.
int RemoveOnSignal(const std::string& path);
void ForgetOnSignal(int slot);

// A process group the same signals kill (SIGKILL) before the paths go: a child program that would
// otherwise run on, holding a scratch file, after this process ended. Returns a slot for Forget; -1
// when the table is full. Forget the group before its leader is reaped, so that a group id given to
// another process since is never killed.
int KillOnSignal(pid_t processGroup);
void ForgetKillOnSignal(int slot);
// Around a child's start and the record of its group (KillOnSignal): an ending signal that arrives
// meanwhile, in whichever thread, waits until the last EndChildStart raises it again, so that the group
// it must kill is known by then. (Blocking the signals in the starting thread alone leaves the others.)
void BeginChildStart();
void EndChildStart();

// Installs the handler once (the programs call it at start).
void InstallLeftoverCleanup();

} // namespace vellicor
