/*
 * Takes one change of the registry from listing to net conf. WriteRegistry lists the registry,
 * lets the caller make the new listing and reduces the two to a list of changes; then the combined
 * view is checked, the old listing kept, and only after that are the changes applied. CombinedView
 * and FileGlobals both scan the configuration's logical lines, one to build what testparm checks,
 * the other to give the caller the settings shares inherit. An empty change or a check that stops
 * the save returns before net changes anything.
 */
#include "RegistryWrite.h"

#include <cstring>
#include <memory>

#include "ConfigurationFindings.h"
#include "DocumentFiles.h"
#include "Error.h"
#include "FileIo.h"
#include "ProfileDocument.h"
#include "ProfileSyntax.h"
#include "RegistryNotice.h"
#include "RegistryStore.h"
#include "ScratchFiles.h"
#include "TestparmCheck.h"

namespace vellicor {
namespace {

// Turns the error number into an exception, so WriteRegistry stops before applying changes when
// the listing to go back to could not be written.
void WriteText(const std::string& path, const std::string& text) {
    if (const int error = ReplaceFileWith(path, text)) throw Error("cannot write " + path + ": " + std::strerror(error));
}

// The check of the changed listing in the configuration as the server combines them, beside the
// combination as it was: only what the change adds stops it, as for a file.
ConfigurationCheck CheckCombined(const std::string& Configuration, const std::string& Folder,
                                 const std::string& Before, const std::string& After,
                                 const RegistryWriteOptions& Options) {
    const std::string beforeFile = Folder + "/combined-before.conf";
    WriteText(beforeFile, CombinedView(Configuration, Before));
    const ConfigurationChecker checker = [limit = Options.CheckTimeout](const std::string& bytes, const std::string& target) {
        TestparmCheckOptions check;
        check.Limit = limit;
        return CheckWithTestparm(bytes, target, check);
    };
    return CheckAgainstBefore(checker, CombinedView(Configuration, After), beforeFile, ReadSourceBytes(beforeFile),
                              beforeFile);
}

} // namespace

std::string CombinedView(const std::string& Configuration, const std::string& Listing) {
    const std::string bytes = ReadSourceBytes(Configuration);
    if (RegistryBackendLine(bytes)) return Listing;
    std::string globals, others;
    for (const RegistryShare& share : RegistrySharesOf(Listing)) {
        if (!IsGlobalName(share.Name)) {
            others += ShareText(share);
            continue;
        }
        for (const auto& [key, value] : share.Values) globals += "\t" + key + " = " + value + "\n";
    }
    std::string combined;
    // Keys above the first header count as global, so an include at the very top of the file is
    // recognised too.
    bool inGlobal = true, included = false;
    ScanLogicalLines(bytes, [&](const LineReading& line) {
        if (line.kind == LineKind::Header) inGlobal = IsGlobalName(line.name);
        const bool registry = inGlobal && line.kind == LineKind::Key && NormalKey(line.name) == "include" &&
                              NamesRegistry(FoldedBlanks(line.rawValue));
        // Only the first registry include is replaced by the registry's globals; a later one
        // matches neither branch and is dropped. Place matters: with "include = registry" above
        // "workgroup = A" and a registry that sets workgroup to B, the view has B first and A
        // after it.
        if (registry && !included) {
            combined += globals;
            included = true;
        } else if (!registry) {
            combined += std::string(line.bytes);
        }
    });
    // Without this, a file whose last line has no newline would run into the header of the first
    // registry share.
    if (!combined.empty() && combined.back() != '\n') combined += '\n';
    return combined + others;
}

std::string FileGlobals(const std::string& Configuration) {
    const std::string bytes = ReadSourceBytes(Configuration);
    if (RegistryBackendLine(bytes)) return {};
    std::string globals = "[global]\n";
    bool inGlobal = true;
    ScanLogicalLines(bytes, [&](const LineReading& line) {
        if (line.kind == LineKind::Header) inGlobal = IsGlobalName(line.name);
        else if (inGlobal && line.kind == LineKind::Key && NormalKey(line.name) != "include")
            globals += std::string(line.bytes);
    });
    if (globals.back() != '\n') globals += '\n';
    return globals + "\n";
}

RegistryWriteResult WriteRegistry(
    const std::string& Configuration, const RegistryWriteOptions& Options,
    const std::function<std::string(const std::string& Listing, const std::string& WithFileGlobals)>& Change) {
    RegistryWriteResult result;
    std::string unknownFolder;
    const std::optional<std::string> stateFolder = RegistryStateFolder(Configuration, unknownFolder);
    result.StateFolder = stateFolder.value_or(std::string());
    // The administrator's registry is locked by the administrator; this user's net waits in its own.
    std::unique_ptr<TargetLock> lock;
    if (stateFolder && MayLock(*stateFolder + "/registry.tdb"))
        lock = std::make_unique<TargetLock>(*stateFolder + "/registry.tdb", Options.LockWait);
    const NetConf net(Configuration, Options.Net);
    // Listed only after the lock is taken, and the lock lives until the function returns, so the
    // listing, the changes worked out from it and their application all fall under one lock.
    const std::string listing = net.List();
    const std::string withGlobals = FileGlobals(Configuration) + listing;
    const std::string after = Change(listing, withGlobals);
    // Compared with withGlobals, not listing: the caller may leave the file's global lines in its
    // result. If the file says "workgroup = A" and the caller keeps that line, it stands on both
    // sides and gives no change; against listing alone it would look like a new registry setting.
    result.Changes = RegistryChangesBetween(withGlobals, after);
    if (result.Changes.empty()) return result;

    ScratchFolder folder("vellicor-registry-");
    if (folder.ErrorNumber())
        throw Error("cannot create a temporary folder in " + TemporaryFolder() + ": " + std::strerror(folder.ErrorNumber()));
    if (Options.Check) {
        result.Check = CheckCombined(Configuration, folder.Path(), listing, after, Options);
        // Changes and Check are already filled here, so the caller can show what was stopped and
        // why. With Force the findings are still reported, but the write goes on.
        if (StopsSave(result.Check) && !Options.Force) {
            result.Outcome = RegistryWriteOutcome::CheckFailed;
            return result;
        }
    }
    // A missing state folder does not stop the write; its reason is reported in place of a backup.
    result.Backup = stateFolder ? KeepRegistryBackup(*stateFolder, listing) : BackupResult{{}, unknownFolder};
    const std::string beforeFile = folder.Path() + "/registry-before.conf";
    WriteText(beforeFile, listing);
    ApplyRegistryChanges(net, result.Changes, folder.Path(),
                         result.Backup.Failure.empty() ? RegistryListingFile(result.StateFolder) : beforeFile);
    // The error number is dropped because the registry is already changed by now, and the outcome
    // stays Written.
    if (stateFolder && result.Backup.Failure.empty()) (void)KeepRegistryListing(*stateFolder, net.List());
    result.Outcome = RegistryWriteOutcome::Written;
    return result;
}

// Both texts begin with "; " so that they can follow the caller's own message directly.
std::string TakeBackMovedShare(const NetConf& Net, const std::string& Share) {
    try {
        Net.DelShare(Share);
    } catch (const NetConfError& undo) {
        return "; [" + Share + "] is in both now: " + undo.what();
    }
    return "; [" + Share + "] was taken out of the registry again";
}

} // namespace vellicor
