#include "RemoteCatalogue.h"

#include <sys/stat.h>

#include <cctype>

#include "CatalogueCache.h"
#include "InstalledSamba.h"

namespace vellicor {

std::string RemoteCacheFolder(const SshTarget& Target) {
    const std::string folder = DefaultCacheFolder();
    if (folder.empty()) return {};
    std::string name = SshHostLabel(Target);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '@') c = '_';
    return folder + "/host-" + name;
}

ParameterCatalogue LoadRemoteCatalogue(SshConnection& Connection, std::string& note) {
    CatalogueOptions options;
    options.Testparm = "testparm";
    options.CacheFolder = RemoteCacheFolder(Connection.Target());
    // A configuration testparm is to read is a local scratch file, its last argument: it goes as the
    // standard input of the remote testparm, which reads it as /dev/stdin.
    options.Runner = [&Connection](const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
        std::vector<std::string> words = argv;
        std::string input;
        struct stat file {};
        if (words.size() > 1 && !words.back().empty() && words.back().front() == '/' && ::stat(words.back().c_str(), &file) == 0 &&
            S_ISREG(file.st_mode)) {
            input = words.back();
            words.back() = "/dev/stdin";
        }
        return Connection.Run(RemoteCommandLine(words), input, limit);
    };
    ParameterCatalogue catalogue = LoadParameterCatalogueOfVersion(options, note);
    if (!note.empty()) note = "on " + SshHostLabel(Connection.Target()) + ": " + note;
    return catalogue;
}

} // namespace vellicor
