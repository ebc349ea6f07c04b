/*
 * Works out names and list images for the service commands from the strings passed in, without
 * reading or changing the document. The checks decide whether a name is reserved or can be used,
 * and the generators find a name that does not clash with the captions or sections given to them.
 * The caller must therefore pass the current names and create the section itself.
 */
#include "SdimainServicesNames.h"

#include "Model.h"
#include "ProfileDocument.h"
#include "TextHelpers.h"

using namespace vellicor;

int ImageIndexOf(const std::string& Name) {
    const std::string upper = UpperAscii(Name);
    if (upper == "PRINTERS") return 4;
    if (IsGlobalSection(Name)) return 2;  // "[globals]" and "[ Global ]" are the global section too
    if (upper == "HOMES") return 3;
    return 0;
}

bool IsReservedName(const std::string& Name) {
    const std::string upper = UpperAscii(Name);
    return IsGlobalSection(Name) || upper == "HOMES" || upper == "PRINTERS";
}

std::string NextNewServiceName(const std::vector<std::string>& Captions) {
    static const std::string Prefix = "NEWSERVICE";
    int32_t highest = 0;
    for (const std::string& caption : Captions) {
        if (UpperAscii(caption).compare(0, Prefix.size(), Prefix) != 0) continue;
        // "NewService4" gives 4 and raises highest to 5; a later "NewService2" leaves it there, so
        // gaps are not filled. A bare "NewService" counts as 0 and leads to "NewService1".
        const int32_t number = ReadInteger(caption.substr(Prefix.size()));
        // The next free number; at the largest number there is no next one.
        if (number >= highest && number < INT32_MAX) highest = number + 1;
    }
    return highest == 0 ? "NewService" : "NewService" + std::to_string(highest);
}

std::string FreeCopyName(const std::string& Proposed, const std::vector<std::string>& Sections) {
    auto taken = [&](const std::string& name) {
        for (const std::string& section : Sections)
            if (SameText(section, name)) return true;
        return false;
    };
    std::string name = Proposed;
    // Each try starts again from Proposed, so the numbers do not pile up: "Copy 3 of X" follows
    // "Copy 2 of X", not "Copy 3 2 of X".
    for (long n = 2; taken(name); ++n) name = InsertAt(std::to_string(n) + " ", Proposed, 6);
    return name;
}

std::string LineValue(const std::vector<std::string>& Lines, const std::string& Key) {
    for (const std::string& line : Lines) {
        const auto equals = line.find('=');
        // The first "=" splits the line, so a value may contain further ones. The first line with
        // a matching key wins.
        if (equals != std::string::npos && NormalKey(line.substr(0, equals)) == NormalKey(Key))
            return line.substr(equals + 1);
    }
    return {};
}

bool IsUsableServiceName(const std::string& Name) {
    return Name.find_first_not_of(" \t") != std::string::npos && Name.find(']') == std::string::npos;
}
