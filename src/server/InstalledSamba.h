#pragma once
// The parameter catalogue of the installed Samba: from the cache when the testparm program is the one
// seen before (no process is started then), else by asking testparm and filling the cache.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ParameterCatalogue.h"
#include "ProgramRunner.h"

namespace vellicor {

using ProgramRunnerFunction =
    std::function<RunResult(const std::vector<std::string>& argv, std::chrono::milliseconds limit)>;

struct CatalogueOptions {
    // The testparm program: a path, or a name looked up on PATH. Empty: "testparm" on PATH, else
    // /usr/bin/testparm. Never a name read from a configuration file.
    std::string Testparm;
    // Empty: DefaultCacheFolder(); no cache at all when that is empty too.
    std::string CacheFolder;
    std::chrono::milliseconds VersionLimit{5000};
    std::chrono::milliseconds ListLimit{20000};
    // Runs the programs; RunProgram unless a test watches the calls.
    ProgramRunnerFunction Runner;
};

// The testparm program for a CatalogueOptions::Testparm: a path as given, a name on PATH; empty
// means "testparm" on PATH, else where Debian installs it. Never a name from a configuration file.
std::string LocateTestparm(const std::string& given);

// The catalogue; empty when testparm is missing or fails, and note then holds one line for the user.
// note also tells of a cache that could not be written (the catalogue is good then). Empty note: all well.
ParameterCatalogue LoadParameterCatalogue(const CatalogueOptions& options, std::string& note);

// The catalogue of a testparm that cannot be identified here, such as another machine's reached
// through options.Runner: its version is asked each time, the rest comes from the cache of that
// version in options.CacheFolder (none when empty), else from testparm, and is stored there.
ParameterCatalogue LoadParameterCatalogueOfVersion(const CatalogueOptions& options, std::string& note);

// Loads with the default options and installs the result as InstalledParameters().
void InstallCatalogueOfInstalledSamba(std::string& note);

} // namespace vellicor
