#include "CheckCommand.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include "DocumentFiles.h"
#include "ConfigurationFindings.h"
#include "Error.h"
#include "NetConf.h"
#include "ParameterCatalogue.h"
#include "ReadLimit.h"
#include "TestparmCheck.h"

namespace vellicor::cli {

namespace {

using Json = nlohmann::ordered_json;

const char* SeverityWord(FindingSeverity severity) { return severity == FindingSeverity::Error ? "error" : "warning"; }

const char* FixWord(FixKind kind) {
    switch (kind) {
    case FixKind::RenameKey: return "rename";
    case FixKind::RemoveLine: return "remove";
    case FixKind::MoveToGlobal: return "move to global";
    case FixKind::None: break;
    }
    return "";
}

// "smb.conf:3: [s] warning: message"; without a line "smb.conf: [s] ..."; without a section "smb.conf: ...".
std::string LineOf(const std::string& shown, const Finding& found) {
    std::string line = shown + (found.Line > 0 ? ":" + std::to_string(found.Line) : "") + ": ";
    if (!found.Section.empty()) line += "[" + found.Section + "] ";
    return line + SeverityWord(found.Severity) + ": " + found.Message;
}

Json JsonOf(const Finding& found) {
    Json fix = nullptr;
    if (found.Fix.Kind != FixKind::None) {
        fix = {{"kind", FixWord(found.Fix.Kind)}, {"description", found.Fix.Description}};
        if (found.Fix.Kind == FixKind::RenameKey) fix["key"] = found.Fix.NewKey;
    }
    return {{"severity", SeverityWord(found.Severity)},
            {"line", found.Line > 0 ? Json(found.Line) : Json(nullptr)},
            {"section", found.Section.empty() ? Json(nullptr) : Json(found.Section)},
            {"message", found.Message},
            {"fix", fix}};
}

// The shares of the registry File reads, for the findings that say where it comes in; none when the
// file does not read it, or net cannot list them (said on Err).
std::optional<std::vector<std::string>> RegistrySharesOf(const std::string& File, std::string_view Bytes,
                                                         std::ostream& Err) {
    if (!RegistryIncludeLine(Bytes) && !RegistryBackendLine(Bytes)) return std::nullopt;
    try {
        return NetConf(File).ListShares();
    } catch (const NetConfError& error) {
        Err << "vellicor-conf: the registry's shares are not listed: " << error.what() << '\n';
        return std::nullopt;
    }
}

} // namespace

int CheckFile(const std::string& File, const std::string& Shown, bool AsJson,
              const std::optional<std::chrono::milliseconds>& Limit, std::ostream& Out, std::ostream& Err) {
    // testparm takes as long as the file is large: it reads the file while ours are found. What is
    // refused below (over the size limit, not a regular file: a pipe would keep it waiting) is not given
    // to testparm at all.
    TestparmCheckOptions options;
    options.Limit = Limit;
    std::future<TestparmAnswer> testparm;
    if (struct stat status {};
        ::stat(File.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uint64_t>(status.st_size) <= ReadLimitBytes())
        testparm = std::async(std::launch::async, [File, options] { return RunTestparmOn(File, options); });
    // The file as it is: the check changes nothing, so it needs no working copy. A document opened and
    // saved unchanged writes these same bytes.
    std::string bytes;
    try {
        bytes = ReadSourceBytes(File);
    } catch (const Error& error) {
        Err << "vellicor-conf: cannot read " << File << ": " << error.what() << '\n';
        return 2;
    }
    const std::optional<std::vector<std::string>> registryShares = RegistrySharesOf(File, bytes, Err);
    std::vector<Finding> own = FindingsOf(bytes, InstalledParameters(), registryShares ? &*registryShares : nullptr);
    const ConfigurationCheck check =
        ReadTestparmAnswer(testparm.valid() ? testparm.get() : RunTestparmOn(File, options), bytes);
    if (!check.Note.empty()) Err << "vellicor-conf: " << check.Note << '\n';
    const std::vector<Finding> findings = MergedWithTestparm(std::move(own), check, bytes);
    // A check that gave no answer does not pass the file.
    const bool errors = check.Unanswered || std::any_of(findings.begin(), findings.end(), [](const Finding& found) {
                            return found.Severity == FindingSeverity::Error;
                        });
    if (AsJson) {
        Json list = Json::array();
        for (const Finding& found : findings) list.push_back(JsonOf(found));
        Out << Json::object({{"file", Shown}, {"checked", !check.Skipped}, {"findings", list}})
                   .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
            << '\n';
    } else {
        for (const Finding& found : findings) Out << LineOf(Shown, found) << '\n';
    }
    return errors ? 1 : 0;
}

} // namespace vellicor::cli
