/*
 * Starts with File as the path to open and switches to a scratch file only once the section's
 * lines have been written and closed without error.
 */
#include "OneSectionFile.h"

#include "DocumentFiles.h"
#include "Error.h"
#include "SectionListing.h"

namespace vellicor::cli {

OneSectionFile::OneSectionFile(const std::string& File, const std::string& Section) : path_(File) {
    std::optional<std::string> lines;
    try {
        lines = OneSectionOf(ReadSourceBytes(File), Section);
    } catch (const Error&) {
        return;  // the open of File says why it cannot be read
    }
    if (!lines) return;
    scratch_.emplace("vellicor-section-");
    // A non-zero result from any step leaves path_ at File.
    if (scratch_->ErrorNumber() || scratch_->Write(*lines) || scratch_->Close()) {
        scratch_.reset();
        return;
    }
    path_ = scratch_->Path();
}

} // namespace vellicor::cli
