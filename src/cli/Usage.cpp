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

std::string Quoted(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            quoted += "\\x";
            quoted += hex[byte >> 4];
            quoted += hex[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

} // namespace vellicor::cli
