/*
 * Collects bytes in a scratch file, or in a string when no file could be made, and gives them back
 * later. The order is Add, Finish, Read; after a failed Finish, Read returns nothing until
 * KeepInMemory has supplied the bytes again.
 */
#include "BytesAside.h"

#include "DocumentFiles.h"
#include "Error.h"
#include "FileIo.h"
#include "ScratchFiles.h"

namespace vellicor {

BytesAside::BytesAside(const std::string& Folder)
    : file_(std::make_unique<ScratchFile>("vellicor-opened-", Folder)) {
    if (file_->Path().empty()) {
        file_.reset();
        return;
    }
    writer_ = std::make_unique<ByteWriter>(file_->Descriptor());
}

BytesAside::~BytesAside() = default;

void BytesAside::Add(std::string_view Piece) {
    if (writer_) writer_->Write(Piece);
    else if (!file_) memory_ += Piece;
}

bool BytesAside::Finish() {
    if (!writer_) return !lost_;
    const bool flushed = writer_->Flush();
    writer_.reset();
    // A write error may show only at close, so its result counts as well as the flush.
    lost_ = !flushed || file_->Close() != 0;
    return !lost_;
}

void BytesAside::KeepInMemory(std::string Bytes) {
    writer_.reset();
    file_.reset();
    memory_ = std::move(Bytes);
    lost_ = false;
}

std::optional<std::string> BytesAside::Read() const {
    if (lost_) return std::nullopt;
    if (!file_) return memory_;
    try {
        return ReadFileBytes(file_->Path());
    } catch (const Error&) {
        return std::nullopt;  // gone or unreadable: as if never kept
    }
}

std::string BytesAside::Path() const { return file_ ? file_->Path() : std::string(); }

} // namespace vellicor
