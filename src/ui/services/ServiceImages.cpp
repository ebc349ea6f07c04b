#include "ServiceImages.h"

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
