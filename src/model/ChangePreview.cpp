/*
 * Runs a change on a throwaway document: the bytes are written to a file in a temporary folder,
 * opened from there, changed, and returned as output bytes. Failure to make the folder or file
 * throws an Error.
 */
#include "ChangePreview.h"

#include <cstring>

#include "Error.h"
#include "FileIo.h"
#include "ScratchFiles.h"

namespace vellicor {

std::string BytesAfterChange(const std::string& Bytes, const std::function<void(Document&)>& Change) {
    const ScratchFolder folder("vellicor-preview-");
    if (folder.ErrorNumber())
        throw Error("cannot create a temporary folder in " + TemporaryFolder() + ": " + std::strerror(folder.ErrorNumber()));
    const std::string file = folder.Path() + "/smb.conf";
    if (const int error = ReplaceFileWith(file, Bytes)) throw Error("cannot write " + file + ": " + std::strerror(error));
    Document copy;
    copy.Open(file);
    Change(copy);
    return copy.OutputBytes();
}

} // namespace vellicor
