#include "ConfSession.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "AdministratorSave.h"
#include "DocumentFiles.h"
#include "Error.h"
#include "Leftovers.h"
#include "SambaReload.h"
#include "TestparmCheck.h"
#include "WorkingCopy.h"

namespace vellicor::cli {

PrivateFolder::PrivateFolder() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    // Named with this run's mark: a later run removes the folder of one that was killed outright.
    RemoveLeftoversOfGoneOwners(base.string(), "vellicor-conf-");
    std::string pattern = (base / ("vellicor-conf-" + OwnMark() + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))  // mode 0700
        throw Error("cannot create a temporary folder in " + base.string() + ": " + std::strerror(errno));
    path_ = pattern;
    slot_ = RemoveOnSignal(path_);
}

PrivateFolder::~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);  // our own private folder
    ForgetOnSignal(slot_);
}

namespace {

// "smb.conf line 3: text", testparm's "WARNING: " left out: the caller says what it is.
std::string Located(const std::string& target, const CheckMessage& message) {
    std::string text = message.Text;
    if (text.rfind("WARNING: ", 0) == 0) text.erase(0, 9);
    return message.Line ? target + " line " + std::to_string(message.Line) + ": " + text : target + ": " + text;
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

std::vector<ListedSection> ListedSectionsOf(const std::string& File) {
    std::string bytes;
    try {
        bytes = ReadSourceBytes(File);
    } catch (const Error& error) {
        throw Error("cannot read " + File + ": " + error.what());
    }
    return ListSectionsOf(bytes);
}

ConfSession::ConfSession(const std::string& File, Access Mode, const WriteOptions& Write) {
    // A lock held here on a file the helper replaces would keep the helper waiting for it.
    if (Mode == Access::Write && CanWriteDirectly(File)) lock_ = std::make_unique<TargetLock>(File, Write.Wait);
    SetWorkFolders(folder_.Path(), folder_.Path());
    try {
        document_.Open(File);
    } catch (const Error& error) {
        throw Error("cannot read " + File + ": " + error.what());
    }
}

void ConfSession::Save(const std::string& Target, const WriteOptions& Write) {
    if (!Write.AsAdmin && !CanWriteDirectly(Target))
        throw Error("cannot write " + Target + ": this user may not replace it (nothing was written); give --as-admin "
                    "to save it with administrator rights through pkexec");
    SaveOptions options;
    options.Check = [](const std::string& bytes, const std::string& target) { return CheckWithTestparm(bytes, target); };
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
    const ConfigurationCheck& check = result.Check;
    for (const CheckMessage& message : check.Errors)
        std::cerr << "vellicor-conf: " << (result.Outcome == SaveOutcome::Saved ? "written anyway: " : "")
                  << Located(Target, message) << '\n';
    for (const CheckMessage& message : check.Warnings)
        std::cerr << "vellicor-conf: warning: " << Located(Target, message) << '\n';
    if (!check.Note.empty()) std::cerr << "vellicor-conf: " << check.Note << '\n';
    if (result.Outcome == SaveOutcome::CheckFailed)
        throw Error("Samba's testparm cannot load the result, so " + Target +
                    " was not written; give --force to write it anyway");
    if (result.Outcome == SaveOutcome::ChangedOnDisk)
        throw Error(Target + " was changed by another program while it was locked; nothing was written");
    if (!result.Backup.Failure.empty())
        std::cerr << "vellicor-conf: no backup of the previous " << Target << " was kept: " << result.Backup.Failure
                  << '\n';
    if (Write.Reload) {
        const ReloadResult reload = ReloadSamba(Target);
        if (!reload.Reloaded) throw ReloadFailed(Target + " was saved. " + reload.Message);
    }
}

} // namespace vellicor::cli
