/*
 * Picks names for new and copied services and tells which names are reserved or cannot stand in a
 * section header.
 */
#include "ServiceNames.h"

#include <cstdint>

#include "Model.h"
#include "TextHelpers.h"

namespace vellicor {

bool IsReservedName(const std::string& Name) {
    const std::string upper = UpperAscii(Name);
    return IsGlobalSection(Name) || upper == "HOMES" || upper == "PRINTERS";
}

std::string NextNewServiceName(const std::vector<std::string>& Captions) {
    static const std::string Prefix = "NEWSERVICE";
    int32_t highest = 0;
    for (const std::string& caption : Captions) {
        if (UpperAscii(caption).compare(0, Prefix.size(), Prefix) != 0) continue;
        // With NewService and NewService4 the rests count as 0 and 4, which raise highest to 1 and
        // then 5: the result is NewService5.
        const int32_t number = ReadInteger(caption.substr(Prefix.size()));
        // The next free number; at the largest number there is no next one.
        if (number >= highest && number < INT32_MAX) highest = number + 1;
    }
    return highest == 0 ? "NewService" : "NewService" + std::to_string(highest);
}

std::string FreeCopyName(const std::string& Proposed, const std::function<bool(const std::string&)>& Taken) {
    std::string name = Proposed;
    // Built from Proposed again at each try, so the numbers do not pile up.
    for (long n = 2; Taken(name); ++n) name = InsertAt(std::to_string(n) + " ", Proposed, 6);
    return name;
}

bool IsUsableServiceName(const std::string& Name) {
    // The explicit length 5 keeps the NUL in the set; without it the string would end there.
    return Name.find_first_not_of(" \t") != std::string::npos &&
           Name.find_first_of(std::string("]\r\n\x1a\0", 5)) == std::string::npos;
}

} // namespace vellicor
