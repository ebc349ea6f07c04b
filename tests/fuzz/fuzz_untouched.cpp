/*
 * Builds one fuzz target around CheckUntouchedRoundTrip, adding no logic here.
 */
#include "FuzzChecks.h"
#include "FuzzMain.h"

VELLICOR_FUZZ_TARGET(vellicor::fuzz::CheckUntouchedRoundTrip)
