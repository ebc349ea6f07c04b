// The document's save, in two ways with the same steps (check, lock, re-check, backup, copy out):
// the new file written beside the target and checked there (CheckInPlace), or checked from memory.
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "Document.h"
#include "DocumentFiles.h"
#include "Error.h"
#include "FileIo.h"
#include "FileSignature.h"
#include "FolderFile.h"
#include "IoError.h"
#include "Leftovers.h"
#include "ProfileCache.h"
#include "ProfileFile.h"
#include "WorkingCopy.h"

namespace vellicor {

namespace {

// Stands for "the file changed under us" between the re-check and the rename.
constexpr int ChangedUnderneath = ESTALE;

// What a save without a check says of it.
constexpr const char* NotChecked = "the file was not checked with Samba's testparm.";

// What a front end shows of the file on disk now: a link or a pipe put in its place has no bytes of its own.
std::optional<std::string> BytesNow(const FolderFile& target) {
    const std::optional<FileState> now = ReadFileStateAt(target);
    return now && S_ISREG(now->Mode) ? std::optional<std::string>(now->Bytes) : std::nullopt;
}

// A save writes a regular file in the place of one, or a new one.
void RefuseNonRegular(const std::string& Target, mode_t Mode) {
    if (!S_ISREG(Mode)) throw Error(Target + " is " + NonRegularKind(Mode) + ", not a regular file");
}

// Whether this user may replace the file (or make it): the one test of the save that comes before the
// check is the way it takes.
bool MayReplace(const std::string& Target) { return ::access(Target.c_str(), W_OK) == 0 || errno == ENOENT; }

// The look at the target just before the rename: a writer that ignores the lock may still have been at
// work, or the file may have been put aside for another (a link, or a copy of the same bytes), and the
// rename must not undo that. 0 when the target is still the version read.
int LastLook(const SaveOptions& Options, const FolderFile& target, const std::optional<FileState>& disk) {
    if (Options.BeforeLastLook) Options.BeforeLastLook();
    std::optional<FileState> last;
    try {
        last = ReadFileStateAt(target, WithBytes::No);
    } catch (const Error&) {
        return EIO;
    }
    return SameVersion(last, disk) ? 0 : ChangedUnderneath;
}

// The replace's answer: true when the last look found the target changed (Result says so, with what is
// on disk now); throws for any other failure.
bool ChangedAtLastLook(int error, const FolderFile& target, SaveResult& Result) {
    if (error == ChangedUnderneath) {
        Result.Outcome = SaveOutcome::ChangedOnDisk;
        Result.Disk = BytesNow(target);
        return true;
    }
    if (error) ThrowIoError(error);
    return false;
}

} // namespace

void Document::WriteOutput(const std::function<void(std::string_view)>& Put) {
    EnsureWorkFile();
    // What the engine holds is the document, through the copy out's rule for line ends: the save
    // writes these bytes, so what is checked is what is written.
    const CachedProfile& work = CachedFileForReading(work_);
    if (work.unreadable) throw Error("The working copy " + work_ + " of " + source_ + " cannot be read");
    UnixLineEnds out(Put);
    work.document.WriteTo([&](std::string_view piece) { out.Write(piece); });
    out.Finish();
}

std::string Document::OutputBytes() {
    // The room taken at once: a text grown by doubling would hold up to twice its size meanwhile.
    EnsureWorkFile();
    std::size_t most = 0;
    CachedFileForReading(work_).document.WriteTo([&](std::string_view piece) { most += piece.size(); });
    std::string bytes;
    bytes.reserve(most);
    WriteOutput([&](std::string_view piece) { bytes += piece; });
    return bytes;
}

std::optional<std::string> Document::BytesAsOpened(const std::string& Target) const {
    if (std::optional<std::string> kept = DiskAsOpened(); kept || !diskPrint_) return kept;
    std::optional<std::string> now = ReadFileBytes(Target);
    if (now && FingerprintOf(*now) == *diskPrint_) return now;
    return std::nullopt;
}

SaveResult Document::Save(const std::string& Target, const SaveOptions& Options) {
    // Without a check, or with one that reads the file where it stands, the new file is written once.
    if ((Options.CheckInPlace || !Options.Check) && !Options.Replace && MayReplace(Target)) {
        ContentFingerprint written;
        // The bytes as saved are put aside as they are written, not made a second time after.
        std::unique_ptr<BytesAside> aside =
            keepDisk_ && Target == source_ ? std::make_unique<BytesAside>(WorkFolder()) : nullptr;
        SaveResult result = WriteOutChecked(Target, Options, written, aside.get());
        if (result.Outcome == SaveOutcome::Saved && Target == source_) {
            modified_ = false;
            SetDiskToOutput(written, std::move(aside));
        }
        return result;
    }
    std::string written;
    SaveResult result = WriteOut(Target, Options, written);
    if (result.Outcome == SaveOutcome::Saved && Target == source_) {
        modified_ = false;
        SetDisk(std::move(written));
    }
    return result;
}

SaveResult Document::WriteOutChecked(const std::string& Target, const SaveOptions& Options,
                                     ContentFingerprint& Written, BytesAside* Aside) {
    SaveResult result;
    std::unique_ptr<TargetLock> own;
    if (!Options.Held || !Options.Held->Covers(Target)) own = std::make_unique<TargetLock>(Target, Options.LockWait);

    // The target's folder is opened once, under the lock: every later step is of this file, and a link
    // another user planted in its place is refused here.
    const FolderFile target = FolderFile::Open(Target);
    // How the file stood before it was read: a writer that ignores the lock, at work during the check,
    // shows in its times and size, and then what was read of it (and the backup made) is of no use.
    const auto statusNow = [&target]() -> std::optional<struct stat> {
        struct stat status {};
        if (::fstatat(target.Fd(), target.Name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        return status;
    };
    const auto signatureNow = [&] {
        const std::optional<struct stat> status = statusNow();
        return status ? SignatureOf(*status) : FileSignature{};
    };
    // Nothing is written beside what is not a regular file.
    if (const std::optional<struct stat> status = statusNow()) RefuseNonRegular(Target, status->st_mode);
    const FileSignature looked = signatureNow();

    // The new file, written once beside the target: what the check reads is what the rename puts in place.
    FingerprintBuilder print;
    PreparedReplacement replacement(target, false, [&](ByteWriter& writer) {
        WriteOutput([&](std::string_view piece) {
            print.Add(piece);
            writer.Write(piece);
            if (Aside) Aside->Add(piece);
        });
        return 0;
    });
    if (replacement.ErrorNumber()) ThrowIoError(replacement.ErrorNumber());
    Written = print.Result();

    // Samba's check takes as long as the file is large, so it starts first: the look at the target, its
    // backup and the new file's sync are done while it runs, and nothing the user sees changes before
    // its verdict.
    std::future<ConfigurationCheck> verdict = std::async(
        Options.CheckInPlace ? std::launch::async : std::launch::deferred, [&, path = replacement.Path()] {
            if (Options.CheckInPlace) return Options.CheckInPlace(path, Target);
            ConfigurationCheck none;
            none.Skipped = true;
            none.Note = NotChecked;
            return none;
        });
    std::optional<FileState> disk = ReadFileStateAt(target, WithBytes::No);
    if (disk) RefuseNonRegular(Target, disk->Mode);
    // Only the document's own file has a version to compare with: a Save As chose its target.
    const bool ownFile = Target == source_ && !untitled_;
    const auto changedSinceOpened = [&] {
        const bool asOpened = disk ? diskPrint_ && *diskPrint_ == disk->Print : !diskPrint_;
        return ownFile && !Options.Overwrite && !asOpened;
    };
    bool changed = changedSinceOpened();
    std::optional<PreparedBackup> backup;
    if (disk && !changed) backup.emplace(target);
    if (const int error = replacement.Sync()) ThrowIoError(error);  // the check's end is waited for
    result.Check = CompareAgainstBefore(
        verdict.get(), Options.Check, [&] { return ReadFileBytes(replacement.Path()).value_or(std::string()); },
        [&]() -> std::optional<std::string> {
            if (std::optional<std::string> kept = DiskAsOpened(); kept || !disk || changed) return kept;
            // Under the lock, and with the fingerprint of the file as opened: these are its bytes.
            std::optional<FileState> now = ReadFileStateAt(target);
            return now && SameVersion(now, disk) ? std::optional<std::string>(std::move(now->Bytes)) : std::nullopt;
        },
        diskPrint_ && *diskPrint_ == Written, source_);
    if (StopsSave(result.Check) && !Options.SaveAnyway) {
        result.Outcome = SaveOutcome::CheckFailed;
        return result;
    }
    if (!changed && !(signatureNow() == looked)) {
        // Read again, as the save without a check in place reads it only now.
        disk = ReadFileStateAt(target, WithBytes::No);
        if (disk) RefuseNonRegular(Target, disk->Mode);
        changed = changedSinceOpened();
        backup.reset();
        if (disk && !changed) backup.emplace(target);
    }
    if (changed) {
        result.Outcome = SaveOutcome::ChangedOnDisk;
        result.Disk = BytesNow(target);
        return result;
    }

    // Without its backup the previous content would be gone for good: the file stays as it is.
    if (backup) {
        result.Backup = backup->Keep();
        if (!result.Backup.Failure.empty())
            throw Error(Target + " was not saved: its backup could not be written (" + result.Backup.Failure +
                        "); the file is as it was");
    }
    const int error = replacement.Commit(
        [&] { return LastLook(Options, target, disk); });
    ChangedAtLastLook(error, target, result);
    return result;
}

SaveResult Document::WriteOut(const std::string& Target, const SaveOptions& Options, std::string& Written) {
    SaveResult result;
    std::string bytes = OutputBytes();  // moved into Written at the end: the file's bytes are not copied again

    if (Options.Check) {
        result.Check = CheckAgainstBefore(Options.Check, bytes, Target, BytesAsOpened(Target),
                                          source_);
    } else {
        result.Check.Skipped = true;
        result.Check.Note = NotChecked;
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
    const std::optional<FileState> disk = ReadFileStateAt(target, WithBytes::No);
    if (disk) RefuseNonRegular(Target, disk->Mode);
    // Only the document's own file has a version to compare with: a Save As chose its target.
    const bool own_file = Target == source_ && !untitled_;
    const bool asOpened = disk ? diskPrint_ && *diskPrint_ == disk->Print : !diskPrint_;
    if (own_file && !Options.Overwrite && !asOpened) {
        result.Outcome = SaveOutcome::ChangedOnDisk;
        result.Disk = BytesNow(target);
        return result;
    }
    if (disk && !Options.Replace &&
        ::faccessat(target.Fd(), target.Name().c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0)
        ThrowIoError(errno);

    if (Options.Replace) {
        // The step takes the lock this process may not be able to open, and compares under it.
        const bool compare = own_file && !Options.Overwrite;
        const ExpectedOnDisk expected{compare, compare ? BytesAsOpened(Target) : DiskAsOpened()};
        if (compare && diskPrint_ && !expected.Bytes) {
            result.Outcome = SaveOutcome::ChangedOnDisk;
            result.Disk = BytesNow(target);
            return result;
        }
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

    const int error = ReplaceFileAt(
        target, false,
        [&](ByteWriter& writer) {
            writer.Write(bytes);
            return 0;
        },
        [&] { return LastLook(Options, target, disk); });
    if (ChangedAtLastLook(error, target, result)) return result;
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
    SetDisk(std::move(written));
    return result;
}

} // namespace vellicor
