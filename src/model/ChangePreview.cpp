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
    const int error = ReplaceFile(file, true, [&](ByteWriter& out) {
        out.Write(Bytes);
        return out.Flush() ? 0 : out.ErrorNumber();
    });
    if (error) throw Error("cannot write " + file + ": " + std::strerror(error));
    Document copy;
    copy.Open(file);
    Change(copy);
    return copy.OutputBytes();
}

} // namespace vellicor
