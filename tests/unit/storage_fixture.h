#pragma once
// Test support: a temporary folder per test and whole-file reads and writes of bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ProfileFile.h"

namespace vellicor::testing {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellicor-storage-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code error;
        // Tests may take permissions away; give them back so the folder can go.
        for (auto& entry : std::filesystem::recursive_directory_iterator(folder_, error))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(folder_, error);
    }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // A file with these bytes, not yet known to the profile engine's cache.
    std::string FileWith(const std::string& name, const std::string& bytes) {
        const std::string path = Path(name);
        WriteBytes(path, bytes);
        ProfileFile::ForgetFile(path);
        return path;
    }

    std::string folder_;
};

} // namespace vellicor::testing
