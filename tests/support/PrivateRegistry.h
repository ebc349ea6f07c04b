#pragma once
// A Samba configuration of a test's own whose registry lives in the test's folder: its state, lock,
// cache, private, pid and ncalrpc folders are set in [global], so `net -s FILE conf ...` and testparm
// never reach the system's registry.
#include <filesystem>
#include <string>

#include "TempFolders.h"
#include "TestFiles.h"

namespace vellicor::testfiles {

class PrivateRegistry {
public:
    // The configuration's text after its private folders' lines: its [global] settings first (they
    // continue the [global] that names the folders), then shares.
    explicit PrivateRegistry(const std::string& rest = "   include = registry\n") {
        for (const char* folder : {"state", "lock", "cache", "private", "pid", "ncalrpc"})
            std::filesystem::create_directories(folder_.Path() / folder);
        configuration_ = folder_.Write("smb.conf", FolderLines() + rest);
    }

    // "[global]" and the lines that keep the registry in the test's folder, for a configuration of a
    // test's own text.
    std::string FolderLines() const {
        const std::string root = folder_.Path().string();
        return "[global]\n"
               "   state directory = " + root + "/state\n"
               "   lock directory = " + root + "/lock\n"
               "   cache directory = " + root + "/cache\n"
               "   private dir = " + root + "/private\n"
               "   pid directory = " + root + "/pid\n"
               "   ncalrpc dir = " + root + "/ncalrpc\n";
    }
    // Replaces the configuration's text (FolderLines() should begin it).
    void Rewrite(const std::string& text) const { WriteBytes(configuration_, text); }

    const std::string& Configuration() const { return configuration_; }
    std::filesystem::path Folder() const { return folder_.Path(); }
    std::string StateFolder() const { return (folder_.Path() / "state").string(); }

private:
    TempFolder folder_{"vellicor-registry"};
    std::string configuration_;
};

} // namespace vellicor::testfiles
