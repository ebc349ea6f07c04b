#pragma once
// Who holds the advisory lock on an open file: what a save that waits for the lock tells the user.
#include <optional>
#include <string>
#include <sys/types.h>

namespace vellicor {

// A process holding a lock, as far as this process may see it.
struct LockHolder {
    pid_t Pid = 0;        // 0: the holder cannot be told
    std::string Program;  // its /proc/PID/comm; empty when unreadable
};

// The holder of a write lock that would conflict with one on Fd's file now; none when the file is free.
// An open-file-description lock reports no pid (F_OFD_GETLK gives -1, as /proc/locks does), so the
// holder is the process whose open file lists the lock in /proc/PID/fdinfo: found only among the
// processes this one may inspect (all of them for root), else Pid stays 0.
std::optional<LockHolder> HolderOfLockOn(int Fd);

// "pid N, PROGRAM" (or "pid N"); empty when the holder cannot be told.
std::string DescribeHolder(const LockHolder& Holder);

} // namespace vellicor
