#pragma once
// Test support shared by the GoogleTest and the Qt Test programs: whole files read and written as
// bytes, and private temporary folders. Depends on the standard library only.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace vellicor::testfiles {

// The file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& file) {
    // In one read where the size is known: the tests read files of 50 MB many times.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    if (size < 0) {
        std::ifstream stream(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// True when the file can be opened for reading.
inline bool Exists(const std::filesystem::path& file) { return std::ifstream(file).good(); }

// A new empty folder in parent (by default the system's temporary folder), named prefix-XXXXXX; empty
// when none could be made.
inline std::string MakeTempFolder(const std::string& prefix,
                                  const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// A private temporary folder that goes with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) : TempFolder(prefix, std::filesystem::temp_directory_path()) {}
    TempFolder(const std::string& prefix, const std::filesystem::path& parent) : path_(MakeTempFolder(prefix, parent)) {
        if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes a file of the folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) const {
        const std::string file = (path_ / name).string();
        WriteBytes(file, content);
        return file;
    }
    std::string CopyIn(const std::string& source, const std::string& name) const {
        return Write(name, ReadBytes(source));
    }

private:
    std::filesystem::path path_;
};

} // namespace vellicor::testfiles
