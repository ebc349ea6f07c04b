#pragma once
// The cache of what testparm said about its parameters, one file per Samba version, and an index from
// the identity of a testparm program to its version, so a start with a warm cache runs no process.
#include <optional>
#include <string>
#include <string_view>

#include "ProgramIdentity.h"

namespace vellicor {

// The raw outputs the catalogue is parsed from.
struct TestparmOutputs {
    std::string Version;       // of `testparm -V`, e.g. "4.17.12-Debian"
    std::string ParameterList; // `testparm --show-all-parameters`
    std::string Defaults;      // `testparm -s -v` of an empty file
    // What testparm prints for the enumeration words it prints otherwise, one "name\tword\tprinted\n" line
    // each (EnumWordsPrinted).
    std::string EnumWords{};
};

// $XDG_CACHE_HOME/vellicor when that is an absolute path, else $HOME/.cache/vellicor; empty when neither
// is set.
std::string UsersCacheFolder(const char* xdgCacheHome, const char* home);
// UsersCacheFolder of this process's environment; for root, only where no one else can change the way
// to it, else root's own (~root/.cache/vellicor, root's home from the user database, not $HOME).
std::string DefaultCacheFolder();

class CatalogueCache {
public:
    explicit CatalogueCache(std::string folder) : folder_(std::move(folder)) {}

    const std::string& Folder() const { return folder_; }
    // The file of this version: the version made safe for a file name.
    std::string FileOf(std::string_view version) const;

    // The outputs stored for this version; nothing when there is no file, or it is damaged, foreign or
    // holds another version.
    std::optional<TestparmOutputs> Load(std::string_view version) const;
    // Stores the outputs under their version, replacing the file whole (the folder is made 0700 when
    // missing). 0 or the system's error number; EPERM for a folder that is not the running user's own
    // (a link, another user's, writable by others, or reached through a folder someone else may
    // change), which is then neither read nor written.
    int Store(const TestparmOutputs& outputs) const;

    // The version the index holds for this program; nothing when it holds none or the program changed.
    std::optional<std::string> VersionOf(const ProgramIdentity& program) const;
    // Records the program's version in the index. 0 or the system's error number.
    int Remember(const ProgramIdentity& program, std::string_view version) const;

    // Another file of the folder, for what else is kept beside the catalogue (the parameters' help):
    // its bytes, nothing when it cannot be read; stored whole like the catalogue. 0 or the system's error.
    std::optional<std::string> LoadFile(std::string_view name) const;
    int StoreFile(std::string_view name, const std::string& bytes) const;

private:
    std::string folder_;
};

} // namespace vellicor
