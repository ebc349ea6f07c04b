#pragma once
// The check of a file before it is written: the installed Samba's testparm reads it from a temporary
// file, and says whether it loads, and what it warns of.
#include <chrono>
#include <string>

#include "ConfigurationCheck.h"
#include "InstalledSamba.h"
#include "ProgramRunner.h"

namespace vellicor {

struct TestparmCheckOptions {
    // The testparm program, as CatalogueOptions::Testparm; never a name from a configuration file.
    std::string Testparm;
    std::chrono::milliseconds Limit{15000};
    ProgramRunnerFunction Runner;  // RunProgram unless a test watches the calls
};

// Writes Bytes to a temporary file (in Target's folder when they hold include lines, so relative
// includes resolve; else in a private folder), runs `testparm -s --suppress-prompt` on it and removes
// it. Without testparm, or when it cannot run to an answer, the result is Skipped with a Note.
ConfigurationCheck CheckWithTestparm(const std::string& Bytes, const std::string& Target,
                                     const TestparmCheckOptions& Options = {});

// How testparm's run on Bytes reads: errors, warnings, and the lines of Bytes they name.
ConfigurationCheck ReadTestparmRun(const RunResult& Run, const std::string& Bytes);

// True when a line of Bytes is an include line, whose file Samba reads in its place.
bool HasIncludeLines(const std::string& Bytes);

} // namespace vellicor
