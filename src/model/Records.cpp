#include "Records.h"

namespace vellicor {

TGlobalSettings Globals{};
TServiceRecord CurrentService{};
TServiceRecord DefaultService{};

} // namespace vellicor
