/*
 * Takes a share between three forms: a document's section, a RegistryShare and the text of a
 * listing. Each function throws Error naming Where on a clash or a missing share, before anything
 * is changed. Only AddShareToDocument alters what it is given; the others read and return a
 * result.
 */
#include "RegistryMoves.h"

#include <vector>

#include "Error.h"
#include "Model.h"
#include "ParameterValues.h"
#include "ProfileDocument.h"
#include "ProfileFile.h"

namespace vellicor {

RegistryShare ShareOfSection(const Document& Doc, const std::string& Name, const std::string& Where) {
    if (IsGlobalSection(Name)) throw Error("the global section stays in " + Where + "; set its values in the registry");
    if (!Doc.HasSection(Name)) throw Error("Section " + Name + " does not exist in " + Where);
    const std::string spelt = Doc.SectionAsSpelt(Name);
    std::string section = "[" + spelt + "]\n";
    // The section's lines go through the same parser as a listing, so repeated keys merge in the
    // same way.
    for (const std::string& line : Doc.SectionLines(spelt)) section += line + "\n";
    // The header put in front makes this section the first share.
    return RegistrySharesOf(section).front();
}

std::string ListingWithShare(const std::string& Listing, const RegistryShare& Share, const std::string& Where) {
    for (const RegistryShare& share : RegistrySharesOf(Listing))
        if (NormalSection(share.Name) == NormalSection(Share.Name))
            throw Error("Section " + share.Name + " already exists in " + Where);
    // The newline keeps the new header off a last line that has no line end.
    return Listing + "\n" + ShareText(Share);
}

RegistryShare ShareOfListing(const std::string& Listing, const std::string& Name, const std::string& Where) {
    // A global name skips the search and ends in the same error as a missing share.
    if (!IsGlobalSection(Name))
        for (const RegistryShare& share : RegistrySharesOf(Listing))
            if (NormalSection(share.Name) == NormalSection(Name)) return share;
    throw Error("Section " + Name + " does not exist in " + Where);
}

void AddShareToDocument(Document& Doc, const RegistryShare& Share, const ParameterCatalogue& Catalogue,
                        const std::string& Where) {
    if (Doc.HasSection(Share.Name)) throw Error("Section " + Share.Name + " already exists in " + Where);
    Doc.CreateService(Share.Name);
    for (const auto& [key, value] : Share.Values) {
        // net stores only what its Samba knows: a key this catalogue lacks (none loaded) goes in as it is.
        if (const SambaParameter* parameter = Catalogue.Find(key))
            WriteParameter(Doc.WorkFile(), Share.Name, Catalogue, *parameter, value);
        else
            ProfileFile(Doc.WorkFile()).WriteString(Share.Name, key, value);
    }
    Doc.Flush();
    // The values went to the work file and not through a method of Doc, so the change is marked
    // here.
    Doc.SetModified();
}

} // namespace vellicor
