#pragma once
// One run's document: the configuration file opened as the desktop program opens it, with its
// working copy in a private temporary folder that is removed again at the end, whether the command
// succeeded or not.
#include <memory>
#include <string>
#include <vector>

#include "Error.h"
#include "ScratchFiles.h"
#include "SectionListing.h"

#include "Document.h"
#include "TargetLock.h"
#include "WriteOptions.h"

namespace vellicor::cli {

// A folder only this user can enter, removed with everything in it when it goes or a signal ends the run.
class PrivateFolder {
public:
    PrivateFolder();

    const std::string& Path() const { return folder_.Path(); }

private:
    vellicor::ScratchFolder folder_;
};

// Whether a session writes its file: then, when this user may replace the file, it holds the file's lock
// from before the open to after the save, so that a concurrent run's change is either read here or made
// after this one's. A file only the administrator may replace is locked by the administrator helper.
enum class Access { Read, Write };

// Whether a session keeps the bytes of the file as opened (a command that compares with them or shows
// them) or only their fingerprint, which is all a save needs to tell a change on disk.
enum class AsOpened { Fingerprint, Bytes };

// The file was saved, but the smbd reading it did not reload it: a warning, with its own exit code.
class ReloadFailed : public vellicor::Error {
public:
    using vellicor::Error::Error;
};

// How a run goes on when Samba's check gave no answer: the options that allow it.
extern const char* const UnansweredAdvice;

// A message of Samba's check of Target, as a save reports it: "smb.conf line 3: text", testparm's
// "WARNING: " left out (the caller says what it is).
std::string Located(const std::string& Target, const vellicor::CheckMessage& Message);

// The services list of File read straight from its bytes, with no working copy: what a listing needs.
// Throws vellicor::Error naming the file, as a session's open does, when it cannot be read.
std::vector<vellicor::ListedSection> ListedSectionsOf(const std::string& File);

class ConfSession {
public:
    // Opens File, for writing with Write's wait for the lock. Throws vellicor::Error naming the file when
    // it cannot be read, or when its lock is not granted within Write.Wait.
    explicit ConfSession(const std::string& File, Access Mode = Access::Read, const WriteOptions& Write = {},
                         AsOpened Keep = AsOpened::Fingerprint);
    // Its files are removed as ever, but the parsed document's memory is left to the end of the run
    // (LeaveForgottenFilesToProcessEnd), unless another session starts, which gives it back first.
    ~ConfSession();
    ConfSession(const ConfSession&) = delete;
    ConfSession& operator=(const ConfSession&) = delete;

    vellicor::Document& Doc() { return document_; }
    const vellicor::Document& Doc() const { return document_; }

    // The document's save to Target, checked by the installed testparm beside the file as opened:
    // what the edit adds to its errors and warnings (with Verbose, the old ones too), one line for the
    // errors the file had already, a skipped check and a backup not kept go to stderr. Without the
    // check with NoCheck; CheckTimeout bounds it. Throws Error, with nothing written, when the edit
    // adds an error that keeps testparm from loading the result, or when testparm gave no answer
    // (either unless Force), or when Target changed under the lock (a writer that
    // ignores it), or cannot be written (by this user: unless AsAdmin, which saves through the
    // administrator helper a file this user may not replace; one they may is saved by this user, under
    // the session's lock). With Reload, after the save, throws ReloadFailed when smbd did not reload.
    // Returns what the save did (its check, its backup).
    SaveResult Save(const std::string& Target, const WriteOptions& Write);
    // Save's check of what it would write to Target, with its messages and its Error when the check
    // stops the save, but nothing written: for a dry run.
    ConfigurationCheck Check(const std::string& Target, const WriteOptions& Write);

private:
    std::unique_ptr<vellicor::TargetLock> lock_;  // outlives the document's save
    PrivateFolder folder_;                        // goes after the document and its working copy
    vellicor::Document document_;
};

} // namespace vellicor::cli
