#include "Usage.h"

namespace vellicor::cli {

const char* const UsageText =
    "Usage: vellicor-conf COMMAND FILE [ARGUMENTS] [OPTIONS]\n"
    "Reads and edits a Samba configuration file (smb.conf) with the parameter model of Vellicor.\n"
    "\n"
    "Commands that read (FILE may be - for standard input):\n"
    "  list FILE [--json]             one line per section: name, path and comment, TAB-separated\n"
    "  show FILE [SECTION] [--json]   the global settings, or every setting of SECTION as the\n"
    "                                 server has it (inherited values and Samba's defaults\n"
    "                                 included), one \"key = value\" a line, then every other key\n"
    "                                 the section sets\n"
    "  get FILE SECTION KEY [--json]  the value Samba would use, alone on one line\n"
    "Commands that write FILE (nothing is printed on success unless --verbose):\n"
    "  set FILE SECTION KEY=VALUE...  sets parameters of SECTION; in the global section global and\n"
    "                                 per-service keys, elsewhere per-service keys\n"
    "  unset FILE SECTION KEY...      removes every line of each key and its synonyms: the value\n"
    "                                 is inherited again\n"
    "  add FILE NAME [KEY=VALUE...]   a new section at the end of the file\n"
    "  delete FILE NAME [--force]     removes the section; global, homes and printers need --force\n"
    "  copy FILE NAME [NEWNAME]       duplicates the section (as \"Copy of NAME\" without NEWNAME)\n"
    "  rename FILE OLD NEW [--force]  renames the section with every line of it; onto a section\n"
    "                                 that exists only with --force, which replaces it; the global\n"
    "                                 section is copied, not renamed\n"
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
    "Examples:\n"
    "  vellicor-conf add smb.conf data path=/srv/data \"read only=no\"\n"
    "  vellicor-conf get smb.conf data \"read only\"\n"
    "  vellicor-conf show --json smb.conf data\n"
    "  vellicor-conf unset smb.conf data comment\n"
    "  vellicor-conf copy smb.conf data archive\n"
    "  vellicor-conf rename smb.conf archive old-data\n"
    "  vellicor-conf delete smb.conf old-data\n"
    "\n"
    "--json prints one JSON document: list {\"sections\": [{\"name\", \"path\", \"comment\"}]};\n"
    "show {\"section\", \"parameters\": [V...], \"other\": [V...]}; get V, with \"section\"; where V is\n"
    "{\"name\": canonical name, \"spelt\": the key as the file spells it or null, \"value\",\n"
    "\"from\": \"section\", \"global\" or \"default\"}.\n"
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
