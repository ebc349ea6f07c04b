#pragma once
// Buffered byte streams over file descriptors that report the system's error number, and the
// replacement of a file through a temporary file and a rename.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vellicor {

class ByteReader {
public:
    explicit ByteReader(int fd) : fd_(fd) {}
    // The next bytes of the file, as many as one read gave; empty at the end of the file or after a
    // failure (see ErrorNumber()). They stay valid until the next call.
    std::string_view NextBlock() {
        if (!Fill()) return {};
        return {buffer_, len_};
    }
    int ErrorNumber() const { return error_; }

private:
    bool Fill();
    int fd_;
    int error_ = 0;
    size_t len_ = 0;
    char buffer_[65536];
};

class ByteWriter {
public:
    explicit ByteWriter(int fd) : fd_(fd) {}
    void Put(char c) {
        if (len_ == sizeof buffer_) Flush();
        buffer_[len_++] = c;
    }
    void Write(std::string_view bytes);
    // Writes what is buffered; false (with ErrorNumber()) once any write failed.
    bool Flush();
    int ErrorNumber() const { return error_; }

private:
    int fd_;
    int error_ = 0;
    size_t len_ = 0;
    char buffer_[65536];
};

// The file a path names after following symbolic links (the path itself when it is none).
std::string FollowLinks(const std::string& path);

// What a file of this mode is when it is not a regular file, for messages ("a folder", "a named pipe
// (FIFO)", "a character device", "a block device", "a socket", "a special file"); empty for a
// regular file.
std::string NonRegularKind(mode_t mode);
// Refuses a file the program reads or replaces only when it is a regular file: Error "<path> is a named
// pipe (FIFO), not a regular file; it is left as it is".
[[noreturn]] void ThrowNotRegular(const std::string& path, mode_t mode);

// The folder for a run's private scratch files: TMPDIR when it names an absolute path, else /tmp.
std::string TemporaryFolder();

// Replaces the file at path with what produce writes: ReplaceFileAt (FolderFile.h) on the file as
// FolderFile::Open finds it, so through a symbolic link onto its target only when the link's owner is
// trusted (a refused link throws Error). An existing file keeps its permission bits and must be
// writable. An existing target that is not a regular file is left alone: EISDIR for a folder, EPERM for
// a pipe, device or socket (callers that want to say which look first, with NonRegularKind). produce
// returns 0 or an error number. beforeRename, when given, runs after the temporary file is complete and
// just before the rename; an error number from it stops the replacement.
// Returns 0 or the error number of the first failure; the old file is then untouched.
int ReplaceFile(const std::string& path, bool ownerOnly, const std::function<int(ByteWriter&)>& produce,
                const std::function<int()>& beforeRename = {});
// ReplaceFile with Bytes for the whole of a private file (mode 0600 when new).
int ReplaceFileWith(const std::string& path, std::string_view Bytes);

} // namespace vellicor
