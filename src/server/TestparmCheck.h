#pragma once
// The check of a file before it is written: the installed Samba's testparm reads it from a temporary
// file, and says whether it loads, and what it warns of.
#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "ConfigurationCheck.h"
#include "InstalledSamba.h"
#include "ProgramRunner.h"

namespace vellicor {

struct TestparmCheckOptions {
    // The testparm program, as CatalogueOptions::Testparm; never a name from a configuration file.
    std::string Testparm;
    // The longest testparm may take; none: CheckLimitFor the size of what it reads.
    std::optional<std::chrono::milliseconds> Limit;
    ProgramRunnerFunction Runner;  // RunProgram unless a test watches the calls
    // A stop requested here kills testparm at once (a window that closes does not wait for a check
    // nobody reads any more); with Runner, the runner's to honour.
    std::stop_token Stop{};
};

// How long testparm may take on a file of Size bytes: it reads about a megabyte in a tenth of a second,
// so a second for each MiB leaves room for a slow or busy machine, and never less than 15 seconds.
std::chrono::milliseconds CheckLimitFor(std::uint64_t Size);

// Writes Bytes to a temporary file (in Target's folder when they hold include lines, so relative
// includes resolve; else in a private folder), runs `testparm -s --suppress-prompt` on it and removes
// it. Without testparm the result is Skipped with a Note; when testparm runs but gives no answer (past
// its limit, ended by a signal), or the file for it cannot be made, it is Unanswered, and Note says how
// long it ran and why.
ConfigurationCheck CheckWithTestparm(const std::string& Bytes, const std::string& Target,
                                     const TestparmCheckOptions& Options = {});

// testparm's check of the file at Path as it stands (a save's new file, beside its target), run
// without a copy of it; its bytes are read only when testparm says something of them. As
// CheckWithTestparm otherwise.
ConfigurationCheck CheckFileWithTestparm(const std::string& Path, const TestparmCheckOptions& Options = {});

// What testparm said of File as it stands on disk, run without a copy: for a check that writes nothing.
struct TestparmAnswer {
    std::string Testparm;  // the program run; empty when there is none
    RunResult Run;
    std::chrono::milliseconds Limit{0}, Took{0};
};
TestparmAnswer RunTestparmOn(const std::string& File, const TestparmCheckOptions& Options = {});
// How the answer reads against Bytes, the file's content (for the lines its messages name).
ConfigurationCheck ReadTestparmAnswer(const TestparmAnswer& Answer, std::string_view Bytes);

// How testparm's run on Bytes reads: errors, warnings, and the lines of Bytes they name.
ConfigurationCheck ReadTestparmRun(const RunResult& Run, std::string_view Bytes);

// True when a line of Bytes is an include line, whose file Samba reads in its place.
bool HasIncludeLines(std::string_view Bytes);

} // namespace vellicor
