#pragma once
// Private temporary folders of the tests, the one helper for them: made with mkdtemp (mode 0700),
// removed with everything in them, permissions a test took away given back first. Depends on the
// standard library only.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace vellicor::testfiles {

// A new empty folder in parent (by default the system's temporary folder), named prefix-XXXXXX; empty
// when none could be made.
inline std::string MakeTempFolder(const std::string& prefix,
                                  const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// Removes folder with everything in it, even what a test made unreadable or unwritable; never throws.
inline void RemoveTempFolder(const std::filesystem::path& folder) noexcept {
    namespace fs = std::filesystem;
    std::error_code error;
    const auto all = fs::perms::owner_all;
    fs::permissions(folder, all, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (!entry->is_symlink(error)) fs::permissions(entry->path(), all, fs::perm_options::add, error);
    fs::remove_all(folder, error);
}

// A private temporary folder that goes with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) : TempFolder(prefix, std::filesystem::temp_directory_path()) {}
    TempFolder(const std::string& prefix, const std::filesystem::path& parent) : path_(MakeTempFolder(prefix, parent)) {
        if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempFolder() { RemoveTempFolder(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes a file of the folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) const {
        const std::string file = (path_ / name).string();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        return file;
    }
    std::string CopyIn(const std::string& source, const std::string& name) const {
        const std::string file = (path_ / name).string();
        std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
        return file;
    }

private:
    std::filesystem::path path_;
};

} // namespace vellicor::testfiles
