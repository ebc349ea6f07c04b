#pragma once
// Test support shared by the GoogleTest and the Qt Test programs: whole files read and written as
// bytes (and, through TempFolders.h, private temporary folders). Depends on the standard library only.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TempFolders.h"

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

} // namespace vellicor::testfiles
