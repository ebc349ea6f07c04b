#include "ConfSession.h"

#include <cstdlib>
#include <filesystem>

#include "Error.h"
#include "WorkingCopy.h"

namespace vellicor::cli {

PrivateFolder::PrivateFolder() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "vellicor-conf-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))  // mode 0700
        throw Error("cannot create a temporary folder in " + base.string());
    path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);  // our own private folder
}

ConfSession::ConfSession(const std::string& File) {
    SetWorkFolders(folder_.Path(), folder_.Path());
    try {
        document_.Open(File);
    } catch (const Error& error) {
        throw Error("cannot read " + File + ": " + error.what());
    }
}

void ConfSession::CopyOut(const std::string& Target) {
    try {
        document_.CopyOut(Target);
    } catch (const Error& error) {
        throw Error("cannot write " + Target + ": " + error.what());
    }
}

} // namespace vellicor::cli
