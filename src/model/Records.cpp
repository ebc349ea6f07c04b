/*
 * Defines the shared, mutable settings records, each starting at the built-in defaults.
 */
#include "Records.h"

namespace vellicor {

GlobalSettings Globals{};
ServiceSettings CurrentService{};
ServiceSettings DefaultService{};

} // namespace vellicor
