/*
 * Makes smbd read its configuration again through smbcontrol and turns the outcome into a message
 * for the user. ReloadSamba gets its command from ReloadCommand, whose form depends on whether the
 * edited file is the one the server itself reads. For that file an ordinary user goes through the
 * elevation and the helper; root, or a command for another file, runs smbcontrol directly. Each
 * way that runs a program ends in Interpret, except when the elevation itself was refused.
 */
#include "SambaReload.h"

#include <filesystem>
#include <unistd.h>

#include "AdministratorSave.h"
#include "FileIo.h"
#include "ProgramIdentity.h"

namespace vellicor {
namespace {

constexpr const char* kDefaultConfiguration = "/etc/samba/smb.conf";

// A fixed name on PATH, else its fixed place: a program name never comes from the file being edited.
std::string Locate(const std::string& given, const char* name, const char* fallback) {
    // A name with a slash is taken as a path and is not searched for; if it cannot be executed the
    // result is empty, with no fallback.
    if (given.find('/') != std::string::npos) return ::access(given.c_str(), X_OK) == 0 ? given : std::string();
    std::string found = FindOnPath(given.empty() ? name : given);
    // The fixed place is tried only when the caller named no program, so a given name that is not
    // on PATH is reported as missing and not silently replaced by another.
    if (found.empty() && given.empty() && ::access(fallback, X_OK) == 0) found = fallback;
    return found;
}

std::string FirstLine(const std::string& text) {
    const size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

std::string ConfigFileLine(const std::string& buildInfo) {
    size_t start = 0;
    while (start < buildInfo.size()) {
        size_t end = buildInfo.find('\n', start);
        if (end == std::string::npos) end = buildInfo.size();
        const std::string line = buildInfo.substr(start, end - start);
        const size_t key = line.find("CONFIGFILE:");
        if (key != std::string::npos) {
            // 11 is the length of "CONFIGFILE:", so the search starts right after the colon; for "
            // CONFIGFILE: /etc/samba/smb.conf" it skips the blank and starts at the slash.
            const size_t first = line.find_first_not_of(" \t", key + 11);
            const size_t last = line.find_last_not_of(" \t\r");
            return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
        }
        start = end + 1;
    }
    return {};
}

// Brings a path to one comparable form, so that a link or a relative spelling of the server's file
// is still recognised as that file. weakly_canonical accepts a path whose last parts do not exist;
// on an error a less resolved form is returned and nothing is thrown.
std::string Resolved(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(FollowLinks(path), error);
    if (error) return path;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal().string() : canonical.string();
}

ReloadResult Failed(const std::string& why) { return {false, "Samba was not reloaded: " + why}; }

ReloadResult Interpret(const RunResult& run, std::chrono::milliseconds limit) {
    if (run.Succeeded()) return {true, {}};
    // Error output comes first; standard output is used only when there is none.
    const std::string said = FirstLine(run.err.empty() ? run.out : run.err);
    if (said.find("Can't find pid") != std::string::npos) return Failed("smbd is not running (" + said + ")");
    // A run that timed out is described as such even if it printed something, since its first line
    // need not say why it ended.
    return Failed(said.empty() || run.timedOut ? DescribeFailure(run, limit) : said);
}

} // namespace

std::string LocateSmbcontrol(const std::string& given) { return Locate(given, "smbcontrol", "/usr/bin/smbcontrol"); }

std::string ServerConfigurationFile(const ReloadOptions& options) {
    const std::string smbd = Locate(options.Smbd, "smbd", "/usr/sbin/smbd");
    if (!smbd.empty()) {
        const RunResult run = RunProgram({smbd, "-b"}, options.Limit);
        const std::string file = run.Succeeded() ? ConfigFileLine(run.out) : std::string();
        if (!file.empty() && file.front() == '/') return file;
    }
    // Reached when smbd is missing, its run fails, or it reports no absolute path.
    return kDefaultConfiguration;
}

bool IsServerConfiguration(const std::string& path, const ReloadOptions& options) {
    return !path.empty() && Resolved(path) == Resolved(ServerConfigurationFile(options));
}

std::vector<std::string> ReloadCommand(const std::string& configuration, const ReloadOptions& options) {
    const std::string smbcontrol = LocateSmbcontrol(options.Smbcontrol);
    if (smbcontrol.empty()) return {};
    if (IsServerConfiguration(configuration, options)) return {smbcontrol, "smbd", "reload-config"};
    return {smbcontrol, "-s", Resolved(configuration), "smbd", "reload-config"};
}

ReloadResult ReloadSamba(const std::string& configuration, const ReloadOptions& options) {
    const std::vector<std::string> command = ReloadCommand(configuration, options);
    if (command.empty()) return Failed("smbcontrol is not installed (Debian package samba)");
    // Tells the two forms of ReloadCommand apart by length: the server's own file gives 3 words,
    // another file gives 5 because of "-s" and its path. A word added to either form there must be
    // matched here, or the wrong branch is taken.
    const bool serverFile = command.size() == 3;
    if (!serverFile || ::geteuid() == 0) return Interpret(RunProgram(command, options.Limit), options.Limit);

    // The server's messages reach only root: the helper's fixed job, through the elevation.
    if (options.Elevation.empty() || ::access(options.Elevation.front().c_str(), X_OK) != 0)
        return Failed((options.Elevation.empty() ? std::string("pkexec") : options.Elevation.front()) +
                      " is not installed (Debian package pkexec), and only the administrator can reload smbd");
    const std::string helper = options.Helper.empty() ? FindSaveHelper(RunningProgramFolder()) : options.Helper;
    if (helper.empty() || ::access(helper.c_str(), X_OK) != 0)
        return Failed("the administrator helper vellicor-save-helper is not installed");
    std::vector<std::string> argv = options.Elevation;
    // The helper gets no configuration path, only the fixed word, so nothing from the edited
    // file's name reaches the elevated command.
    argv.insert(argv.end(), {helper, "--reload"});
    const RunResult run = RunProgram(argv, options.ElevatedLimit);
    // 126 and 127 are pkexec's own statuses for a dismissed prompt and for rights not granted. The
    // other conditions make sure the program ran and exited by itself, so that the number is a
    // real exit status.
    if (run.started && !run.timedOut && run.termSignal == 0 && run.exitCode == 126)
        return Failed("the authentication was cancelled");
    if (run.started && !run.timedOut && run.termSignal == 0 && run.exitCode == 127)
        return Failed("no administrator rights were granted");
    return Interpret(run, options.ElevatedLimit);
}

} // namespace vellicor
