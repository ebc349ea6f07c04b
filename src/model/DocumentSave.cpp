// The one save path of the document: check, lock, re-check, backup, copy out.
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "Document.h"
#include "DocumentFiles.h"
#include "Error.h"
#include "FileIo.h"
#include "IoError.h"
#include "Leftovers.h"
#include "WorkingCopy.h"

namespace vellicor {

namespace {

// Stands for "the file changed under us" between the re-check and the rename.
constexpr int ChangedUnderneath = ESTALE;

} // namespace

std::string Document::OutputBytes() {
    EnsureWorkFile();
    // The copy out's own conversion, so that what is checked is byte for byte what is written.
    const StagingFile staging;
    CopyDosToUnix(work_, staging.Path());
    return ReadFileBytes(staging.Path()).value_or(std::string());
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
    const std::string bytes = OutputBytes();

    if (Options.Check) {
        result.Check = Options.Check(bytes, Target);
    } else {
        result.Check.Skipped = true;
        result.Check.Note = "the file was not checked with Samba's testparm.";
    }
    if (!result.Check.Loaded && !Options.SaveAnyway) {
        result.Outcome = SaveOutcome::CheckFailed;
        return result;
    }

    // Through the administrator helper the helper takes the lock, as root: this user may not be able to
    // open its lock file.
    std::unique_ptr<TargetLock> own;
    if (!Options.Replace && (!Options.Held || !Options.Held->Covers(Target)))
        own = std::make_unique<TargetLock>(Target, Options.LockWait);

    // Only the document's own file has a version to compare with: a Save As chose its target.
    const bool own_file = Target == source_ && !untitled_;
    const std::optional<std::string> disk = ReadFileBytes(Target);
    if (own_file && !Options.Overwrite && disk != disk_) {
        result.Outcome = SaveOutcome::ChangedOnDisk;
        result.Disk = disk;
        return result;
    }
    {
        struct stat status {};
        const std::string real = FollowLinks(Target);
        if (::stat(real.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            throw Error(Target + " is " + NonRegularKind(status.st_mode) + ", not a regular file");
        if (disk && !Options.Replace && ::access(real.c_str(), W_OK) != 0) ThrowIoError(errno);
    }

    if (Options.Replace) {
        result.Backup = Options.Replace(bytes, Target);
        Written = bytes;
        return result;
    }

    if (disk) result.Backup = KeepBackup(Target);

    std::optional<std::string> last;
    const int error = ReplaceFile(
        Target, false,
        [&](ByteWriter& writer) {
            writer.Write(bytes);
            return 0;
        },
        // A writer that ignores the lock may still have been at work: the rename must not undo it.
        [&] {
            try {
                last = ReadFileBytes(Target);
            } catch (const Error&) {
                return EIO;
            }
            return last == disk ? 0 : ChangedUnderneath;
        });
    if (error == ChangedUnderneath) {
        result.Outcome = SaveOutcome::ChangedOnDisk;
        result.Disk = last;
        return result;
    }
    if (error) ThrowIoError(error);
    Written = bytes;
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
    Publish();
    return result;
}

} // namespace vellicor
