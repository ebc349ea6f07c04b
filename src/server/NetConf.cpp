#include "NetConf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "ProgramIdentity.h"

namespace vellicor {
namespace {

constexpr const char* kNetFallback = "/usr/bin/net";
// What pkexec exits with when the person dismissed the dialog, or was not authorised.
constexpr int kElevationCancelled = 126;
constexpr int kElevationRefused = 127;

// net says why on several lines ("Unknown parameter encountered: ...", "Invalid parameter ... given."),
// some without a final line end: all of them, on one line.
std::string OneLine(const std::string& text) {
    std::istringstream in(text);
    std::string joined;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (line.empty() || joined.find(line) != std::string::npos) continue;
        if (!joined.empty()) joined += "; ";
        joined += line;
    }
    return joined;
}

constexpr const char* kAccessDenied = "WERR_ACCESS_DENIED";

bool DeniedAccess(const RunResult& run) {
    return run.started && !run.timedOut && run.termSignal == 0 &&
           (run.err.find(kAccessDenied) != std::string::npos || run.out.find(kAccessDenied) != std::string::npos);
}

// net's line that says it was denied; the "Can't load FILE - run testparm" after it only follows from it.
std::string DeniedLine(const RunResult& run) {
    std::istringstream in(run.err.find(kAccessDenied) != std::string::npos ? run.err : run.out);
    for (std::string line; std::getline(in, line);)
        if (line.find(kAccessDenied) != std::string::npos) return line;
    return kAccessDenied;
}

bool ElevationSaidNo(const RunResult& run, bool elevated) {
    return elevated && run.started && !run.timedOut && run.termSignal == 0 &&
           (run.exitCode == kElevationCancelled || run.exitCode == kElevationRefused);
}

std::string WhyNetFailed(const RunResult& run, std::chrono::milliseconds limit, bool elevated) {
    if (ElevationSaidNo(run, elevated))
        return run.exitCode == kElevationCancelled ? "the authentication was cancelled"
                                                   : "no administrator rights were granted";
    if (DeniedAccess(run)) return "only the administrator may open it (net: " + DeniedLine(run) + ")";
    const std::string said = OneLine(run.err.empty() ? run.out : run.err);
    if (said.empty() || run.timedOut || !run.started) return DescribeFailure(run, limit);
    return said;
}

// The error of a failed call: NetConfAccessDenied when rights were wanting and no elevation was tried,
// NetConfElevationRefused when the elevation said no.
[[noreturn]] void ThrowFailure(const std::string& text, const RunResult& run, bool elevated) {
    if (!elevated && DeniedAccess(run)) throw NetConfAccessDenied(text);
    if (ElevationSaidNo(run, elevated)) throw NetConfElevationRefused(text);
    throw NetConfError(text);
}

} // namespace

NetConfOptions AdministratorNetConf(const std::string& Elevation) {
    NetConfOptions options;
    options.Elevation = {Elevation};
    options.Net = kNetFallback;
    return options;
}

std::string LocateNet(const std::string& given) {
    if (given.find('/') != std::string::npos) return ::access(given.c_str(), X_OK) == 0 ? given : std::string();
    std::string found = FindOnPath(given.empty() ? "net" : given);
    if (found.empty() && given.empty() && ::access(kNetFallback, X_OK) == 0) found = kNetFallback;
    return found;
}

NetConf::NetConf(std::string Configuration, NetConfOptions Options)
    : configuration_(std::move(Configuration)), net_(LocateNet(Options.Net)), options_(std::move(Options)) {
    if (net_.empty()) throw NetConfError("Samba's net program is not installed (Debian package samba-common-bin)");
    // net goes on with its built-in settings, and so with the system's registry, when it cannot load the
    // file it is given: a file that is not there or cannot be read is never given to it.
    const int fd = ::open(configuration_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    const int error = fd < 0 ? errno : ::fstat(fd, &status) != 0 ? errno : S_ISREG(status.st_mode) ? 0 : EINVAL;
    if (fd >= 0) ::close(fd);
    if (error)
        throw NetConfError("cannot use the registry of " + configuration_ + ": " +
                           (error == EINVAL ? std::string("it is not a regular file") : std::strerror(error)));
}

RunResult NetConf::Run(const std::vector<std::string>& Args, const std::string& What) const {
    std::vector<std::string> argv = options_.Elevation;
    argv.insert(argv.end(), {net_, "-s", configuration_, "conf"});
    argv.insert(argv.end(), Args.begin(), Args.end());
    const bool elevated = !options_.Elevation.empty();
    const std::chrono::milliseconds limit = elevated ? options_.ElevatedLimit : options_.Limit;
    RunResult run = options_.Runner ? options_.Runner(argv, limit) : RunProgram(argv, limit);
    // Said when net went on without the file (it changed since it was looked at).
    if (run.Succeeded() && run.err.find("Can't load " + configuration_) != std::string::npos) run.exitCode = 1;
    if (!run.Succeeded())
        ThrowFailure("Samba's registry of " + configuration_ + " " + What + ": " + WhyNetFailed(run, limit, elevated),
                     run, elevated);
    return run;
}

std::string NetConf::List() const { return Run({"list"}, "could not be read").out; }

std::vector<std::string> NetConf::ListShares() const {
    std::istringstream in(Run({"listshares"}, "could not be read").out);
    std::vector<std::string> shares;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) shares.push_back(line);
    return shares;
}

std::string NetConf::ShowShare(const std::string& Share) const {
    return Run({"showshare", Share}, "could not show [" + Share + "]").out;
}

std::optional<std::string> NetConf::GetParm(const std::string& Share, const std::string& Key) const {
    // net says the same (exit 255) of a value not set and of a share that is not there: the listing
    // of the share tells them apart.
    const std::vector<std::string> argv = [&] {
        std::vector<std::string> all = options_.Elevation;
        all.insert(all.end(), {net_, "-s", configuration_, "conf", "getparm", Share, Key});
        return all;
    }();
    const std::chrono::milliseconds limit = options_.Elevation.empty() ? options_.Limit : options_.ElevatedLimit;
    const RunResult run = options_.Runner ? options_.Runner(argv, limit) : RunProgram(argv, limit);
    if (run.Succeeded()) {
        std::string value = run.out;
        if (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    if (run.started && !run.timedOut && run.termSignal == 0 && run.err.find("is not set") != std::string::npos)
        return std::nullopt;
    const bool elevated = !options_.Elevation.empty();
    ThrowFailure("Samba's registry of " + configuration_ + " could not give " + Key + " of [" + Share +
                     "]: " + WhyNetFailed(run, limit, elevated),
                 run, elevated);
}

void NetConf::SetParm(const std::string& Share, const std::string& Key, const std::string& Value) const {
    Run({"setparm", Share, Key, Value}, "refused " + Key + " = " + Value + " in [" + Share + "]");
}

void NetConf::DelParm(const std::string& Share, const std::string& Key) const {
    Run({"delparm", Share, Key}, "could not remove " + Key + " from [" + Share + "]");
}

void NetConf::AddShare(const std::string& Share, const std::string& Path) const {
    Run({"addshare", Share, Path}, "could not add [" + Share + "]");
}

void NetConf::DelShare(const std::string& Share) const { Run({"delshare", Share}, "could not delete [" + Share + "]"); }

void NetConf::Import(const std::string& File, const std::optional<std::string>& Share) const {
    std::vector<std::string> args{"import", File};
    if (Share) args.push_back(*Share);
    Run(args, "could not import " + File);
}

void NetConf::Drop() const { Run({"drop"}, "could not be emptied"); }

} // namespace vellicor
