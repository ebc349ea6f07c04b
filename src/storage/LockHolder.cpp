#include "LockHolder.h"

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vellicor {

namespace {

bool AllDigits(const char* name) {
    if (!*name) return false;
    for (const char* c = name; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    return true;
}

std::string ProgramOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string program;
    std::getline(comm, program);
    return program;
}

// Whether /proc/PID/fdinfo/FD shows a lock taken through that open file.
bool FdinfoShowsLock(const std::string& fdinfo) {
    std::ifstream info(fdinfo);
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("lock:", 0) == 0) return true;
    return false;
}

// The process with an open file of the inode (device, inode) that holds a lock through it; 0 when none
// of those this process may look into does.
pid_t ProcessLockingInode(dev_t device, ino_t inode) {
    DIR* processes = ::opendir("/proc");
    if (!processes) return 0;
    pid_t found = 0;
    while (const dirent* process = ::readdir(processes)) {
        if (!AllDigits(process->d_name)) continue;
        const std::string base = std::string("/proc/") + process->d_name;
        DIR* fds = ::opendir((base + "/fd").c_str());
        if (!fds) continue;  // another user's process, or gone
        while (const dirent* fd = ::readdir(fds)) {
            if (!AllDigits(fd->d_name)) continue;
            struct stat status {};
            if (::stat((base + "/fd/" + fd->d_name).c_str(), &status) != 0) continue;
            if (status.st_dev != device || status.st_ino != inode) continue;
            if (FdinfoShowsLock(base + "/fdinfo/" + fd->d_name)) {
                found = static_cast<pid_t>(std::atol(process->d_name));
                break;
            }
        }
        ::closedir(fds);
        if (found) break;
    }
    ::closedir(processes);
    return found;
}

} // namespace

std::optional<LockHolder> HolderOfLockOn(int Fd) {
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    if (::fcntl(Fd, F_OFD_GETLK, &query) != 0 || query.l_type == F_UNLCK) return std::nullopt;
    LockHolder holder;
    if (query.l_pid > 0) {
        holder.Pid = query.l_pid;  // a classic record lock names its process
    } else {
        struct stat status {};
        if (::fstat(Fd, &status) == 0) holder.Pid = ProcessLockingInode(status.st_dev, status.st_ino);
    }
    if (holder.Pid > 0) holder.Program = ProgramOf(holder.Pid);
    return holder;
}

std::string DescribeHolder(const LockHolder& Holder) {
    if (Holder.Pid <= 0) return {};
    std::string text = "pid " + std::to_string(Holder.Pid);
    if (!Holder.Program.empty()) text += ", " + Holder.Program;
    return text;
}

} // namespace vellicor
