#pragma once
// Bytes a document puts aside for a later look (its source as opened, for the review of a change on
// disk and the save's comparison): in a private scratch file of the work folder where one can be
// written, else in memory. A large file's copy then costs no memory while no one looks at it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

class ByteWriter;
class ScratchFile;

class BytesAside {
public:
    // An empty record whose file is made in Folder; held in memory when none can be made there.
    explicit BytesAside(const std::string& Folder);
    ~BytesAside();  // removes the file
    BytesAside(const BytesAside&) = delete;
    BytesAside& operator=(const BytesAside&) = delete;

    // Adds Piece at the end.
    void Add(std::string_view Piece);
    // After the last piece: false when the file did not take every piece (a full disk), and then what
    // it holds is of no use; the caller gives the bytes again to KeepInMemory.
    bool Finish();
    // Holds Bytes in memory from now on, the file removed.
    void KeepInMemory(std::string Bytes);
    // The bytes put aside; none when they were lost (Finish false) or the file can no longer be read.
    std::optional<std::string> Read() const;
    // Where they are; empty when they are held in memory.
    std::string Path() const;

private:
    std::unique_ptr<ScratchFile> file_;  // none: in memory
    std::unique_ptr<ByteWriter> writer_;  // until Finish
    std::string memory_;
    bool lost_ = false;
};

} // namespace vellicor
