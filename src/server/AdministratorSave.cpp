/*
 * Writes a file with administrator rights by running a helper through an elevation command, then
 * turns the way that run ended into a status and a message. Bytes held in memory go to scratch
 * files first, and the helper gets their paths as arguments, so those files must exist until it
 * has ended. For a document's save the same work is packed as a replacement step, which reports
 * failure by exceptions instead of a status.
 */
#include "AdministratorSave.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "DocumentFiles.h"
#include "FileIo.h"
#include "ProgramRunner.h"
#include "ScratchFiles.h"

namespace vellicor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHelperName = "vellicor-save-helper";
// pkexec's own exit codes, from pkexec(1).
constexpr int kDismissed = 126, kNotAuthorized = 127;
// The helper's own exit codes. They must agree with the helper and stay clear of the two codes
// above.
constexpr int kHelperRefused = 1, kHelperFoundChanged = 3;

bool IsExecutable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

std::string FirstLine(const std::string& text) {
    const size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

std::string ElevationMissing(const std::string& elevation) {
    return elevation + " is not installed (Debian package pkexec); save the file elsewhere with Save as";
}

AdministratorSaveResult Outcome(AdministratorSaveStatus status, std::string message, BackupResult backup = {}) {
    AdministratorSaveResult result;
    result.Status = status;
    result.Message = std::move(message);
    result.Backup = std::move(backup);
    return result;
}

// The helper's report of the backup: "backup PATH" or "no backup: WHY" on a line of its own.
BackupResult BackupReport(const std::string& out) {
    // Both members keep their defaults when the output has neither line; if a line is repeated,
    // the last one wins.
    BackupResult backup;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        // The prefix must stand at the start of the line, so "no backup: disk full" is not taken
        // for a path; it gives the failure "disk full".
        if (line.rfind("backup ", 0) == 0) backup.Path = line.substr(7);
        if (line.rfind("no backup: ", 0) == 0) backup.Failure = line.substr(11);
        start = end + 1;
    }
    return backup;
}

// An exit code is looked at only when the program started, ended by itself and was in time.
// Whatever no case claims falls through to Failed at the end.
AdministratorSaveResult Interpret(const RunResult& run, const std::string& elevation, std::chrono::milliseconds limit) {
    using S = AdministratorSaveStatus;
    if (run.Succeeded()) return Outcome(S::Saved, {}, BackupReport(run.out));
    if (!run.started && run.startError == ENOENT)
        return Outcome(S::NoElevation, ElevationMissing(elevation));
    if (run.started && !run.timedOut && run.termSignal == 0) {
        const std::string said = FirstLine(run.err);
        if (run.exitCode == kDismissed) return Outcome(S::Cancelled, "The authentication was cancelled; the file was not saved");
        // Without a polkit agent in the session nobody can be asked for the password.
        if (run.exitCode == kNotAuthorized && said.find("No authentication agent") != std::string::npos)
            return Outcome(S::NotAuthorized,
                           "No authentication agent is running, so no administrator can be asked for the password and "
                           "the file was not saved; save it elsewhere with Save as, or run the program with sudo");
        // Has to come after the test for a missing agent, which has the same exit code and would
        // otherwise never be reached.
        if (run.exitCode == kNotAuthorized)
            return Outcome(S::NotAuthorized, "No administrator rights were granted" + (said.empty() ? "" : ": " + said));
        // Without a message this exit code is not taken as a refusal, as there would be no reason
        // to show; it ends as Failed.
        if (run.exitCode == kHelperRefused && !said.empty()) return Outcome(S::Refused, said);
        if (run.exitCode == kHelperFoundChanged) return Outcome(S::ChangedOnDisk, said.empty() ? "The file changed on disk" : said);
    }
    return Outcome(S::Failed, "Saving as administrator failed: " + DescribeFailure(run, limit));
}

} // namespace

std::string FindSaveHelper(const std::string& programFolder) {
    if (programFolder.empty()) return {};
    const fs::path folder = programFolder;
    // The ".." is then removed by text alone: from "/usr/bin" the first candidate becomes
    // "/usr/libexec/vellicor/vellicor-save-helper".
    for (const fs::path& candidate : {folder / ".." / "libexec" / "vellicor" / kHelperName, folder / ".." / "helper" / kHelperName})
        if (IsExecutable(candidate.string())) return candidate.lexically_normal().string();
    return {};
}

std::string RunningProgramFolder() {
    std::error_code error;
    // The link names the executable whatever the working folder or the command typed to start it.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

AdministratorSaveResult CopyOutAsAdministrator(const std::string& bytesFile, const std::string& target,
                                               const AdministratorSaveOptions& options, const TargetExpectation& expected) {
    using S = AdministratorSaveStatus;
    // Must come first, as front() needs at least one element.
    if (options.Elevation.empty()) return Outcome(S::NoElevation, "No way to gain administrator rights is configured");
    const std::string& elevation = options.Elevation.front();
    // access does not search PATH, so the first element has to be a path and not a bare command
    // name.
    if (!IsExecutable(elevation))
        return Outcome(S::NoElevation, ElevationMissing(elevation));
    std::error_code error;
    // pkexec runs only a program named by its absolute path, and the helper takes absolute paths only.
    const std::string helper =
        options.Helper.empty() ? FindSaveHelper(RunningProgramFolder()) : fs::absolute(options.Helper, error).string();
    // Also catches the empty path that FindSaveHelper returns when it finds nothing.
    if (!IsExecutable(helper))
        return Outcome(S::NoElevation, std::string("The administrator helper ") + kHelperName + " is not installed");
    const std::string source = fs::absolute(bytesFile, error).string();
    const std::string destination = fs::absolute(target, error).string();
    std::vector<std::string> argv = options.Elevation;
    argv.push_back(helper);
    if (options.LockWait != TargetLock::DefaultWait) {
        // Rounded up so that a short wait does not vanish: 500 ms is passed as 1 second, 1500 ms
        // as 2.
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(options.LockWait);
        argv.insert(argv.end(), {"--wait", std::to_string(seconds.count())});
    }
    // The order of the arguments matters: options, source, destination, then the expectation.
    // Without a comparison the last one is left out, and "--absent" says that no file should be
    // there.
    argv.insert(argv.end(), {source, destination});
    if (expected.Compare)
        argv.push_back(expected.BytesFile.empty() ? "--absent" : fs::absolute(expected.BytesFile, error).string());
    // The helper's wait for the lock comes on top of the person's answer.
    const std::chrono::milliseconds limit = options.Limit + options.LockWait;
    return Interpret(RunProgram(argv, limit), elevation, limit);
}

namespace {

// Puts bytes in a scratch file for the helper to read; 0 or the error number.
int FillScratch(ScratchFile& file, const std::string& bytes) {
    int error = file.ErrorNumber();
    if (!error) error = file.Write(bytes);
    // Closed even after a failed write, and its error counts too, but the first error is the one
    // returned.
    if (const int closed = file.Close(); !error) error = closed;
    return error;
}

} // namespace

AdministratorSaveResult SaveAsAdministrator(const std::string& bytes, const std::string& target,
                                            const AdministratorSaveOptions& options, const ExpectedOnDisk& expected) {
    const auto failed = [](int error) {
        return Outcome(AdministratorSaveStatus::Failed, std::string("Cannot prepare the file to save: ") + std::strerror(error));
    };
    ScratchFile file("vellicor-save-");
    if (const int error = FillScratch(file, bytes)) return failed(error);
    TargetExpectation expectation{expected.Compare, {}};
    // Declared outside the block below so that the file lives until the helper has run.
    std::optional<ScratchFile> expectedFile;
    // When comparing without bytes, BytesFile stays empty, which stands for a target that should
    // not exist.
    if (expected.Compare && expected.Bytes) {
        expectedFile.emplace("vellicor-expected-");
        if (const int error = FillScratch(*expectedFile, *expected.Bytes)) return failed(error);
        expectation.BytesFile = expectedFile->Path();
    }
    return CopyOutAsAdministrator(file.Path(), target, options, expectation);
}

std::function<BackupResult(const std::string& Bytes, const std::string& Target, const ExpectedOnDisk& Expected)>
AdministratorReplace(const AdministratorSaveOptions& options) {
    // The options are captured by copy, so the function may outlive the caller's object.
    return [options](const std::string& bytes, const std::string& target, const ExpectedOnDisk& expected) {
        const AdministratorSaveResult result = SaveAsAdministrator(bytes, target, options, expected);
        if (result.Status == AdministratorSaveStatus::ChangedOnDisk) {
            // Read again so that the exception carries what is on disk now; it stays empty when
            // the file cannot be read.
            std::optional<std::string> now;
            try {
                now = ReadFileBytes(target);
            } catch (const Error&) {
                // A file this user cannot read: the question is still whether to overwrite it.
            }
            throw ChangedOnDiskError(result.Message, now);
        }
        // ChangedOnDisk has left by its own exception above, so this covers the other statuses
        // that wrote nothing.
        if (!result.Saved()) throw AdministratorSaveError(result);
        return result.Backup;
    };
}

SaveResult SaveDocumentAsAdministrator(Document& document, const std::string& Target, SaveOptions Options,
                                       const AdministratorSaveOptions& Administrator) {
    // Options is this function's own copy, so the caller's stays as it was; a Replace already set
    // in it is overridden here.
    Options.Replace = AdministratorReplace(Administrator);
    return document.Save(Target, Options);
}

bool CanWriteDirectly(const std::string& target) {
    // The links are followed first because the folder that matters is the one of the real file,
    // not of the link.
    const fs::path file = FollowLinks(target);
    const fs::path parent = file.parent_path();
    // A bare file name has no parent path and means the current folder.
    const std::string folder = parent.empty() ? "." : parent.string();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
    // errno is read only when access has just failed, so it belongs to this call; ENOENT means a
    // new file, which the folder's rights allow.
    return ::access(file.c_str(), W_OK) == 0 || errno == ENOENT;
}

} // namespace vellicor
