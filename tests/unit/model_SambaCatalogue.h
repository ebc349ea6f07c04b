/*
 * Builds Samba parameter catalogues for tests in two ways. The excerpt is assembled by hand,
 * afresh at each call, from small lambdas that fill in one parameter record each; the whole
 * catalogue is parsed from two recorded testparm outputs and then shared. Building or fetching a
 * catalogue installs nothing: the scope class does that, and for the excerpt alone. Its end
 * installs an empty catalogue rather than the one installed before, so scopes must not be nested:
 * the inner one's end would leave the outer one without parameters.
 */
#pragma once
// A few parameters as Samba 4.17's testparm describes them (types, synonyms, defaults), installed for
// the tests that check the model against the server's own defaults. RAII: the empty catalogue is back
// when the scope ends.
#include <string>
#include <vector>

#include "ParameterCatalogue.h"
#include "TestparmOutput.h"
#include "model_TestFiles.h"

namespace vellicor::test {

inline ParameterCatalogue Samba417Excerpt() {
    using T = SambaType;
    auto local = [](std::string name, T type, std::string value, std::vector<std::string> words = {}) {
        SambaParameter p;
        p.Name = std::move(name);
        p.Type = type;
        p.Default = std::move(value);
        p.EnumWords = std::move(words);
        return p;
    };
    auto global = [&](std::string name, T type, std::string value, std::vector<std::string> words = {}) {
        SambaParameter p = local(std::move(name), type, std::move(value), std::move(words));
        p.Global = true;
        return p;
    };
    // The parameter comes in by value, so the original stays as it was and the synonym inherits
    // its default, words and Global flag. SynonymOf must be taken before Name is overwritten, or
    // the synonym would point to itself. An inverse synonym keeps the default as the original
    // states it: "writeable" becomes a BoolRev that refers to "read only" and still carries "Yes".
    auto synonym = [](SambaParameter p, std::string name, bool inverse = false) {
        p.SynonymOf = p.Name;
        p.Name = std::move(name);
        p.Synonym = true;
        p.Inverse = inverse;
        if (inverse) p.Type = SambaType::BoolRev;
        return p;
    };
    const std::vector<std::string> flagOrAuto{"No", "False", "0", "Yes", "True", "1", "Auto"};
    const SambaParameter readOnly = local("read only", T::Bool, "Yes");
    const SambaParameter createMask = local("create mask", T::Octal, "0744");
    const SambaParameter guestOk = local("guest ok", T::Bool, "No");
    const SambaParameter logLevel = global("log level", T::String, "1");
    const SambaParameter caseSensitive = local("case sensitive", T::Enum, "Auto", flagOrAuto);
    return ParameterCatalogue(
        "4.17-excerpt",
        {readOnly, synonym(readOnly, "writeable", true), synonym(readOnly, "writable", true),
         synonym(readOnly, "write ok", true), createMask, synonym(createMask, "create mode"), guestOk,
         synonym(guestOk, "public"), logLevel, synonym(logLevel, "debuglevel"), caseSensitive,
         synonym(caseSensitive, "casesignames"),
         local("browseable", T::Bool, "Yes"), local("comment", T::String, ""), local("path", T::String, ""),
         local("preserve case", T::Bool, "Yes"), local("wide links", T::Bool, "No"),
         local("mangling char", T::Char, "~"), local("default case", T::Enum, "lower", {"lower", "upper"}),
         local("vfs objects", T::CmdList, ""), local("max connections", T::Integer, "0"),
         global("load printers", T::Bool, "Yes"), global("max log size", T::Bytes, "5000"),
         global("wins support", T::Bool, "No"), global("workgroup", T::UString, "WORKGROUP"),
         global("security", T::Enum, "AUTO", {"AUTO", "USER", "DOMAIN", "ADS"}),
         global("domain master", T::Enum, "Auto", flagOrAuto),
         global("server min protocol", T::Enum, "SMB2_02", {"default", "SMB2", "SMB3", "NT1", "CORE"})});
}

// Samba 4.17's whole catalogue, as its testparm printed it (the files in tests/data).
inline const ParameterCatalogue& Samba417() {
    // Both files are read at the first call only; later calls get the same object, and the
    // reference holds until the program ends.
    static const ParameterCatalogue catalogue = [] {
        const std::string data = std::string(VELLICOR_TEST_DATA) + "/";
        return MakeCatalogue("4.17", testfiles::ReadBytes(data + "testparm-4.17-show-all-parameters.txt"),
                             testfiles::ReadBytes(data + "testparm-4.17-defaults.txt"));
    }();
    return catalogue;
}

class InstalledSambaExcerpt {
public:
    InstalledSambaExcerpt() { InstallParameters(Samba417Excerpt()); }
    ~InstalledSambaExcerpt() { InstallParameters(ParameterCatalogue()); }
    // A copy's destructor would empty the installed catalogue while the first scope still lives.
    InstalledSambaExcerpt(const InstalledSambaExcerpt&) = delete;
    InstalledSambaExcerpt& operator=(const InstalledSambaExcerpt&) = delete;
};

} // namespace vellicor::test
