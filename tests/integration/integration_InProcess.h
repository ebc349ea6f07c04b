#pragma once
// vellicor-conf's show and get run in the test's own process: they are vellicor_cli's functions, the
// ones the program calls. A test that reads hundreds of values spends most of its time starting the
// program (with the sanitizers) otherwise; a test of the program itself, its exit status and its
// messages, runs it (integration_Process.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <sstream>
#include <string>

#include "Commands.h"
#include "InstalledSamba.h"
#include "ParameterCatalogue.h"
#include "SectionCommands.h"
#include "TestProcesses.h"

namespace vellicor::integration {

// The catalogue vellicor-conf loads as it starts, installed while this lives; Empty() when testparm
// gave none, and Note() then says why.
class CatalogueAsTheProgramLoadsIt {
public:
    CatalogueAsTheProgramLoadsIt() { InstallCatalogueOfInstalledSamba(note_); }
    ~CatalogueAsTheProgramLoadsIt() { InstallParameters(ParameterCatalogue()); }
    CatalogueAsTheProgramLoadsIt(const CatalogueAsTheProgramLoadsIt&) = delete;
    CatalogueAsTheProgramLoadsIt& operator=(const CatalogueAsTheProgramLoadsIt&) = delete;
    bool Empty() const { return InstalledParameters().Empty(); }
    const std::string& Note() const { return note_; }

private:
    std::string note_;
};

// The commands' scratch files go to folder while this lives (TMPDIR, as for a run of the program).
class ScratchFilesIn {
public:
    explicit ScratchFilesIn(const std::string& folder) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScratchFilesIn() { old_ ? ::setenv("TMPDIR", old_->c_str(), 1) : ::unsetenv("TMPDIR"); }
    ScratchFilesIn(const ScratchFilesIn&) = delete;
    ScratchFilesIn& operator=(const ScratchFilesIn&) = delete;

private:
    std::optional<std::string> old_;
};

// What "vellicor-conf show FILE [SECTION]" or "get FILE SECTION KEY" prints, with status 1 and the
// message in err where the command refuses, as the program gives them.
template <class Command>
processes::Result RunHere(Command&& command) {
    processes::Result result;
    result.status = 0;
    std::ostringstream out;
    try {
        command(out);
    } catch (const std::exception& error) {
        result.status = 1;
        result.err = std::string("vellicor-conf: ") + error.what() + "\n";
    }
    result.out = out.str();
    return result;
}

inline processes::Result ShowHere(const std::string& file, const std::optional<std::string>& section) {
    return RunHere([&](std::ostream& out) {
        section ? cli::ShowService(file, *section, out) : cli::ShowGlobals(file, out);
    });
}

inline processes::Result GetHere(const std::string& file, const std::string& section, const std::string& key) {
    return RunHere([&](std::ostream& out) { cli::GetValue(file, section, key, false, out); });
}

} // namespace vellicor::integration
