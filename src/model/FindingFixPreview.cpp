/*
 * Puts the bytes in a staging copy, runs the path-based fix on that copy, and returns what the
 * copy then holds.
 */
#include "FindingFixPreview.h"

#include "DocumentFiles.h"
#include "FileIo.h"
#include "IoError.h"
#include "ProfileFile.h"

namespace vellicor {

std::string BytesAfterFix(const std::string& Bytes, const Finding& Found) {
    const StagingFile copy;
    if (const int error = ReplaceFile(copy.Path(), true, [&](ByteWriter& writer) {
            writer.Write(Bytes);
            return 0;
        }))
        ThrowIoError(error);
    // Declared after copy, so it runs before copy is destroyed, also when ApplyFindingFix throws.
    struct Forget {
        const std::string& path;
        ~Forget() { ProfileFile::ForgetFile(path); }  // the copy goes; so does what the cache holds of it
    } forget{copy.Path()};
    ApplyFindingFix(copy.Path(), Found);
    return ReadFileBytes(copy.Path()).value_or(std::string());
}

} // namespace vellicor
