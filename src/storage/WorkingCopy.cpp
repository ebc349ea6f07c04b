#include "WorkingCopy.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "Error.h"
#include "FileIo.h"
#include "FolderFile.h"
#include "IoError.h"
#include "Leftovers.h"
#include "Mounts.h"
#include "ProfileCache.h"
#include "ProfileFile.h"
#include "SafeFolders.h"
#include "TextHelpers.h"

namespace vellicor {

namespace {

// Where working copies go: the folder chosen, and within it, for the window, a folder of its own.
struct WorkFolders {
    std::string chosen;
    bool ownFolderWanted = false;
    std::string own;  // made, ending in "/"; empty before the first need
    int ownSlot = -1;
};

WorkFolders& Folders() {
    static WorkFolders folders;
    return folders;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Working copies still in it belong to documents of this process that are open: so only an empty
// folder goes when the choice changes.
void LeaveOwnFolder() {
    WorkFolders& folders = Folders();
    if (!folders.own.empty()) ::rmdir(folders.own.c_str());
    ForgetOnSignal(folders.ownSlot);
    folders.own.clear();
    folders.ownSlot = -1;
    folders.ownFolderWanted = false;
}

// mkdtemp makes it 0700: nobody else may see or put files among the copies of the user's file.
std::string MakeOwnFolder(const std::string& chosen) {
    std::string pattern = chosen + OwnWorkFolderPrefix + OwnMark() + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    // A signal before this leaves an empty folder with this process's mark: the next start removes it.
    Folders().ownSlot = RemoveOnSignal(pattern);
    return pattern + "/";
}

std::string WithSlash(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string ExecutableFolder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : WithSlash(executable.parent_path().string());
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Opens a copy's source, which must be a regular file: a pipe would block the copy until someone
// writes into it, and a device never ends. The stat looks before any open; the open does not wait
// for a writer, and its fstat sees what was opened, should the path have changed in between.
int OpenSource(const std::string& Source) {
    struct stat info {};
    if (::stat(Source.c_str(), &info) != 0) ThrowIoError(errno);
    if (!S_ISREG(info.st_mode)) ThrowNotRegular(Source, info.st_mode);
    const int fd = ::open(Source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) ThrowIoError(errno);
    const int statError = ::fstat(fd, &info) != 0 ? errno : 0;
    if (statError || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (statError) ThrowIoError(statError);
        ThrowNotRegular(Source, info.st_mode);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        ThrowIoError(error);
    }
    return fd;
}

// The source was readable; what failed is the working copy's folder, and the user must be told so, since a
// bare "File not found" would seem to speak of the file being opened. The system's text stays first.
[[noreturn]] void ThrowWorkFolderError(const std::string& workFile, int errorNumber) {
    if (errorNumber == EEXIST) ThrowIoError(errorNumber);
    const auto cut = workFile.find_last_of('/');
    std::string folder = cut == std::string::npos ? std::string("./") : workFile.substr(0, cut + 1);
    if (folder == Folders().own) folder = Folders().chosen;  // the folder the user knows and can act on
    const std::string remedy = errorNumber == ENOSPC || errorNumber == EDQUOT || errorNumber == EFBIG
                                   ? "make room there"
                                   : "make it writable, or set HOME to a home folder you can write";
    throw Error(IoErrorText(errorNumber) + ": the working copy cannot be written in the folder " + folder + " (" +
                remedy + "); the file was not opened");
}

} // namespace

void SetWorkFolders(const std::string& programFolder, const std::string& fallbackFolder) {
    LeaveOwnFolder();
    if (!programFolder.empty() && ::access(programFolder.c_str(), W_OK | X_OK) == 0) {
        Folders().chosen = WithSlash(programFolder);
        return;
    }
    if (fallbackFolder.empty()) {
        Folders().chosen = WithSlash(programFolder);
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(fallbackFolder, error);
    Folders().chosen = WithSlash(fallbackFolder);
}

std::string ChooseWorkFolder(const WorkFolderPlaces& places) {
    if (places.programInBuildTree && !places.programFolder.empty()) return places.programFolder;
    if (!places.runtimeFolder.empty()) return places.runtimeFolder;
    return places.appDataFolder;
}

bool InBuildTree(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code error;
    std::filesystem::path at = std::filesystem::absolute(folder, error).lexically_normal();
    if (error) return false;
    for (;;) {
        struct stat info {};
        if (::lstat((at / "CMakeCache.txt").c_str(), &info) == 0 && S_ISREG(info.st_mode)) return true;
        if (at == at.parent_path() || at.parent_path().empty()) return false;
        at = at.parent_path();
    }
}

std::string OwnRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!runtime || runtime[0] != '/' || ::lstat(runtime, &info) != 0) return {};
    // Root with a user's environment (sudo -E) keeps that user's runtime folder: not root's to write in.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || !NoOneElseCanChange(runtime)) return {};
    return runtime;
}

void SetOwnWorkFolders(const std::string& programFolder, const std::string& appDataFolder) {
    // An application-data folder below a user's home, given to root with that user's HOME: the
    // temporary folder instead, where the window's own folder is as private.
    const std::string appData =
        appDataFolder.empty() || NoOneElseCanChange(appDataFolder) ? appDataFolder : TemporaryFolder();
    const std::string chosen =
        ChooseWorkFolder({programFolder, InBuildTree(programFolder), OwnRuntimeFolder(), appData});
    SetWorkFolders(chosen, appData);
    RemoveLeftoversOfGoneOwners(WorkFolder(), OwnWorkFolderPrefix);
    Folders().ownFolderWanted = true;
}

void RemoveOwnWorkFolder() {
    WorkFolders& folders = Folders();
    if (!folders.own.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folders.own, ignored);  // made by this process, for its own copies only
    }
    LeaveOwnFolder();
}

std::string WorkFolder() {
    WorkFolders& folders = Folders();
    if (folders.chosen.empty()) folders.chosen = ExecutableFolder();
    if (!folders.ownFolderWanted) return folders.chosen;
    // Made again should someone have removed it while the window ran.
    if (!folders.own.empty() && IsFolder(folders.own)) return folders.own;
    ForgetOnSignal(folders.ownSlot);
    folders.ownSlot = -1;
    folders.own = MakeOwnFolder(folders.chosen);
    return folders.own.empty() ? folders.chosen : folders.own;
}

std::string FreeWorkFileName(const std::string& FileName) {
    const size_t cut = FileName.find_last_of("/:\\");
    const std::string base = WorkFolder() + (cut == std::string::npos ? FileName : FileName.substr(cut + 1));
    for (int counter = 0; counter <= 999; ++counter) {
        const std::string candidate = base + "." + std::to_string(counter);
        if (!Exists(candidate)) return candidate;
    }
    throw Error("No working copy can be made: " + base + ".0 to " + base + ".999 all exist");
}

namespace {

// The slot of each working copy in the table of paths removed on a signal.
std::map<std::string, int>& WorkFileSlots() {
    static std::map<std::string, int> slots;
    return slots;
}

} // namespace

namespace {

// The two ends of a copy in: the source, refused as CopyUnixToDos says, and the new working copy,
// made exclusively and registered for removal before it exists, so that no signal falls between.
struct CopyEnds {
    int in = -1, out = -1, slot = -1;
};

CopyEnds OpenCopyEnds(const std::string& Source, const std::string& Destination) {
    CopyEnds ends;
    ends.in = OpenSource(Source);
    ends.slot = RemoveOnSignal(Destination);
    ends.out = ::open(Destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (ends.out < 0) {
        const int error = errno;
        ForgetOnSignal(ends.slot);  // not ours: a file of that name was there already, or none could be made
        ::close(ends.in);
        ThrowWorkFolderError(Destination, error);
    }
    return ends;
}

// Closes both ends; on a failure (readError of the source, else writeError) a half copy is removed, as
// it must not pass for the document, and the error thrown.
void CloseCopyEnds(const CopyEnds& ends, const std::string& Destination, int readError, int writeError) {
    if (::close(ends.out) != 0 && !writeError) writeError = errno;
    ::close(ends.in);
    if (readError || writeError) {
        ::unlink(Destination.c_str());
        ForgetOnSignal(ends.slot);
        if (readError) ThrowIoError(readError);
        ThrowWorkFolderError(Destination, writeError);
    }
    if (ends.slot >= 0) WorkFileSlots()[Destination] = ends.slot;
}

// Every line feed of the block as a carriage return and a line feed, to Put.
template <typename Put>
void ToDosLineEnds(std::string_view block, Put&& put) {
    for (size_t end; (end = block.find('\n')) != std::string_view::npos; block.remove_prefix(end + 1)) {
        put(block.substr(0, end));
        put(std::string_view("\r\n"));
    }
    put(block);
}

} // namespace

void CopyUnixToDos(const std::string& Source, const std::string& Destination,
                   const std::function<void(std::string_view)>& SourceBlocks) {
    const CopyEnds ends = OpenCopyEnds(Source, Destination);
    auto reader = std::make_unique<ByteReader>(ends.in);
    auto writer = std::make_unique<ByteWriter>(ends.out);
    for (std::string_view block = reader->NextBlock(); !block.empty(); block = reader->NextBlock()) {
        if (SourceBlocks) SourceBlocks(block);
        ToDosLineEnds(block, [&](std::string_view piece) { writer->Write(piece); });
    }
    const int writeError = writer->Flush() ? 0 : writer->ErrorNumber();
    CloseCopyEnds(ends, Destination, reader->ErrorNumber(), writeError);
    ProfileFile::ForgetFile(Destination);
}

void CopyUnixToDosParsed(const std::string& Source, const std::string& Destination,
                         const std::function<void(std::string_view)>& SourceBlocks) {
    const CopyEnds ends = OpenCopyEnds(Source, Destination);
    auto copy = std::make_unique<std::string>();
    struct stat info {};
    // The room for the source and a carriage return on most lines, taken once.
    if (::fstat(ends.in, &info) == 0) copy->reserve(static_cast<size_t>(info.st_size) + static_cast<size_t>(info.st_size) / 32);
    auto reader = std::make_unique<ByteReader>(ends.in);
    for (std::string_view block = reader->NextBlock(); !block.empty(); block = reader->NextBlock()) {
        if (SourceBlocks) SourceBlocks(block);
        ToDosLineEnds(block, [&](std::string_view piece) { copy->append(piece); });
    }
    if (reader->ErrorNumber()) CloseCopyEnds(ends, Destination, reader->ErrorNumber(), 0);
    // The copy goes to disk while it is parsed: both only read its bytes, which the document keeps in place.
    const std::string_view bytes = *copy;
    int writeError = 0;
    const auto writeCopy = [&] {
        for (std::string_view left = bytes; !left.empty() && !writeError;) {
            const ssize_t put = ::write(ends.out, left.data(), left.size());
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) writeError = errno;
            else left.remove_prefix(static_cast<size_t>(put));
        }
    };
    std::optional<std::thread> writing;
    std::optional<ProfileDocument> parsed;
    try {
        writing.emplace(writeCopy);
        parsed.emplace(ProfileDocument::Parse(std::unique_ptr<const std::string>(std::move(copy))));
    } catch (...) {
        if (writing) writing->join();
        ::close(ends.out);
        ::close(ends.in);
        ::unlink(Destination.c_str());
        ForgetOnSignal(ends.slot);
        throw;
    }
    writing->join();
    CloseCopyEnds(ends, Destination, 0, writeError);
    AdoptCachedFile(Destination, std::move(*parsed));
}

void UnixLineEnds::Write(std::string_view piece) {
    if (piece.empty()) return;
    if (held_ && piece.front() != '\n') put_("\r");
    held_ = false;
    for (size_t at; (at = piece.find('\r')) != std::string_view::npos; piece.remove_prefix(at + 1)) {
        put_(piece.substr(0, at));
        if (at + 1 == piece.size()) held_ = true;
        else if (piece[at + 1] != '\n') put_("\r");
    }
    put_(piece);
}

void UnixLineEnds::Finish() {
    if (held_) put_("\r");
    held_ = false;
}

void CopyDosToUnix(const std::string& Source, const std::string& Destination) {
    ProfileFile(Source).UpdateFile(); // what the engine holds is part of the document
    // Copy out goes onto a regular file or a new one; a pipe, device, socket or folder at the target's
    // place (through its trusted symbolic links) stays. The target's folder is opened once, so the look
    // and the replacement are of one file.
    int error = 0;
    const std::optional<FolderFile> target = FolderFile::OpenOrError(Destination, error);
    if (!target) ThrowIoError(error);
    if (struct stat info {}; ::fstatat(target->Fd(), target->Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                             !S_ISREG(info.st_mode))
        ThrowNotRegular(Destination, info.st_mode);
    const int in = OpenSource(Source);
    error = ReplaceFileAt(*target, false, [in](ByteWriter& writer) {
        auto reader = std::make_unique<ByteReader>(in);
        UnixLineEnds out([&writer](std::string_view piece) { writer.Write(piece); });
        for (std::string_view block = reader->NextBlock(); !block.empty(); block = reader->NextBlock()) out.Write(block);
        out.Finish();
        return reader->ErrorNumber();
    });
    ::close(in);
    if (error) ThrowIoError(error);
}


std::string ServerFilePath(const std::string& Source, const std::string& UnixPath) {
    const std::string drive = WindowsDrive(Source);
    if (!drive.empty()) return drive + SlashToBackslash(UnixPath);
    const std::string mount = NetworkMountOf(Source);
    if (mount.empty()) return UnixPath;
    if (UnixPath.empty()) return mount;
    return UnixPath.front() == '/' ? mount + UnixPath : mount + "/" + UnixPath;
}

void DeleteWorkFile(const std::string& fileName) {
    if (!fileName.empty()) ::unlink(fileName.c_str());
    if (const auto slot = WorkFileSlots().find(fileName); slot != WorkFileSlots().end()) {
        ForgetOnSignal(slot->second);
        WorkFileSlots().erase(slot);
    }
    ProfileFile::ForgetFile(fileName);
}

} // namespace vellicor
