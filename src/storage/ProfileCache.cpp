/*
 * Keeps the parsed document of each file in memory and compares a signature of the file on disk to
 * decide when to parse it again. Lookups for reading and for writing both go through Acquire,
 * which loads a path on first use and reloads an entry without unflushed writes once its signature
 * differs. A flush replaces the file from the document and takes a new signature. Inside an
 * operation scope a path is compared at most once, so later lookups in it skip the check.
 */
#include "ProfileCache.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "Error.h"
#include "FileIo.h"
#include "FileSignature.h"
#include "ProfileFile.h"

namespace vellicor {

namespace {

struct Entry {
    CachedProfile profile;
    FileSignature signature;
    unsigned long checkedIn = 0; // the operation in which the signature was last compared, 0: none
};

// The operation under way (ProfileOperationScope): its number, and how deeply scopes are nested.
unsigned long currentOperation = 0;
int operationDepth = 0;

// An entry's 0 cannot match here: the first scope raises the number to 1 before any lookup inside
// it.
bool CheckedInThisOperation(const Entry& entry) { return operationDepth > 0 && entry.checkedIn == currentOperation; }

std::unordered_map<std::string, std::unique_ptr<Entry>>& Cache() {
    static std::unordered_map<std::string, std::unique_ptr<Entry>> cache;
    return cache;
}

bool leaveForgotten = false;
// Never destroyed, so that its entries go with the process; reachable, so no leak checker counts them.
std::vector<std::unique_ptr<Entry>>& Forgotten() {
    static auto* forgotten = new std::vector<std::unique_ptr<Entry>>;
    return *forgotten;
}

void Load(const std::string& path, Entry& entry) {
    entry.profile = CachedProfile{};
    entry.signature = FileSignature{};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file stays an empty document that may be written; any other failure bars
        // writing until the signature changes and a reload succeeds.
        entry.profile.unreadable = errno != ENOENT && errno != ENOTDIR;
        if (entry.profile.unreadable) entry.signature = SignatureOf(path);
        return;
    }
    struct stat info {};
    std::string bytes;
    bool failed = ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode);
    if (!failed) {
        // Taken from the open descriptor before reading, so a change made while the bytes come in
        // differs from it at a later comparison.
        entry.signature = SignatureOf(info);
        bytes.reserve(static_cast<size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) failed = true;
            if (got <= 0) break;
            bytes.append(buffer, static_cast<size_t>(got));
        }
    } else {
        entry.signature = SignatureOf(path);
    }
    ::close(fd);
    if (failed) {
        entry.profile.unreadable = true;
        return;
    }
    entry.profile.document = ProfileDocument::Parse(std::move(bytes));
}

// A reload refills the same Entry, so references handed out earlier stay valid but then show the
// new content.
Entry& Acquire(const std::string& path) {
    auto& slot = Cache()[path];
    if (!slot) {
        slot = std::make_unique<Entry>();
        Load(path, *slot);
    } else if (!slot->profile.dirty && !CheckedInThisOperation(*slot) && !(SignatureOf(path) == slot->signature)) {
        Load(path, *slot);
    }
    slot->checkedIn = operationDepth > 0 ? currentOperation : 0;
    return *slot;
}

[[noreturn]] void ThrowUnableToWrite(const std::string& path) { throw Error(FormatMessage("Unable to write to %s", path)); }

} // namespace

CachedProfile& CachedFileForReading(const std::string& path) { return Acquire(path).profile; }

CachedProfile& CachedFileForWriting(const std::string& path) {
    CachedProfile& profile = Acquire(path).profile;
    if (profile.unreadable) ThrowUnableToWrite(path);
    return profile;
}

void FlushCachedFile(const std::string& path) {
    const auto found = Cache().find(path);
    if (found == Cache().end() || !found->second->profile.dirty) return;
    Entry& entry = *found->second;
    // Written piece by piece from the document's own bytes: no second copy of the file is made.
    const int error = ReplaceFile(path, true, [&](ByteWriter& writer) {
        entry.profile.document.WriteTo([&](std::string_view piece) { writer.Write(piece); });
        return 0;
    });
    if (error) ThrowUnableToWrite(path);
    entry.profile.dirty = false;
    // Without this, a later comparison would take the cache's own write for a change from outside
    // and parse the file again.
    entry.signature = SignatureOf(path);
}

// Unflushed writes go with the entry, and references to its profile end here unless forgotten
// entries are being kept.
void ForgetCachedFile(const std::string& path) {
    const auto found = Cache().find(path);
    if (found == Cache().end()) return;
    if (leaveForgotten) Forgotten().push_back(std::move(found->second));
    Cache().erase(found);
}

void AdoptCachedFile(const std::string& path, ProfileDocument document) {
    auto entry = std::make_unique<Entry>();
    entry->profile.document = std::move(document);
    entry->signature = SignatureOf(path);
    ForgetCachedFile(path);
    Cache()[path] = std::move(entry);
}

void LeaveForgottenFilesToProcessEnd(bool Leave) {
    leaveForgotten = Leave;
    if (!Leave) Forgotten().clear();
}

ProfileOperationScope::ProfileOperationScope() {
    // Only the outermost scope takes a new number: from 4 it goes to 5, a nested scope stays at 5,
    // and the next outermost one gets 6, which makes every earlier check stale.
    if (operationDepth++ == 0) ++currentOperation;
}

ProfileOperationScope::~ProfileOperationScope() { --operationDepth; }

} // namespace vellicor
