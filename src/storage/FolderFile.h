#pragma once
// A file named inside a folder opened once: every step of a save (the look at the file, the temporary
// file, the rename, the backup) works relative to the folder's descriptor, so a path that someone else
// changes between the steps cannot send a write elsewhere.
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

#include "ContentFingerprint.h"
#include "FileIo.h"

namespace vellicor {

class FolderFile {
public:
    // Opens the folder of path one name at a time, each relative to the folder before it with
    // O_NOFOLLOW, and looks at the file's name without following it. A symbolic link on the way, in the
    // folders or as the file's name, is followed only when it belongs to root, to the running user or
    // to alsoTrusted (the user a root process acts for); the file a followed name leads to is the one
    // named, in its own folder. Throws Error naming the path or the refused link.
    static FolderFile Open(const std::string& path, std::optional<uid_t> alsoTrusted = std::nullopt);
    // The same, with the error number of a folder that cannot be opened given back instead of thrown
    // (ENOENT, EACCES, ELOOP, EISDIR for a path that names no file); a refused link still throws.
    static std::optional<FolderFile> OpenOrError(const std::string& path, int& error,
                                                 std::optional<uid_t> alsoTrusted = std::nullopt);

    // Adopts a folder descriptor someone else opened and a name in it; shownPath is the path messages
    // name. The descriptor is closed with this object.
    FolderFile(int folderFd, std::string name, std::string shownPath);
    ~FolderFile();
    FolderFile(FolderFile&& other) noexcept;
    FolderFile& operator=(FolderFile&& other) noexcept;
    FolderFile(const FolderFile&) = delete;
    FolderFile& operator=(const FolderFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Name() const { return name_; }
    const std::string& ShownPath() const { return shownPath_; }
    // The path of another entry of the same folder, as messages and listings name it.
    std::string PathOf(const std::string& entry) const;
    // "/proc/self/fd/N": the open folder by a path, for code that works with paths (the removal of
    // temporary files when a signal ends the run); valid while this object lives.
    std::string DescriptorPath() const;

private:
    int fd_ = -1;
    std::string name_;
    std::string shownPath_;
};

// Which file a name stood for when it was read: another file with the same bytes has another identity.
struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileState {
    FileIdentity Identity;
    mode_t Mode = 0;    // type and permission bits; a link or a pipe put in the file's place shows here
    std::string Bytes;  // empty unless the name is a regular file (and they were asked for)
    ContentFingerprint Print;  // of the bytes of a regular file
};

// Whether two reads found the same file, of the same type, with the same bytes (by their fingerprints);
// both absent counts as the same. A changed permission alone is no other version.
bool SameVersion(const std::optional<FileState>& a, const std::optional<FileState>& b);

enum class WithBytes { Yes, No };

// The file's identity, bytes (unless WithBytes::No) and fingerprint as read now, relative to the folder,
// its name not followed (nullopt when it is absent). Throws Error when it cannot be read.
std::optional<FileState> ReadFileStateAt(const FolderFile& file, WithBytes bytes = WithBytes::Yes);

// Creates an unused "<prefix><random letters>" in the folder with O_CREAT|O_EXCL|O_NOFOLLOW, mode
// 0600, and gives its name; the descriptor, or -1 with errno.
int CreateTemporaryAt(const FolderFile& folder, const std::string& prefix, std::string& name);

// Replaces the file with what produce writes, as ReplaceFile does, relative to the folder: the
// temporary file is created with O_CREAT|O_EXCL|O_NOFOLLOW there, synced, renamed over the name with
// renameat, and the folder synced. An existing file gives the new one its owner (where the system
// allows it), permission bits, access control list and extended attributes; a new file gets 0600 when
// ownerOnly, else 0644 as root and 0666 less the umask for anyone else. A name that is a symbolic link
// by now is refused with ELOOP. Returns 0 or the error number of the first failure; the old file is
// then untouched.
int ReplaceFileAt(const FolderFile& file, bool ownerOnly, const std::function<int(ByteWriter&)>& produce,
                  const std::function<int()>& beforeRename = {});

// ReplaceFileAt in two steps, for a caller with work to do between the complete new file and the
// rename (a check of the new file where it stands): the constructor writes the temporary file, Sync
// (or else Commit) syncs it, Commit renames it over the name. One never committed is removed when it goes.
class PreparedReplacement {
public:
    // ErrorNumber() says whether the temporary file was made; the old file is untouched either way.
    PreparedReplacement(const FolderFile& file, bool ownerOnly, const std::function<int(ByteWriter&)>& produce);
    ~PreparedReplacement();
    PreparedReplacement(const PreparedReplacement&) = delete;
    PreparedReplacement& operator=(const PreparedReplacement&) = delete;

    int ErrorNumber() const { return error_; }
    // The new file's path beside the old one, for a program to read; empty when it was not made.
    std::string Path() const;
    // Puts the new file on disk, for a caller that has time for it before Commit (while a check reads
    // it); 0 or the error number, which Commit then gives too.
    int Sync();
    // beforeRename as ReplaceFileAt's; 0 or the error number, and then the old file is untouched.
    int Commit(const std::function<int()>& beforeRename = {});

private:
    const FolderFile& file_;
    std::string temporary_;
    int fd_ = -1;  // the new file, open until it is synced
    int slot_ = -1;
    int error_ = 0;
};

} // namespace vellicor
