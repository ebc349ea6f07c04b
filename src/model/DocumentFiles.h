#pragma once
// Whole-file reads and writes of the save path, by bytes.
#include <optional>
#include <string>

namespace vellicor {

// The bytes of the file at Path (through symbolic links); none when there is no file there. Throws
// Error (IoErrorText) when it cannot be read, or names what it is when it is not a regular file.
std::optional<std::string> ReadFileBytes(const std::string& Path);

// The bytes of a file to open, refused with the errors Document::Open gives for it: Error naming a
// missing file (IoErrorText), one that is not a regular file, or one that cannot be read.
std::string ReadSourceBytes(const std::string& Path);

// A private file (mode 0600) in the work folder for a conversion to write into, removed at the end.
class StagingFile {
public:
    StagingFile();
    ~StagingFile();
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int slot_ = -1;
};

} // namespace vellicor
