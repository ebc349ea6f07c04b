#include "StringTable.h"

#include <map>

namespace vellicor {
namespace {

// The texts are UTF-8 in the source.
const std::map<int, const char*> kStrings = {
#include "StringTable.inc"
};

} // namespace

QString LoadStr(int id) {
    const auto found = kStrings.find(id);
    return found == kStrings.end() ? QString() : QString::fromUtf8(found->second);
}

} // namespace vellicor
