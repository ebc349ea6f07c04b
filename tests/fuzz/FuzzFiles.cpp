/*
 * Gives the checks stable paths in one scratch folder and moves raw bytes to and from them; the
 * folder belongs to a function's static object, made on the first request for a path and removed
 * when that object is destroyed at exit.
 */
#include "FuzzFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

#include "ProfileFile.h"

namespace vellicor::fuzz {
namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellicor-fuzz-XXXXXX").string();
        // mkdtemp fills in the X's in place, so the path is taken from pattern only after the
        // call.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace

std::string ScratchFile(const std::string& name) {
    static ScratchFolder folder;
    return (folder.Path() / name).string();
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    // Paths are reused from input to input; a parse kept from the last one must not answer for the
    // new bytes.
    ProfileFile::ForgetFile(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace vellicor::fuzz
