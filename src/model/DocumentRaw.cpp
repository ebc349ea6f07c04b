// The working copy as a whole text: what the raw editor shows and writes back.
#include "Document.h"
#include "DocumentFiles.h"
#include "Error.h"
#include "FileIo.h"
#include "IoError.h"
#include "Model.h"
#include "ProfileFile.h"
#include "WorkingCopy.h"

namespace vellicor {

std::optional<std::string> Document::WorkingCopyBytes() {
    if (work_.empty()) return std::nullopt;
    ProfileFile(work_).UpdateFile();  // writes still in the cache are part of the text
    return ReadFileBytes(work_);
}

void Document::ReplaceWorkingCopy(const std::string& Bytes) {
    if (work_.empty()) throw Error("There is no document to write the text into.");
    ProfileFile(work_).UpdateFile();
    const int error = ReplaceFile(work_, true, [&](ByteWriter& writer) {
        writer.Write(Bytes);
        return 0;
    });
    if (error != 0) throw Error("Unable to write to " + work_ + ": " + IoErrorText(error));
    ProfileFile::ForgetFile(work_);
    modified_ = true;
}

void Document::ReloadWorkingCopy() { LoadSettings(work_, source_); }

} // namespace vellicor
