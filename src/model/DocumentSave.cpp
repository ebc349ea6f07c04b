// The one save path of the document: check, lock, re-check, backup, copy out.
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "Document.h"
#include "DocumentFiles.h"
#include "Error.h"
#include "FileIo.h"
#include "FolderFile.h"
#include "IoError.h"
#include "Leftovers.h"
#include "ProfileFile.h"
#include "WorkingCopy.h"

namespace vellicor {

namespace {

// Stands for "the file changed under us" between the re-check and the rename.
constexpr int ChangedUnderneath = ESTALE;

} // namespace

std::string Document::OutputBytes() {
    EnsureWorkFile();
    ProfileFile(work_).UpdateFile();  // what the engine holds is part of the document
    // The rule of the copy out (CopyDosToUnix), in memory: only a carriage return right before a line
    // feed goes, each one the copy in added. The save writes these bytes, so what is checked is what
    // is written.
    const std::string dos = ReadFileBytes(work_).value_or(std::string());
    std::string bytes;
    bytes.reserve(dos.size());
    for (std::size_t start = 0;;) {
        const std::size_t at = dos.find("\r\n", start);
        bytes.append(dos, start, (at == std::string::npos ? dos.size() : at) - start);
        if (at == std::string::npos) return bytes;
        start = at + 1;  // the line feed stays
    }
}

SaveResult Document::Save(const std::string& Target, const SaveOptions& Options) {
    std::string written;
    SaveResult result = WriteOut(Target, Options, written);
    if (result.Outcome == SaveOutcome::Saved && Target == source_) {
        modified_ = false;
        disk_ = std::move(written);
    }
    return result;
}

SaveResult Document::WriteOut(const std::string& Target, const SaveOptions& Options, std::string& Written) {
    SaveResult result;
    std::string bytes = OutputBytes();  // moved into Written at the end: the file's bytes are not copied again

    if (Options.Check) {
        result.Check = CheckAgainstBefore(Options.Check, bytes, Target, disk_, source_);
    } else {
        result.Check.Skipped = true;
        result.Check.Note = "the file was not checked with Samba's testparm.";
    }
    if (StopsSave(result.Check) && !Options.SaveAnyway) {
        result.Outcome = SaveOutcome::CheckFailed;
        return result;
    }

    // Through the administrator helper the helper takes the lock, as root: this user may not be able to
    // open its lock file.
    std::unique_ptr<TargetLock> own;
    if (!Options.Replace && (!Options.Held || !Options.Held->Covers(Target)))
        own = std::make_unique<TargetLock>(Target, Options.LockWait);

    // The target's folder is opened once and the target read once, under the lock: every later step is
    // of this file, and a link another user planted in its place is refused here.
    const FolderFile target = FolderFile::Open(Target);
    const std::optional<FileState> disk = ReadFileStateAt(target);
    if (disk && !S_ISREG(disk->Mode))
        throw Error(Target + " is " + NonRegularKind(disk->Mode) + ", not a regular file");
    // What a front end shows of the file on disk: a link or a pipe put in its place has no bytes of its own.
    const auto bytesOf = [](const std::optional<FileState>& state) {
        return state && S_ISREG(state->Mode) ? std::optional<std::string>(state->Bytes) : std::nullopt;
    };
    // Only the document's own file has a version to compare with: a Save As chose its target.
    const bool own_file = Target == source_ && !untitled_;
    const bool asOpened = disk && S_ISREG(disk->Mode) ? disk_ && *disk_ == disk->Bytes : !disk_;
    if (own_file && !Options.Overwrite && !asOpened) {
        result.Outcome = SaveOutcome::ChangedOnDisk;
        result.Disk = bytesOf(disk);
        return result;
    }
    if (disk && !Options.Replace &&
        ::faccessat(target.Fd(), target.Name().c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0)
        ThrowIoError(errno);

    if (Options.Replace) {
        // The step takes the lock this process may not be able to open, and compares under it.
        const ExpectedOnDisk expected{own_file && !Options.Overwrite, disk_};
        try {
            result.Backup = Options.Replace(bytes, Target, expected);
        } catch (const ChangedOnDiskError& changed) {
            result.Outcome = SaveOutcome::ChangedOnDisk;
            result.Disk = changed.Disk;
            return result;
        }
        Written = std::move(bytes);
        return result;
    }

    // Without its backup the previous content would be gone for good: the file stays as it is.
    if (disk) {
        result.Backup = KeepBackupAt(target);
        if (!result.Backup.Failure.empty())
            throw Error(Target + " was not saved: its backup could not be written (" + result.Backup.Failure +
                        "); the file is as it was");
    }

    std::optional<FileState> last;
    const int error = ReplaceFileAt(
        target, false,
        [&](ByteWriter& writer) {
            writer.Write(bytes);
            return 0;
        },
        // A writer that ignores the lock may still have been at work, or the file may have been put
        // aside for another (a link, or a copy of the same bytes): the rename must not undo that.
        [&] {
            if (Options.BeforeLastLook) Options.BeforeLastLook();
            try {
                last = ReadFileStateAt(target);
            } catch (const Error&) {
                return EIO;
            }
            return SameVersion(last, disk) ? 0 : ChangedUnderneath;
        });
    if (error == ChangedUnderneath) {
        result.Outcome = SaveOutcome::ChangedOnDisk;
        result.Disk = bytesOf(last);
        return result;
    }
    if (error) ThrowIoError(error);
    Written = std::move(bytes);
    return result;
}

SaveResult Document::SaveAs(const std::string& Target, const SaveOptions& Options) {
    std::string written;
    SaveResult result = WriteOut(Target, Options, written);
    if (result.Outcome != SaveOutcome::Saved) return result;
    source_ = Target;
    untitled_ = false;
    modified_ = false;
    disk_ = std::move(written);
    return result;
}

} // namespace vellicor
