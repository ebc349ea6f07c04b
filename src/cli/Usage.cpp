#include "Usage.h"

namespace vellicor::cli {

const char* const UsageText =
    "Usage: vellicor-conf COMMAND FILE [ARGUMENTS]\n"
    "Reads and edits a Samba configuration file (smb.conf) with the parameter model of Vellicor.\n"
    "\n"
    "Commands:\n"
    "  list FILE                      one line per section: name, path and comment, TAB-separated\n"
    "  show FILE [SECTION]            the global settings, or every setting of SECTION (values\n"
    "                                 of the global section included), one \"key = value\" a line\n"
    "  set FILE SECTION KEY=VALUE...  sets parameters of SECTION and saves FILE; in the global\n"
    "                                 section global and per-service keys, elsewhere per-service keys\n"
    "  resave FILE OUT                opens FILE and saves it as OUT without changing a setting\n"
    "  --help                         shows this text\n"
    "\n"
    "KEY is any name of a known parameter, synonyms included, in any case. VALUE is its text in\n"
    "the file: yes/no/true/false/1/0 for flags, a whole number (or $hexadecimal) for numbers,\n"
    "one to four octal digits for masks, one character for \"mangling char\".\n"
    "\n"
    "Exit status: 0 done, 1 error (a one-line message on stderr; FILE is left as it was),\n"
    "2 wrong usage.\n";

} // namespace vellicor::cli
