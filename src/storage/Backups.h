#pragma once
// The numbered backups a save keeps beside the file it replaces, named as GNU `cp --backup=numbered`
// names them: smb.conf.~1~, smb.conf.~2~, ... one more than the highest there is. A backup is kept only
// of content that differs from the newest backup, so saves without an edit do not rotate history away.
#include <cstdint>
#include <string>
#include <vector>

#include "FolderFile.h"

namespace vellicor {

constexpr int KeptBackups = 5;
// The highest number a backup is given; a name with more digits is still a backup (it counts for the
// next number and for which are kept) and shows as LastBackupNumber + 1.
constexpr std::int64_t LastBackupNumber = 999'999'999'999'999'999;

struct BackupFile {
    std::string Path;
    std::int64_t Number = 0;
    std::int64_t ModifiedSeconds = 0;  // of the version it keeps (the backup takes the file's time)
};

struct BackupResult {
    std::string Path;     // the backup written; empty when there was nothing to keep or it failed
    std::string Failure;  // why no backup could be written ("File access denied" ...); empty otherwise
};

// Keeps the present content of File (through a symbolic link whose owner FolderFile::Open trusts, of its
// target) as its next numbered backup, with File's owner (where the system allows it), mode, access
// control list, extended attributes and modification time, then removes all but the newest Keep and
// the oldest (the file as it was before the first save changed it). A missing File, or one whose bytes
// are those of the newest backup, needs no backup. Never throws: a backup that cannot be written (past
// LastBackupNumber too) is a Failure for the caller to report, and leaves File and the older backups
// alone.
BackupResult KeepBackup(const std::string& File, int Keep = KeptBackups);

// File's numbered backups, newest (highest number) first.
std::vector<BackupFile> ListBackups(const std::string& File);

// The same, relative to a folder opened once: the backup is written to a temporary file created with
// O_CREAT|O_EXCL|O_NOFOLLOW in the folder, synced and renamed to its number, so a failed write leaves
// no torn backup. A Failure here means the file must not be replaced.
BackupResult KeepBackupAt(const FolderFile& File, int Keep = KeptBackups);

// KeepBackupAt in two steps, for a save that has work to do before it may change anything (a check of
// the new file): the backup is written in full to a hidden temporary file beside File first, and
// Keep gives it its number and removes the oldest. One never kept is removed when it goes, leaving
// the folder as it was.
class PreparedBackup {
public:
    explicit PreparedBackup(const FolderFile& File, int Keep = KeptBackups);
    ~PreparedBackup();
    PreparedBackup(const PreparedBackup&) = delete;
    PreparedBackup& operator=(const PreparedBackup&) = delete;

    // What KeepBackupAt gives; call once.
    BackupResult Keep();

private:
    void Discard();

    const FolderFile& file_;
    int keep_;
    std::string temporary_;  // the backup written; empty when none is needed or it failed
    int slot_ = -1;
    BackupResult result_;    // the failure of the first step
};
std::vector<BackupFile> ListBackupsAt(const FolderFile& File);

} // namespace vellicor
