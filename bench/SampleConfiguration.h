#pragma once
// The generated configuration the benchmarks and bench/compare_list.sh read: a global section and
// shares of eight keys each, lines of about 100 bytes, DOS line ends as in a working copy.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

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

// A private folder for one benchmark program's files, removed at its exit.
inline std::string BenchFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellicor-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return pattern;
    }();
    return folder;
}

// GeneratedConfiguration(sections) as a file in BenchFolder, written once per program.
inline std::string SampleFile(int sections) {
    static std::map<int, std::string> files;
    std::string& path = files[sections];
    if (path.empty()) {
        path = BenchFolder() + "/smb-" + std::to_string(sections) + ".conf";
        std::ofstream(path, std::ios::binary) << GeneratedConfiguration(sections);
    }
    return path;
}

} // namespace bench
