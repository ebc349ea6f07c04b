#include "ConfSession.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "AdministratorSave.h"
#include "AutoServices.h"
#include "DocumentFiles.h"
#include "Error.h"
#include "FileIo.h"
#include "SambaReload.h"
#include "ProfileCache.h"
#include "ProfileDocument.h"
#include "RemoteConfFile.h"
#include "SambaView.h"
#include "TestparmCheck.h"
#include "WorkingCopy.h"

namespace vellicor::cli {

// Named with this run's mark: a later run removes the folder of one that was killed outright.
PrivateFolder::PrivateFolder() : folder_("vellicor-conf-") {
    if (folder_.ErrorNumber())
        throw Error("cannot create a temporary folder in " + TemporaryFolder() + ": " + std::strerror(folder_.ErrorNumber()));
}

std::string Located(const std::string& target, const CheckMessage& message) {
    std::string text = message.Text;
    if (text.rfind("WARNING: ", 0) == 0) text.erase(0, 9);
    return message.Line ? target + " line " + std::to_string(message.Line) + ": " + text : target + ": " + text;
}

namespace {

// What the check said of the edit: its new errors and warnings, and with Verbose those the file had
// already, which would otherwise be said again at every save of a file that has them.
void ReportCheck(const ConfigurationCheck& check, const std::string& target, bool saved, bool verbose) {
    for (const CheckMessage& message : check.Errors)
        if (message.New)
            std::cerr << "vellicor-conf: " << (saved ? "written anyway: " : "") << Located(target, message) << '\n';
        else if (verbose)
            std::cerr << "vellicor-conf: already there: " << Located(target, message) << '\n';
    for (const CheckMessage& message : check.Warnings)
        if (message.New || verbose)
            std::cerr << "vellicor-conf: warning: " << (message.New ? "" : "already there: ") << Located(target, message)
                      << '\n';
    if (!check.Note.empty())
        std::cerr << "vellicor-conf: " << (check.Unanswered && saved ? "written anyway: " : "") << check.Note << '\n';
}

std::string AlreadyHadErrors(const std::string& file, std::size_t count) {
    return file + " already had " + std::to_string(count) + (count == 1 ? " error" : " errors") +
           " Samba reports (unchanged by this edit); see \"vellicor-conf check " + file + "\"";
}

// How --as-admin gains root's rights: pkexec and the installed helper, which waits for the lock as long
// as this run would.
AdministratorSaveOptions AdministratorOptions(const WriteOptions& Write) {
    AdministratorSaveOptions options;
    options.LockWait = Write.Wait;
#ifdef VELLICOR_TEST_ELEVATION
    // Only the test build of vellicor-conf has this: a stand-in for pkexec that its test installs, and the
    // test build of the helper.
    options.Elevation = {VELLICOR_TEST_ELEVATION};
    options.Helper = VELLICOR_TEST_SAVE_HELPER;
#endif
    return options;
}

} // namespace

const char* const UnansweredAdvice =
    "give --check-timeout SECONDS to allow the check more time, --no-check to write without the check, or --force "
    "to write despite errors";

std::vector<ListedSection> ListedSectionsOf(const std::string& File) {
    std::string bytes;
    try {
        bytes = ReadSourceBytes(File);
    } catch (const Error& error) {
        throw Error("cannot read " + File + ": " + error.what());
    }
    // As Samba reads it: included files in place, copies applied, and the shares auto services adds.
    const SambaReading reading = ReadAsSamba(bytes, InstalledParameters());
    std::vector<ListedSection> sections = ListSectionsOf(reading.Bytes);
    for (ListedSection& section : sections)
        if (const auto found = reading.IncludedSections.find(NormalSection(section.name));
            found != reading.IncludedSections.end())
            section.source = found->second;
    for (ListedSection& added : SharesAddedByAutoServices(reading.Bytes, sections)) sections.push_back(std::move(added));
    return sections;
}

ConfSession::ConfSession(const std::string& File, Access Mode, const WriteOptions& Write, AsOpened Keep) {
    LeaveForgottenFilesToProcessEnd(false);  // what an earlier session left is not kept beside this one
    // A lock held here on a file the helper replaces would keep the helper waiting for it.
    if (Mode == Access::Write && CanWriteDirectly(File)) lock_ = std::make_unique<TargetLock>(File, Write.Wait);
    SetWorkFolders(folder_.Path(), folder_.Path());
    document_.KeepDiskAsOpened(Keep == AsOpened::Bytes);
    // The working copy is this run's own, and its save writes the new file from memory: the edit's
    // writes are not written to the working copy's file first.
    document_.KeepWritesInMemory(true);
    try {
        document_.Open(File);
    } catch (const Error& error) {
        throw Error("cannot read " + File + ": " + error.what());
    }
}

// A run's session ends with the run, or nearly: the document's lines, a million of a large file, are
// not taken apart one by one before the process gives back its memory whole.
ConfSession::~ConfSession() { LeaveForgottenFilesToProcessEnd(true); }

namespace {

ConfigurationChecker CheckerFor(const WriteOptions& Write) {
    if (Write.NoCheck) return {};
    return [limit = Write.CheckTimeout](const std::string& bytes, const std::string& target) {
        TestparmCheckOptions check;
        check.Limit = limit;
        return CheckWithTestparm(bytes, target, check);
    };
}

// What a check means for the run, said as a save says it: its messages on stderr, and an Error when it
// stops the save.
void ActOnCheck(const ConfigurationCheck& check, SaveOutcome outcome, const std::string& Target,
                const std::string& Source, const WriteOptions& Write) {
    if (check.Unanswered && outcome == SaveOutcome::CheckFailed)
        throw Error(check.Note + " " + Target + " was not written; " + UnansweredAdvice);
    // A check left out on request is not news.
    if (!Write.NoCheck || Write.Verbose) ReportCheck(check, Target, outcome == SaveOutcome::Saved, Write.Verbose);
    const std::size_t old = OldCount(check.Errors);
    if (old > 0) std::cerr << "vellicor-conf: " << AlreadyHadErrors(Source, old) << '\n';
    if (outcome == SaveOutcome::CheckFailed)
        throw Error((old > 0 ? "the edit adds an error Samba reports, so " : "Samba's testparm cannot load the result, so ") +
                    Target + " was not written; give --force to write it anyway");
}

} // namespace

ConfigurationCheck ConfSession::Check(const std::string& Target, const WriteOptions& Write) {
    ConfigurationCheck check;
    if (const ConfigurationChecker checker = CheckerFor(Write)) {
        check = CheckAgainstBefore(checker, document_.OutputBytes(), Target, document_.DiskAsOpened(),
                                   document_.SourceFile());
    } else {
        check.Skipped = true;
        check.Note = "the file was not checked with Samba's testparm.";
    }
    ActOnCheck(check, StopsSave(check) && !Write.Force ? SaveOutcome::CheckFailed : SaveOutcome::Saved, Target,
               document_.SourceFile(), Write);
    return check;
}

SaveResult ConfSession::Save(const std::string& Target, const WriteOptions& Write) {
    if (RemoteConfFile* remote = RemoteFileOf(Target)) {
        remote->Save(document_, Write);
        return {};
    }
    if (!Write.AsAdmin && !CanWriteDirectly(Target))
        throw Error("cannot write " + Target + ": this user may not replace it (nothing was written); give --as-admin "
                    "to save it with administrator rights through pkexec");
    SaveOptions options;
    options.Check = CheckerFor(Write);
    if (!Write.NoCheck)
        options.CheckInPlace = [limit = Write.CheckTimeout](const std::string& path, const std::string&) {
            TestparmCheckOptions check;
            check.Limit = limit;
            return CheckFileWithTestparm(path, check);
        };
    options.SaveAnyway = Write.Force;
    options.Held = lock_.get();
    options.LockWait = Write.Wait;
    if (Write.AsAdmin && !CanWriteDirectly(Target)) options.Replace = AdministratorReplace(AdministratorOptions(Write));
    SaveResult result;
    try {
        result = document_.Save(Target, options);
    } catch (const AdministratorSaveError& error) {
        throw Error("cannot write " + Target + " as administrator: " + error.what() + "; nothing was written");
    } catch (const Error& error) {
        throw Error("cannot write " + Target + ": " + error.what());
    }
    ActOnCheck(result.Check, result.Outcome, Target, document_.SourceFile(), Write);
    if (result.Outcome == SaveOutcome::ChangedOnDisk)
        throw Error(Target + " was changed by another program while it was locked; nothing was written");
    if (!result.Backup.Failure.empty())
        std::cerr << "vellicor-conf: no backup of the previous " << Target << " was kept: " << result.Backup.Failure
                  << '\n';
    if (Write.Reload) {
        const ReloadResult reload = ReloadSamba(Target);
        if (!reload.Reloaded) throw ReloadFailed(Target + " was saved. " + reload.Message);
    }
    return result;
}

} // namespace vellicor::cli
