/*
 * Builds the message for a failed save from the target and the reason, ending with what the user
 * can do next.
 */
#include "SaveFailure.h"

namespace vellicor {

std::string SaveFailureText(const std::string& target, const std::string& reason) {
    return target + " could not be saved: " + reason + "\n\nThe file on disk is as it was, and your changes are "
           "still open: save them again when the cause is mended, or choose Save as to write them to another file.";
}

} // namespace vellicor
