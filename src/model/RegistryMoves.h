#pragma once
// A share between the file and Samba's registry, as both front ends move and copy it: the file's
// section as a registry share, the listing that takes it, and a registry share as a new section of a
// document. The registry side is then written through the registry's write, the file side saved as
// any edit of the document.
#include <string>

#include "Document.h"
#include "ParameterCatalogue.h"
#include "RegistryChanges.h"

namespace vellicor {

// The document's section Name as a registry share with every value its lines give. Throws Error for
// the global section (it stays in the file) and for a section the document does not hold; Where names
// the file in that message.
RegistryShare ShareOfSection(const Document& Doc, const std::string& Name, const std::string& Where);

// Listing with Share at its end. Throws Error ("Section X already exists in WHERE") when it holds a
// share of that name.
std::string ListingWithShare(const std::string& Listing, const RegistryShare& Share, const std::string& Where);

// The share Name of Listing (its global settings are no share). Throws Error naming Where when it
// holds none.
RegistryShare ShareOfListing(const std::string& Listing, const std::string& Name, const std::string& Where);

// Share as a new section at the end of the document, each value written as the model writes a
// parameter (a value the section would have anyway is left out; a key Catalogue does not know goes in
// as it is). Throws Error, changing nothing, for a name the document holds (naming Where).
void AddShareToDocument(Document& Doc, const RegistryShare& Share, const ParameterCatalogue& Catalogue,
                        const std::string& Where);

} // namespace vellicor
