/*
 * Turns the path of a file chosen on this workstation into the path the server itself would use.
 * An absolute path is matched against the mount table, the mount point that holds it is cut off,
 * and the rest goes through the drive and separator helpers. The table is read anew at each such
 * call.
 */
#include "ServerPaths.h"

#include <fstream>
#include <sstream>

#include "TextHelpers.h"

namespace vellicor {
namespace {

// The mount table writes blanks and other bytes in a mount point as "\ooo".
std::string DecodeMountField(const std::string& field) {
    std::string decoded;
    for (size_t i = 0; i < field.size(); ++i) {
        // "\040" becomes 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal digits
        // after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '7' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            decoded.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                                (field[i + 3] - '0')));
            i += 3;
        } else {
            decoded.push_back(field[i]);
        }
    }
    return decoded;
}

bool IsNetworkFileSystem(const std::string& type) {
    return type == "cifs" || type == "smb3" || type == "nfs" || type == "nfs4" || type == "fuse.sshfs";
}

// The longest network mount point that holds the path; empty when none does.
std::string NetworkMountOf(const std::string& path, const std::string& mountTable) {
    std::ifstream table(mountTable);
    std::string line, best;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        if (!(fields >> device >> mountPoint >> type) || !IsNetworkFileSystem(type)) continue;
        // Decoded only after the line is split, since a decoded blank would end the field early.
        mountPoint = DecodeMountField(mountPoint);
        while (mountPoint.size() > 1 && mountPoint.back() == '/') mountPoint.pop_back();
        if (mountPoint == "/" || mountPoint.size() <= best.size()) continue;
        // The match must end at a folder boundary: "/mnt/srv" holds "/mnt/srv/a" but not
        // "/mnt/srv2/a".
        if (path.compare(0, mountPoint.size(), mountPoint) == 0 &&
            (path.size() == mountPoint.size() || path[mountPoint.size()] == '/'))
            best = mountPoint;
    }
    return best;
}

} // namespace

std::string ServerFormOfPickedFile(const std::string& pickedPath, const std::string& mountTable) {
    std::string path = pickedPath;
    if (!path.empty() && path.front() == '/') {
        const std::string mount = NetworkMountOf(path, mountTable);
        // With the mount "/mnt/srv", "/mnt/srv/etc/smb.conf" becomes "/etc/smb.conf"; the mount
        // point itself leaves nothing and becomes "/".
        if (!mount.empty()) path = path.substr(mount.size());
        if (path.empty()) path = "/";
    }
    return BackslashToSlash(PathWithoutDrive(path));
}

} // namespace vellicor
