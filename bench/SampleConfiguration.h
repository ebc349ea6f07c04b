#pragma once
// The generated configuration the benchmarks and bench/compare_list.sh read: a global section and
// shares of eight keys each, lines of about 100 bytes, DOS line ends as in a working copy.
#include <string>

namespace bench {

// A line of about 100 bytes that Samba accepts: free texts run long, typed values (flags, masks,
// choices) are aligned with blanks before the "=".
inline std::string KeyLine(const std::string& key, const std::string& value, bool freeText = false) {
    std::string line = "   " + key;
    if (freeText) {
        line += " = " + value;
        for (int word = 0; line.size() < 96; ++word) line += " part" + std::to_string(word);
    } else {
        line.append(line.size() < 92 - value.size() ? 92 - value.size() - line.size() : 1, ' ');
        line += " = " + value;
    }
    return line + "\r\n";
}

// sections sections of 8 keys each, with DOS line ends as in a working copy.
inline std::string GeneratedConfiguration(int sections) {
    std::string text = "[global]\r\n" + KeyLine("workgroup", "BENCH") + KeyLine("log file", "/var/log/samba/log.%m") +
                       KeyLine("server string", "benchmark server", true) + KeyLine("security", "user") +
                       KeyLine("map to guest", "bad user") + KeyLine("load printers", "no") +
                       KeyLine("printcap name", "/dev/null") + KeyLine("log level", "1") + "\r\n";
    for (int i = 1; i < sections; ++i) {
        const std::string n = std::to_string(i);
        text += "[share" + n + "]\r\n";
        text += KeyLine("comment", "Share number " + n, true);
        text += KeyLine("path", "/srv/shares/" + n + "/department/projects/archive/current/documents/shared", true);
        text += KeyLine("browseable", "yes");
        text += KeyLine("read only", "no");
        text += KeyLine("valid users", "@staff, user" + n + ", alice, bob, carol, dave, erin, frank, grace", true);
        text += KeyLine("create mask", "0644");
        text += KeyLine("directory mask", "0755");
        text += KeyLine("write list", "admin" + n + ", @admins, root, operator, backup, maintainer", true);
        text += "\r\n";
    }
    return text;
}

} // namespace bench
