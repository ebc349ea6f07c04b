/*
 * Opens Samba's registry as an editable document and carries the edits back. The constructor puts
 * the file's global lines before the registry's listing, keeps that text in opened_ and opens the
 * document on it through a scratch file. Both writes end in WriteListing, which compares the
 * current text with opened_ before it hands over the edited one.
 */
#include "RegistryDocument.h"

#include <algorithm>
#include <cstring>

#include "Error.h"
#include "FileIo.h"
#include "ProfileDocument.h"
#include "ScratchFiles.h"

namespace vellicor {

RegistryDocument::RegistryDocument(std::string Configuration, const NetConfOptions& Net)
    : configuration_(std::move(Configuration)), doc_(std::make_unique<Document>()) {
    listing_ = NetConf(configuration_, Net).List();
    opened_ = FileGlobals(configuration_) + listing_;
    const ScratchFolder folder("vellicor-registry-");
    if (folder.ErrorNumber())
        throw Error("cannot create a temporary folder in " + TemporaryFolder() + ": " + std::strerror(folder.ErrorNumber()));
    const std::string file = folder.Path() + "/registry.conf";
    if (const int error = ReplaceFileWith(file, opened_)) throw Error("cannot keep the registry's listing in " + file + ": " + std::strerror(error));
    doc_->Open(file);  // the document works on a copy of its own; the folder may go
}

bool RegistryDocument::HasShare(const std::string& Name) const {
    const std::vector<RegistryShare> shares = RegistrySharesOf(listing_);
    // Both names go through NormalSection, so spellings it treats as equal find the same share.
    return std::any_of(shares.begin(), shares.end(),
                       [&](const RegistryShare& share) { return NormalSection(share.Name) == NormalSection(Name); });
}

RegistryWriteResult RegistryDocument::Write(const RegistryWriteOptions& Options) {
    return WriteListing(doc_->OutputBytes(), Options);
}

RegistryWriteResult RegistryDocument::WriteListing(const std::string& after, const RegistryWriteOptions& Options) {
    return WriteRegistry(configuration_, Options, [&](const std::string&, const std::string& withGlobals) {
        // The comparison is exact, so even a changed global line refuses the write. opened_ stays
        // as it was at the open, and the throw comes before the new text is returned.
        if (withGlobals != opened_)
            throw Error("Samba's registry of " + configuration_ +
                        " (or the global lines of the file it inherits) changed since it was read; nothing was "
                        "written: open the share again to edit it as it is now");
        return after;
    });
}

} // namespace vellicor
