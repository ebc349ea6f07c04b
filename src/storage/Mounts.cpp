#include "Mounts.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TextHelpers.h"

namespace vellicor {

namespace {

std::string& MountTablePath() {
    static std::string path = "/proc/self/mounts";
    return path;
}

// The mount table writes blanks, tabs, newlines and backslashes in names as "\ooo" octal escapes.
std::string Unescape(const std::string& field) {
    std::string result;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '7' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            result += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            result += field[i];
        }
    }
    return result;
}

bool IsNetworkType(const std::string& type) {
    return type == "cifs" || type == "smb3" || type == "nfs" || type == "nfs4" || type == "fuse.sshfs";
}

// True when mountPoint is path itself or one of the folders above it.
bool Holds(const std::string& mountPoint, const std::string& path) {
    if (mountPoint == "/") return true;
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

} // namespace

void SetMountTable(const std::string& path) { MountTablePath() = path; }

std::string NetworkMountOf(const std::string& path) {
    if (path.empty()) return "";
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    if (error) return "";
    std::ifstream table(MountTablePath());
    std::string line, best;
    bool bestIsNetwork = false;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        if (!(fields >> device >> mountPoint >> type)) continue;
        mountPoint = Unescape(mountPoint);
        while (mountPoint.size() > 1 && mountPoint.back() == '/') mountPoint.pop_back();
        // The innermost mount holding the file decides; a later mount on the same point hides an earlier one.
        if (Holds(mountPoint, absolute) && mountPoint.size() >= best.size()) {
            best = mountPoint;
            bestIsNetwork = IsNetworkType(type);
        }
    }
    // A network root file system is the machine's own root, not a share of the server.
    return bestIsNetwork && best != "/" ? best : "";
}

std::string PathOnServer(const std::string& localPath) {
    if (!WindowsDrive(localPath).empty()) return BackslashToSlash(PathWithoutDrive(localPath));
    const std::string mount = NetworkMountOf(localPath);
    if (mount.empty()) return BackslashToSlash(localPath);
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(localPath, error).lexically_normal().string();
    std::string rest = absolute.substr(mount.size());
    if (rest.empty()) rest.assign(1, '/');
    return BackslashToSlash(rest);
}

} // namespace vellicor
