#pragma once
// "apply": one section brought to the state a configuration manager asks for, in one locked read,
// change, check and save: there or gone, renamed or copied from another, its parameters set or unset.
// Only what is not already in force in Samba's reading is changed, so a second run of the same request
// writes nothing. The request is a JSON object on standard input, so that no name or value passes
// through the command line: none can be read as an option, and none shows in another user's ps.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "WriteOptions.h"

namespace vellicor::cli {

// Arguments: [FILE], none for the file the installed Samba reads. Request:
// {"section", "state": "present" or "absent", "parameters": {KEY: VALUE or null}, "rename_to", "copy_from"}.
// Prints the answer as one JSON object on Out: {"path", "changed", "written", "section" (null when
// absent), "before", "after" (the file's text), "backup_file", "warnings", "reloaded", "parameters",
// "other"}. With DryRun nothing is written, but Samba's check runs as for a save. Returns the exit
// status: 0, or 3 when the file was written but Samba was not reloaded; errors are thrown as the
// other commands throw them, with the file left as it was.
int Apply(const std::vector<std::string>& Arguments, std::istream& Request, bool DryRun, const WriteOptions& Write,
          std::ostream& Out);

} // namespace vellicor::cli
