#pragma once
// The document both front ends edit: the file it came from, its working copy and whether it was
// changed since it was opened or saved, with the one open sequence and the one save of the global
// section. It owns its settings (DocumentSettings.h) and the paths of the server files its
// configuration names: nothing of one document is shared with another in the same process.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Backups.h"
#include "BytesAside.h"
#include "ConfigurationCheck.h"
#include "ContentFingerprint.h"
#include "DocumentSettings.h"
#include "Error.h"
#include "TargetLock.h"

namespace vellicor {

class ParameterRows;
class ProfileOperationScope;
struct ParameterRow;

// What the services list shows of one section.
struct ServiceSummary {
    std::string Name;     // as the server reads it (Document::Sections)
    std::string Path;     // as Document::PathOf gives it
    std::string Comment;  // its "comment", empty when it has none
    std::string Source{}; // the included file that holds it, which the document cannot change; empty: its own
};

// What the last step of a save done elsewhere is to find on disk under its own lock before it writes.
struct ExpectedOnDisk {
    bool Compare = false;             // false: a Save As or an Overwrite, which asks nothing of the file
    std::optional<std::string> Bytes; // the file as last read or written; none: there was no file
};

// Thrown by that step when the file was not what it expected: nothing was written, and the save ends
// ChangedOnDisk with Disk.
class ChangedOnDiskError : public Error {
public:
    ChangedOnDiskError(const std::string& Message, std::optional<std::string> Now) : Error(Message), Disk(std::move(Now)) {}
    std::optional<std::string> Disk; // the file's bytes now, as far as this process can read them
};

// How a Save goes on past the questions a front end asks between its steps.
struct SaveOptions {
    ConfigurationChecker Check;    // the installed Samba's check; empty: none (Skipped, with a Note)
    // The same check of the complete new file where the save wrote it, beside Target, given its path:
    // the file is written once, and the save's own work (the look at the target, the backup) goes on
    // while it runs. Check stays for the file as it was, should that need a look. Used for the user's
    // own save of a file they may replace (not with Replace); empty: Check on the bytes first (without
    // Check either, the new file is written once all the same).
    std::function<ConfigurationCheck(const std::string& Path, const std::string& Target)> CheckInPlace{};
    bool SaveAnyway = false;       // write even what the check says Samba cannot load
    bool Overwrite = false;        // write even over a file that changed on disk since open or save
    const TargetLock* Held = nullptr;  // a lock the caller holds for its whole read-change-write
    std::chrono::milliseconds LockWait = TargetLock::DefaultWait;  // the longest wait for another's lock
    // The last step, backup and replacement, done elsewhere (by the administrator helper, as root) after
    // the check and the re-check here. Writes Bytes over Target, unless Target is not what Expected says
    // (ChangedOnDiskError), and returns the backup it kept; throws Error, with Target left as it was, when
    // it wrote nothing. Empty: the user's own backup and copy out.
    std::function<BackupResult(const std::string& Bytes, const std::string& Target, const ExpectedOnDisk& Expected)>
        Replace{};
    // Runs between the complete new file and the last look at the target before the rename (tests
    // change the target there).
    std::function<void()> BeforeLastLook{};
};

enum class SaveOutcome {
    Saved,          // written; Check may hold warnings, Backup a failure to report
    CheckFailed,    // nothing written: Samba cannot load it, for Check.Errors marked New, or the check gave
                    // no answer (Check.Unanswered); SaveAnyway goes on
    ChangedOnDisk,  // nothing written: the file is no longer what was opened or saved (Overwrite goes on)
};

struct SaveResult {
    SaveOutcome Outcome = SaveOutcome::Saved;
    ConfigurationCheck Check;
    BackupResult Backup;             // Saved: the backup of the previous content, or why there is none
    std::optional<std::string> Disk; // ChangedOnDisk: the file's bytes now (none: it is gone)
};

// What opening File does to the settings: the installed Samba's defaults, then the globals and the
// global section as the default service, where every other service starts from.
void LoadDocumentModel(DocumentSettings& Settings, const std::string& File);
// The global section as the global page holds it (Globals and DefaultService) written into File,
// then the flush (unless not Flush: the writes stay in the profile cache).
void SaveDocumentGlobals(DocumentSettings& Settings, const std::string& File, bool Flush = true);

class Document {
public:
    Document() = default;  // no document yet: no names, not untitled
    ~Document();           // removes the working copy
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // A fresh untitled document "New.cnf" with the built-in settings, the old working copy removed.
    // Its working copy is named, not made: it comes into being with the first write.
    void New();
    // Copies Path into a new working copy and loads the global section and the default service from
    // it, and the server file paths it names. Only when all of that succeeded does the document
    // switch to Path and remove the old working copy; on an Error the previous document stays whole
    // (names, working copy, settings records) and the Error passes to the caller.
    void Open(const std::string& Path);

    const std::string& SourceFile() const { return source_; }
    const std::string& WorkFile() const { return work_; }
    // The records the pages edit and what the last load read; LoadService and the saves work on them.
    DocumentSettings& Settings() { return settings_; }
    const DocumentSettings& Settings() const { return settings_; }
    // The server files the configuration names (printcap name, username map, log file), as seen
    // from the source's place (ServerFilePath); set by every load of the global section.
    const std::string& ServerPrintcapFile() const { return printcap_; }
    const std::string& ServerUserMapFile() const { return userMap_; }
    const std::string& ServerLogFile() const { return log_; }
    bool Untitled() const { return untitled_; }
    bool Modified() const { return modified_; }
    // For changes the caller made to the working copy itself (the service commands).
    void SetModified() { modified_ = true; }
    // For the window's undo back to the content last opened or saved.
    void SetUnmodified() { modified_ = false; }

    // Every section name as the server reads them, in file order.
    std::vector<std::string> Sections() const;
    // The section's name as the file spells it (matched as Samba matches section names: runs of blanks
    // folded, Samba's upper case, "globals" the global section); throws Error when the document has no
    // such section, naming the included file when one holds it.
    std::string SectionAsSpelt(const std::string& Name) const;
    // The included file that holds the section when the document itself has no header of it: Samba
    // reads the section, but a write to the document cannot change it.
    std::optional<std::string> IncludedFileOf(const std::string& Name) const;
    // Throws Error naming the included file when Name is a section only an included file holds.
    void RefuseIncludedSection(const std::string& Name) const;
    // While one lives, reads of the document look at its file on disk once, not at every read: for a
    // pass of many reads, such as every row of a list. A change by another program shows after it.
    class ReadPass {
    public:
        ReadPass();
        ~ReadPass();
        ReadPass(const ReadPass&) = delete;
        ReadPass& operator=(const ReadPass&) = delete;

    private:
        std::unique_ptr<ProfileOperationScope> scope_;
    };
    // The folder a section shares, as the server reads it: its "path" or "directory" line, whichever
    // comes last; empty when it has neither.
    std::string PathOf(const std::string& Section) const;
    // The section's "comment" as the server reads it; empty when it has none.
    std::string CommentOf(const std::string& Section) const;
    // The lines under Section's header, as the file has them (comments and blank lines too).
    std::vector<std::string> SectionLines(const std::string& Section) const;
    // The section's value of Key as the server reads it (the key's last line); none when it is not set.
    std::optional<std::string> ValueOf(const std::string& Section, const std::string& Key) const;
    // Sections() with each one's path and comment, in one read of the working copy: what a list of
    // every section needs, without a look-up of the file per section. The sections only included
    // files hold follow, with their Source. Throws Error naming the file when the working copy cannot be read.
    // Without OwnDetails the document's own sections come with their names alone, for a list that asks
    // PathOf and CommentOf of the few it shows; those only included files hold keep theirs.
    std::vector<ServiceSummary> ServiceSummaries(bool OwnDetails = true) const;

    // Loads the section into Settings().CurrentService, for the caller to edit.
    void LoadService(const std::string& Section);
    // Writes Settings().CurrentService into the section and flushes. The global section's values become the
    // default service, where every other service starts from.
    void SaveService(const std::string& Section);
    // Reads the global section again into the default service, after the section behind the global
    // name changed (none left gives the built-in defaults).
    void ReloadDefaultService();
    // SaveDocumentGlobals into the working copy.
    void SaveGlobals();
    // Writes the edits staged in Rows into Section (passing over those WrittenElsewhere says another
    // editor wrote) and flushes; the global section's values are read again. Nothing without edits.
    void SaveParameterRows(ParameterRows& Rows, const std::string& Section,
                           const std::function<bool(const ParameterRow&)>& WrittenElsewhere = {});

    // Writes the changes the working copy holds in memory to its file, for a reader of the file itself
    // (Samba's view of it). Throws Error naming the working copy when it cannot be written.
    void Flush();
    // The working copy's bytes, writes still pending included; none before its first write.
    std::optional<std::string> WorkingCopyBytes();
    // Replaces the working copy with Bytes as they are and sets Modified. Throws Error naming the
    // working copy when it cannot be written; then nothing changed.
    void ReplaceWorkingCopy(const std::string& Bytes);
    // Loads the global section, the default service and the server file paths from the working copy
    // again, after it was replaced.
    void ReloadWorkingCopy();

    // The commands on whole sections, as both front ends run them after their own questions. Each
    // flushes and sets Modified; one that throws changes nothing. None makes a section of a name only
    // an included file holds (RefuseIncludedSection): the two would be read as one.
    bool HasSection(const std::string& Name) const;
    // Removes every line of each of Keys from the section (a key it does not set is passed over) and
    // flushes; after a change of the global section its settings are read again.
    void DeleteKeys(const std::string& Section, const std::vector<std::string>& Keys);
    // A new, empty section at the end. Throws Error("Section <name> already exists").
    void CreateService(const std::string& Name);
    // Removes every header and line of the section; the comments that close it stay.
    void DeleteService(const std::string& Name);
    // A new section NewName holding every line of Source, comments and empty values too. The copy of
    // the global section starts empty: its global keys never become a share's. Throws Error when
    // NewName is taken.
    void CopyService(const std::string& Source, const std::string& NewName);
    // Every line of Old goes to New, in place when New is free. A New that is taken is an Error unless
    // Replace, which replaces its lines with Old's. Another spelling of Old renames it in place.
    void MoveService(const std::string& Old, const std::string& New, bool Replace);

    // Flushes the working copy and copies it out to Target with Unix line ends; a copy to the source
    // clears Modified. A new document's copy never written gets the global section's header first.
    void CopyOut(const std::string& Target);
    // Copies out to Target, which becomes the document's source.
    void SaveAs(const std::string& Target);

    // The one save of both front ends: the check of the bytes, beside that of the source as opened
    // (Options.Check, CheckAgainstBefore: only an error the edit adds stops the save) -> the lock of Target,
    // waited for at most Options.LockWait (none when Options.Held covers it, or Options.Replace's helper
    // takes it) -> for the document's own source, the re-check that the
    // file is still what was opened or last saved -> the numbered backup of the old content -> the
    // copy out, whose rename happens only after a last look at the file. A result other than Saved
    // wrote nothing; the caller asks its question and calls again with SaveAnyway or Overwrite. A
    // save to the source clears Modified. Throws Error (nothing written) when Target cannot be written.
    SaveResult Save(const std::string& Target, const SaveOptions& Options);
    // Save, after which Target is the document's source.
    SaveResult SaveAs(const std::string& Target, const SaveOptions& Options);
    // The working copy becomes Bytes (a file's content, Unix line ends), loaded as Open loads a file:
    // the settings records and the server file paths. The source and what it held on disk stay, and
    // Modified is set, so the next Save writes Bytes to the source through the whole save path. On an
    // Error the document stays whole.
    void TakeContent(const std::string& Bytes);
    // The bytes a save would write now (Unix line ends).
    std::string OutputBytes();
    // The same bytes in pieces, as they stand in the working copy: no text of the whole file is made.
    void WriteOutput(const std::function<void(std::string_view)>& Put);
    // Whether the document keeps the source's bytes as opened or last saved (DiskAsOpened), or only their
    // fingerprint, for a run that never shows them: then DiskAsOpened() is none, and a save that needs
    // them (a message to compare, the administrator helper) reads them from the file, after the
    // fingerprint said it is still the same. Set before Open; kept by default, in a private file of
    // the work folder (BytesAside), in memory only when none can be written there.
    void KeepDiskAsOpened(bool Keep) { keepDisk_ = Keep; }
    // Whether the commands leave their writes to the working copy in memory, in the profile cache every
    // reading of the document goes through, rather than writing its file after each: for a run whose
    // working copy no other program reads, and which ends with its save (which writes the new file
    // from memory). Flush() still writes the file, and Open parses the copy as it writes it, without
    // reading it back. Set before Open; off by default.
    void KeepWritesInMemory(bool Keep) { keepWrites_ = Keep; }
    // The source's bytes as opened or last saved, for the changed-on-disk check and its review, read
    // from where they were put aside; none for a new document, a source that did not exist, or bytes
    // that can no longer be read as they were kept (the fingerprint still tells a change).
    std::optional<std::string> DiskAsOpened() const;

private:
    void EnsureWorkFile();
    // The flush that ends a command, unless KeepWritesInMemory.
    void FlushAfterCommand();
    // Loads the settings from Work, a new working copy of Source, which then replaces the old one; on
    // an Error the settings stay as they were and Work is removed.
    void SwitchToWorkFile(const std::string& Work, const std::string& Source);
    // Loads the settings and the server paths from the working copy; on an Error both stay as they were.
    void LoadSettings(const std::string& Work, const std::string& Source);
    // The steps of Save; Written gets the bytes when the outcome is Saved.
    SaveResult WriteOut(const std::string& Target, const SaveOptions& Options, std::string& Written);
    // The steps of Save with Options.CheckInPlace; Written gets the fingerprint of what was written, and
    // Aside, when given, the bytes themselves as they are written.
    SaveResult WriteOutChecked(const std::string& Target, const SaveOptions& Options, ContentFingerprint& Written,
                               BytesAside* Aside);
    // What the source held on disk when opened or last saved: Bytes (none: no file) as disk_ and its print.
    void SetDisk(std::optional<std::string> Bytes);
    // After a save of OutputBytes() to the source, whose print is Print: those bytes, put aside in
    // Aside as they were written (none: not kept), as disk_.
    void SetDiskToOutput(const ContentFingerprint& Print, std::unique_ptr<BytesAside> Aside);
    // The source's bytes as opened: disk_, else those of Target when its fingerprint is still diskPrint_.
    std::optional<std::string> BytesAsOpened(const std::string& Target) const;

    std::string source_;
    std::string work_;
    bool untitled_ = false;
    bool modified_ = false;
    std::unique_ptr<BytesAside> disk_;             // none also when not kept (keepDisk_)
    std::optional<ContentFingerprint> diskPrint_;  // none: there was no file
    bool keepDisk_ = true;
    bool keepWrites_ = false;
    DocumentSettings settings_;
    std::string printcap_, userMap_, log_;
};

} // namespace vellicor
