#include "ScratchFiles.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileIo.h"
#include "Leftovers.h"

namespace vellicor {
namespace {

// Six letters or digits that no other call of this process gives and another process cannot guess.
std::string RandomTail() {
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned long long> calls{0};
    unsigned long long value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
        value = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    value ^= calls.fetch_add(1) * 0x9e3779b97f4a7c15ULL;
    std::string tail;
    for (int i = 0; i < 6; ++i, value /= 62) tail += Letters[value % 62];
    return tail;
}

// Registers a fresh name of prefix in folder, then lets make create it; a name someone else holds is
// passed over for the next. Fills path and slot on success; else gives the error number.
template <class Make>
int MakeRegistered(const std::string& prefix, const std::string& folder, std::string& path, int& slot, Make make) {
    const std::string base = (folder.empty() ? TemporaryFolder() : folder);
    RemoveLeftoversOfGoneOwners(base, prefix);
    const std::string stem = (base.back() == '/' ? base : base + "/") + prefix + OwnMark() + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = stem + RandomTail();
        const int claimed = RemoveOnSignal(candidate);
        if (make(candidate)) {
            path = candidate;
            slot = claimed;
            return 0;
        }
        const int error = errno;
        ForgetOnSignal(claimed);  // not made: whatever has the name is not ours
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

} // namespace

ScratchFile::ScratchFile(const std::string& prefix, const std::string& folder) {
    error_ = MakeRegistered(prefix, folder, path_, slot_, [this](const std::string& candidate) {
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return fd_ >= 0;
    });
}

ScratchFile::~ScratchFile() {
    Close();
    if (!path_.empty()) ::unlink(path_.c_str());
    ForgetOnSignal(slot_);
}

int ScratchFile::Write(std::string_view bytes) {
    if (fd_ < 0) return EBADF;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

int ScratchFile::Close() {
    if (fd_ < 0) return 0;
    const int error = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return error;
}

ScratchFolder::ScratchFolder(const std::string& prefix, const std::string& folder) {
    error_ = MakeRegistered(prefix, folder, path_, slot_,
                            [](const std::string& candidate) { return ::mkdir(candidate.c_str(), 0700) == 0; });
}

ScratchFolder::~ScratchFolder() {
    if (!path_.empty()) {
        const size_t slash = path_.rfind('/');
        // The folder's own entry in its parent, removed as the leftover scan removes one.
        const std::string parent = slash == 0 ? "/" : path_.substr(0, slash);
        RemoveTree(parent, path_.substr(slash + 1));
    }
    ForgetOnSignal(slot_);
}

} // namespace vellicor
