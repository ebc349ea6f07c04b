#pragma once
// Samba's registry opened as a document, for a front end that edits a registry share in the editors
// of a file's sections: the registry's listing, with the file's global lines before it (so the file's
// rules judge a share's values by what it inherits), in a document of its own. Write makes what the
// edits changed through WriteRegistry; the file itself is never touched.
#include <memory>
#include <string>

#include "Document.h"
#include "RegistryWrite.h"

namespace vellicor {

class RegistryDocument {
public:
    // Lists the registry of Configuration through net conf (Net) and opens the listing. Throws
    // NetConfError or Error when it cannot be read.
    explicit RegistryDocument(std::string Configuration, const NetConfOptions& Net = {});

    const std::string& Configuration() const { return configuration_; }
    Document& Doc() { return *doc_; }
    // Whether the registry holds the share Name (not the file's global lines at its head).
    bool HasShare(const std::string& Name) const;

    // The text the document was opened on: the file's global lines, then the registry's listing.
    const std::string& Opened() const { return opened_; }
    // The registry's listing alone, as net listed it.
    const std::string& Listing() const { return listing_; }

    // The edits of Doc() made in the registry. Refuses, changing nothing, when the registry or the
    // file's global lines changed since the open: the edits were made on what was read then. One write
    // per document: after it, the registry holds what the document does, and a later edit opens anew.
    RegistryWriteResult Write(const RegistryWriteOptions& Options);
    // The same for After, a text made from Opened() in place of Doc()'s.
    RegistryWriteResult WriteListing(const std::string& After, const RegistryWriteOptions& Options);

private:
    std::string configuration_;
    std::string opened_;  // the document's text at the open: the file's globals, then the listing
    std::string listing_;
    std::unique_ptr<Document> doc_;
};

} // namespace vellicor
