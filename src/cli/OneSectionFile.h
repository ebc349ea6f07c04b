#pragma once
// The file a read of one section ("show", "get") opens: where the file pulls in nothing else, a scratch
// file of just the lines Samba reads for that section, so that a large file costs one pass over its
// bytes instead of a model of all of it; else the file itself.
#include <optional>
#include <string>

#include "ScratchFiles.h"

namespace vellicor::cli {

class OneSectionFile {
public:
    OneSectionFile(const std::string& File, const std::string& Section);

    // The file to open in place of File; File itself whenever the short way does not apply, so that
    // every message about File is the one its own open gives.
    const std::string& Path() const { return path_; }

private:
    std::optional<vellicor::ScratchFile> scratch_;
    std::string path_;
};

} // namespace vellicor::cli
