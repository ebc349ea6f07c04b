#pragma once
// The working copy: the opened file copied in with DOS line ends, edited there, copied out with Unix
// line ends; and the local paths of the server files the configuration names. The names of a
// document's source and working copy are the document's own (Document.h).
#include <functional>
#include <string>
#include <string_view>

#include "ContentFingerprint.h"

namespace vellicor {

// Where working copies go: programFolder when it is writable, else fallbackFolder (created when
// missing). Both are given by the caller, so the core needs no GUI library to find them.
void SetWorkFolders(const std::string& programFolder, const std::string& fallbackFolder);
// The places the window's working copies may go, and the one they go in: the program's folder only
// for a run from its build tree (a developer's), else the user's runtime folder, else the
// application-data folder; never the folder of an installed program (/usr/bin), where they would
// outlast the package.
struct WorkFolderPlaces {
    std::string programFolder;
    bool programInBuildTree = false;
    std::string runtimeFolder;  // $XDG_RUNTIME_DIR; empty when unset or not the running user's own
    std::string appDataFolder;
};
std::string ChooseWorkFolder(const WorkFolderPlaces& places);
// Whether folder lies in a build tree: it or a folder above it holds the build's CMakeCache.txt.
bool InBuildTree(const std::string& folder);
// $XDG_RUNTIME_DIR when it names a folder of the running user's own that no one else may write.
std::string OwnRuntimeFolder();

// The window's choice: ChooseWorkFolder of these places and this run's runtime folder, the
// application-data folder should the one chosen not be writable. An application-data folder that
// another user could change (root run with a user's HOME) gives way to TemporaryFolder(). Its working copies then go in a
// folder of this process's own inside the folder chosen: OwnWorkFolderPrefix + OwnMark() + "-XXXXXX",
// mode 0700, made on first need and removed with what is in it on SIGTERM, SIGHUP or SIGINT and by
// RemoveOwnWorkFolder. The folders of that name that windows killed outright left there are removed
// now; those of live windows, and every other name, stay.
void SetOwnWorkFolders(const std::string& programFolder, const std::string& appDataFolder);
inline constexpr const char* OwnWorkFolderPrefix = "vellicor-window-";
// Removes this process's own folder with the working copies in it (the window calls it at its end).
void RemoveOwnWorkFolder();
// The folder working copies go in now, ending in "/": the folder chosen, or this process's own folder
// inside it (made here on first need; when it cannot be made, the folder chosen, so that the copy
// that then fails names the folder that cannot be written).
std::string WorkFolder();

// The first free name <WorkFolder()><file name>.N, N = 0..999, for a working copy of FileName. Creates
// no file (the window's own folder only, on first need). Throws Error when all 1000 names are taken.
std::string FreeWorkFileName(const std::string& FileName);

// Copy in: every line feed becomes carriage return + line feed; every other byte, a Ctrl-Z too,
// passes unchanged, to the end of the file. The destination is created exclusively and readable by
// its owner only. A source that is not a regular file (folder, pipe, device, socket) is refused
// without waiting on it: Error "<Source> is a named pipe (FIFO), not a regular file; ...".
// Else throws Error with "File not found", "Invalid filename", "Too many open files",
// "File access denied", "Disk full" or "I/O error %d".
// SourceBlocks, when given, sees each block of the source's bytes as it is read, for a caller that
// takes what it needs of them (a fingerprint, a copy) without a second read.
void CopyUnixToDos(const std::string& Source, const std::string& Destination,
                   const std::function<void(std::string_view)>& SourceBlocks = {});
// CopyUnixToDos, with the copy's parsed form put in the profile cache from the bytes as they are
// written: the copy is not read back, and it is written while it is parsed.
void CopyUnixToDosParsed(const std::string& Source, const std::string& Destination,
                         const std::function<void(std::string_view)>& SourceBlocks = {});

// The copy out's rule for line ends, for bytes that come in pieces: only a carriage return right
// before a line feed goes, each one the copy in added, so a file that came with DOS line ends leaves
// with them, not with doubled carriage returns. One that ends a piece is held until the next shows
// what follows it; Finish gives out one held at the end.
class UnixLineEnds {
public:
    explicit UnixLineEnds(std::function<void(std::string_view)> put) : put_(std::move(put)) {}
    void Write(std::string_view piece);
    void Finish();

private:
    std::function<void(std::string_view)> put_;
    bool held_ = false;
};

// Copy out: the carriage return before each line feed is dropped (one per line end); every other
// byte passes, to the end. Writes a temporary file in the destination's folder and renames it over
// the destination (through a symbolic link to its target), keeping the destination's permission
// bits; the old file is intact on any failure. A destination that is not a regular file is refused
// as the copy in refuses its source, and left alone.
void CopyDosToUnix(const std::string& Source, const std::string& Destination);

// The server's Unix path as seen from here: on the drive, share or network mount of Source.
std::string ServerFilePath(const std::string& Source, const std::string& UnixPath);

// Deletes a working copy and forgets its cached contents; a missing file is no error.
void DeleteWorkFile(const std::string& fileName);

} // namespace vellicor
