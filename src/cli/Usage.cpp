/*
 * Provides the help text that main prints for --help and the quoting that error messages share.
 * Quoted passes its text on to QuotedText, so messages built through either quote alike.
 */
#include "Usage.h"

#include "QuotedText.h"

namespace vellicor::cli {

// A const object at namespace scope is private to its source file unless declared extern first;
// the declaration in Usage.h, included above, is what lets main.cpp link to it. The literals join
// into one string that brings its own line ends, the last included, so main adds none.
const char* const UsageText =
    "Usage: vellicor-conf COMMAND FILE [ARGUMENTS]\n"
    "Reads and edits a Samba configuration file (smb.conf) with the parameter model of Vellicor.\n"
    "\n"
    "Commands:\n"
    "  list FILE                      one line per section: name, path and comment, TAB-separated\n"
    "  show FILE [SECTION]            the global settings, or every setting of SECTION as the\n"
    "                                 server has it (inherited values and Samba's defaults\n"
    "                                 included), one \"key = value\" a line, then every other key\n"
    "                                 the section sets\n"
    "  set FILE SECTION KEY=VALUE...  sets parameters of SECTION and saves FILE; in the global\n"
    "                                 section global and per-service keys, elsewhere per-service keys\n"
    "  resave FILE OUT                opens FILE and saves it as OUT without changing a setting\n"
    "  --help                         shows this text\n"
    "\n"
    "KEY is any parameter the installed Samba knows (or one of Vellicor's own table), synonyms\n"
    "included, in any case. VALUE is its text in the file: yes/no/true/false/on/off/1/0 for flags,\n"
    "one of its words for an enumeration, a whole number (decimal or 0x hexadecimal) for numbers,\n"
    "octal digits for masks, a size such as 64K for sizes, one character for \"mangling char\".\n"
    "A value may not hold a line break, NUL or Ctrl-Z, nor end in \"\\\", which Samba would join\n"
    "with the next line. A value equal to what the section has anyway removes the key.\n"
    "\n"
    "Exit status: 0 done, 1 error (a one-line message on stderr; FILE is left as it was),\n"
    "2 wrong usage.\n";

// Lets code that includes Usage.h quote a name without including QuotedText.h.
std::string Quoted(const std::string& text) { return QuotedText(text); }

} // namespace vellicor::cli
