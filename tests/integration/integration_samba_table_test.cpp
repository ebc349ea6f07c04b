// One "set" against Samba's reading of the file: testparm sees the value set, the file changes in
// exactly the intended lines, and "show" reads the file before and after as testparm does.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "integration_InProcess.h"
#include "integration_Process.h"
#include "integration_Samba.h"

namespace vellicor::integration {
namespace {

// The lines a set replaces: from line at (1-based), remove lines go and insert come in their place.
struct Edit {
    size_t at = 0;
    size_t remove = 0;
    std::vector<std::string> insert;
};
const Edit NoChange{};

std::string Apply(const std::string& text, const Edit& edit) {
    if (edit.at == 0) return text;
    std::vector<std::string> lines = SplitLines(text);
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(edit.at - 1);
    lines.erase(first, first + static_cast<std::ptrdiff_t>(edit.remove));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(edit.at - 1), edit.insert.begin(), edit.insert.end());
    std::string result;
    for (const std::string& line : lines) result += line + "\n";
    // A file whose last line has no line feed keeps it so.
    if (!text.empty() && text.back() != '\n' && !result.empty()) result.pop_back();
    return result;
}

struct Case {
    const char* name;
    std::string text;
    std::string section;  // as vellicor-conf and testparm are given it
    std::string key;      // the primary name, as show and testparm print it
    std::string value;
    std::string samba;    // testparm's value after the set
    Edit change;
    bool refused = false;  // exit status 1, the file as it was
    std::string given{};   // the key as the command is given it, when not the primary name
    std::string command = "set";  // or "add", which makes the section with the value
    std::vector<std::string> earlier{};  // KEY=VALUE arguments given before the key's own
};

const std::string Share = "[global]\n   workgroup = W\n[data]\n   path = /srv\n";

const std::string DomainController =
    "[global]\n   workgroup = W\n   server role = active directory domain controller\n   realm = ad.example.com\n"
    "[data]\n   path = /srv\n";

// Stands in a case's text for the path of a file that holds IncludedText.
const std::string IncludedMark = "@included@";
const std::string IncludedText = "   browseable = no\n";

// [data] copies [other], which is not browseable.
const std::string Copies =
    "[global]\n   workgroup = W\n[other]\n   path = /srv/o\n   browseable = no\n[data]\n   copy = other\n   path = /srv/d\n";

const Case Cases[] = {
    // Which section is the global one, and where a global key goes.
    {"[global]", "[global]\n   workgroup = A\n[data]\n   path = /srv\n", "global", "workgroup", "X", "X",
     {2, 1, {"   workgroup = X"}}},
    {"[globals]", "[globals]\n   workgroup = B\n[data]\n   path = /srv\n", "global", "workgroup", "X", "X",
     {2, 1, {"   workgroup = X"}}},
    {"[GLOBAL]", "[GLOBAL]\n   workgroup = C\n[data]\n   path = /srv\n", "global", "workgroup", "X", "X",
     {2, 1, {"   workgroup = X"}}},
    {"key before any header", "   workgroup = D\n[data]\n   path = /srv\n", "global", "workgroup", "X", "X",
     {1, 1, {"   workgroup = X"}}},
    {"key before any header and a later [global]",
     "workgroup = D\n[data]\n   path = /srv\n[global]\n   security = user\n", "global", "workgroup", "X", "X",
     {1, 1, {"workgroup = X"}}},
    {"no global section", "[data]\n   path = /srv\n", "global", "workgroup", "X", "X",
     {1, 0, {"[global]", "   workgroup = X", ""}}},
    // A comment right above the first header introduces that section: the new one goes before it.
    {"no global section, a comment first", "# shares\n[data]\n   path = /srv\n", "global", "workgroup", "X", "X",
     {1, 0, {"[global]", "   workgroup = X", ""}}},
    // Section names are not trimmed.
    {"[x] beside [ x ]",
     "[global]\n   workgroup = W\n[ x ]\n   comment = spaced\n   path = /s\n[x]\n   comment = plain\n   path = /p\n",
     "x", "comment", "new", "new", {7, 1, {"   comment = new"}}},
    {"[ x ] beside [x]",
     "[global]\n   workgroup = W\n[ x ]\n   comment = spaced\n   path = /s\n[x]\n   comment = plain\n   path = /p\n",
     " x ", "comment", "new", "new", {4, 1, {"   comment = new"}}},
    // Section names match as Samba matches them: blanks inside fold, its upper case.
    {"[a  b] asked as a b", "[global]\n   workgroup = W\n[a  b]\n   path = /ab\n", "a b", "comment", "new", "new",
     {5, 0, {"   comment = new"}}},
    {"[\xc3\xbc" "bung] asked as \xc3\x9c" "BUNG", "[global]\n   workgroup = W\n[\xc3\xbc" "bung]\n   path = /u\n",
     "\xc3\x9c" "BUNG", "comment", "new", "new", {5, 0, {"   comment = new"}}},
    {"[\xc5\xbf] beside [S]", "[global]\n   workgroup = W\n[\xc5\xbf]\n   path = /long\n[S]\n   path = /plain\n",
     "S", "comment", "new", "new", {7, 0, {"   comment = new"}}},
    {"[S] beside [\xc5\xbf]", "[global]\n   workgroup = W\n[\xc5\xbf]\n   path = /long\n[S]\n   path = /plain\n",
     "\xc5\xbf", "comment", "new", "new", {5, 0, {"   comment = new"}}},
    // What Samba loads with the file: a section copied, a section of an included file.
    {"copy = gives the values the section does not set, so a line of the same value is not needed",
     "[global]\n   workgroup = W\n[src]\n   path = /src\n   browseable = no\n   comment = src\n[data]\n"
     "   comment = own\n   copy = src\n   guest ok = yes\n",
     "data", "browseable", "no", "No", NoChange},
    {"copy = under the section's own line", "[global]\n   workgroup = W\n[src]\n   path = /src\n   comment = src\n[data]\n"
     "   comment = own\n   copy = src\n", "data", "comment", "new", "new", {7, 1, {"   comment = new"}}},
    {"a section only an included file holds",
     "[global]\n   workgroup = W\n   include = " VELLICOR_TEST_DATA "/included-share.conf\n[data]\n   path = /srv\n",
     "included", "comment", "new", "from an included file", NoChange, true},
    // A share gets only the global values that come before its header.
    {"share before the global section's read only", "[data]\n   path = /srv\n[global]\n   read only = no\n",
     "data", "read only", "no", "No", {3, 0, {"   read only = no"}}},
    // Samba applies the last line that sets a key.
    {"key twice", "[data]\n   path = /srv\n   comment = one\n   comment = two\n", "data", "comment", "new", "new",
     {4, 1, {"   comment = new"}}},
    {"read only and writable", "[data]\n   path = /srv\n   read only = no\n   writable = no\n", "data",
     "read only", "no", "No", {4, 1, {"   writable = yes"}}},
    {"header twice, key in the second",
     "[data]\n   path = /a\n   comment = one\n[other]\n   path = /o\n[data]\n   comment = two\n", "data", "comment",
     "new", "new", {7, 1, {"   comment = new"}}},
    {"header twice, key in the first only",
     "[data]\n   path = /a\n   comment = one\n[other]\n   path = /o\n[data]\n   comment = two\n", "data", "path",
     "/b", "/b", {2, 1, {"   path = /b"}}},
    {"section ending in an include",
     "[data]\n   path = /srv\n   include = /nonexistent/vellicor-extra.conf\n[next]\n   path = /n\n", "data",
     "comment", "new", "new", {3, 0, {"   comment = new"}}},
    // Absent keys have Samba's defaults, so setting the other value writes it.
    {"preserve case", Share, "data", "preserve case", "no", "No", {5, 0, {"   preserve case = no"}}},
    {"wide links", Share, "data", "wide links", "yes", "Yes", {5, 0, {"   wide links = yes"}}},
    {"create mask", Share, "data", "create mask", "0755", "0755", {5, 0, {"   create mask = 0755"}}},
    {"load printers", Share, "global", "load printers", "no", "No", {3, 0, {"   load printers = no"}}},
    // Flags in Samba's spellings.
    {"read only = on", "[data]\n   path = /srv\n   read only = on\n", "data", "read only", "no", "No",
     {3, 1, {"   read only = no"}}},
    {"browseable=off", "[data]\n   path = /srv\n", "data", "browseable", "off", "No", {3, 0, {"   browseable = no"}}},
    // Numbers as Samba reads them: leading digits, hexadecimal and octal prefixes.
    {"max connections", "[data]\n   path = /srv\n", "data", "max connections", "12", "12",
     {3, 0, {"   max connections = 12"}}},
    {"max connections = 12abc", "[data]\n   path = /srv\n   max connections = 12abc\n", "data", "max connections",
     "5", "5", {3, 1, {"   max connections = 5"}}},
    {"max connections = 0x40", "[data]\n   path = /srv\n   max connections = 0x40\n", "data", "max connections",
     "5", "5", {3, 1, {"   max connections = 5"}}},
    {"max connections = 017", "[data]\n   path = /srv\n   max connections = 017\n", "data", "max connections",
     "5", "5", {3, 1, {"   max connections = 5"}}},
    // A value ending in a backslash would continue onto the next line.
    {"value ending in a backslash", "[data]\n   path = /srv\n   comment = old\n", "data", "comment", "share \\",
     "old", NoChange, true},
    {"continued value", "[data]\n   path = /srv\n   comment = a \\\nb\n", "data", "comment", "new", "new",
     {3, 2, {"   comment = new"}}},
    // An empty value is a value: the share does not take the global section's.
    {"empty comment", "[global]\n   comment = G\n[data]\n   path = /srv\n   comment =\n", "data", "comment", "", "",
     NoChange},
    // A continued last line without a line feed keeps its final "\" as Samba reads it.
    {"continued last line without a line feed", "[data]\n   path = /srv\n   comment = a \\", "data", "comment",
     "new", "new", {3, 1, {"   comment = new"}}},
    // Flags whose Samba default is neither yes nor no ("Auto", "illegal"): the other word is a change.
    {"domain master = no", Share, "global", "domain master", "no", "No", {3, 0, {"   domain master = no"}}},
    {"preferred master = no", Share, "global", "preferred master", "no", "No", {3, 0, {"   preferred master = no"}}},
    {"case sensitive = no", Share, "data", "case sensitive", "no", "No", {5, 0, {"   case sensitive = no"}}},
    {"strict locking = no", Share, "data", "strict locking", "no", "No", {5, 0, {"   strict locking = no"}}},
    {"mangled names = yes", Share, "data", "mangled names", "yes", "yes", {5, 0, {"   mangled names = yes"}}},
    {"add with casesignames = false", Share, "new", "case sensitive", "false", "No",
     {5, 0, {"", "[new]", "   casesignames = false"}}, false, "casesignames", "add"},
    // The flag's own words in the file, then yes or no.
    {"strict locking = auto, then no", Share + "   strict locking = auto\n", "data", "strict locking", "no", "No",
     {5, 1, {"   strict locking = no"}}},
    {"mangled names = illegal, then yes", Share + "   mangled names = illegal\n", "data", "mangled names", "yes",
     "yes", {5, 1, {"   mangled names = yes"}}},
    // A synonym goes to the line of its group that Samba applies, whatever name that line has.
    {"protocol beside server max protocol", "[global]\n   server max protocol = SMB3\n[data]\n   path = /srv\n",
     "global", "server max protocol", "NT1", "NT1", {2, 1, {"   server max protocol = NT1"}}, false, "protocol"},
    {"socket address beside nbt client socket address",
     "[global]\n   nbt client socket address = 10.0.0.1\n[data]\n   path = /srv\n", "global",
     "nbt client socket address", "10.0.0.2", "10.0.0.2", {2, 1, {"   nbt client socket address = 10.0.0.2"}}, false,
     "socket address"},
    // Samba's class decides: global parameters stay out of a share, share parameters go into one.
    {"guest account in a share", Share, "data", "guest account", "bob", "nobody", NoChange, true},
    {"dfree command in a share", Share, "data", "dfree command", "/bin/df-share", "/bin/df-share",
     {5, 0, {"   dfree command = /bin/df-share"}}},
    {"printing in a share", Share, "data", "printing", "bsd", "bsd", {5, 0, {"   printing = bsd"}}},
    {"socket options", Share, "global", "socket options", "SO_KEEPALIVE", "SO_KEEPALIVE",
     {3, 0, {"   socket options = SO_KEEPALIVE"}}},
    // What Samba sets after loading a section, whatever the file says.
    {"printable = no in [printers]", "[global]\n   workgroup = W\n[printers]\n   path = /var/spool\n   printable = yes\n",
     "printers", "printable", "no", "Yes", NoChange, true},
    {"available = yes without a path", "[global]\n   workgroup = W\n[data]\n   comment = c\n   available = no\n",
     "data", "available", "yes", "No", NoChange, true},
    {"browseable = yes in [printers]", "[global]\n   workgroup = W\n[printers]\n   path = /var/spool\n   browseable = no\n",
     "printers", "browseable", "yes", "No", NoChange, true},
    {"available = no in a share without a path", "[global]\n   workgroup = W\n[data]\n   comment = c\n", "data",
     "available", "no", "No", {5, 0, {"   available = no"}}},
    // A share's printing line sets its print commands anew; a command after it stands.
    {"lpq command after printing = bsd", "[global]\n   workgroup = W\n[p]\n   path = /tmp\n   printing = bsd\n", "p",
     "lpq command", "mine", "mine", {6, 0, {"   lpq command = mine"}}},
    {"print command before printing = bsd",
     "[global]\n   workgroup = W\n[p]\n   path = /tmp\n   print command = old\n   printing = bsd\n", "p",
     "print command", "new", "lpr -r -P'%p' %s", NoChange, true},
    // A style without commands to pause and resume leaves them as they were.
    {"lppause command before printing = bsd",
     "[global]\n   workgroup = W\n[p]\n   path = /tmp\n   lppause command = old\n   printing = bsd\n", "p",
     "lppause command", "new", "new", {5, 1, {"   lppause command = new"}}},
    {"printing = cups over the global print command",
     "[global]\n   workgroup = W\n   print command = /bin/g %s\n[p]\n   path = /tmp\n   printing = cups\n", "p",
     "print command", "/bin/p %s", "/bin/p %s", {7, 0, {"   print command = /bin/p %s"}}},
    // The realm in capitals, a credit limit below one as the default.
    {"realm in small letters", Share, "global", "realm", "example.com", "EXAMPLE.COM", {3, 0, {"   realm = example.com"}}},
    {"smb2 max credits = -1", Share, "global", "smb2 max credits", "-1", "8192", NoChange, true},
    // What the role of an active directory domain controller sets.
    {"map archive in [global] of a domain controller", DomainController, "global", "map archive", "yes", "No", NoChange,
     true},
    {"map archive in a share of a domain controller", DomainController, "data", "map archive", "yes", "Yes",
     {7, 0, {"   map archive = yes"}}},
    {"passdb backend of a domain controller", DomainController, "global", "passdb backend", "tdbsam", "samba_dsdb",
     NoChange, true},
    {"store dos attributes in [global] of a domain controller", DomainController, "global", "store dos attributes",
     "no", "Yes", NoChange, true},
    {"store dos attributes in a share of a domain controller", DomainController, "data", "store dos attributes", "no",
     "No", {7, 0, {"   store dos attributes = no"}}},
    // A domain's security makes the server a member, whatever role the file names.
    {"passdb backend of a domain controller with security = ads",
     "[global]\n   workgroup = W\n   server role = active directory domain controller\n   security = ads\n"
     "   realm = ad.example.com\n[data]\n   path = /srv\n",
     "global", "passdb backend", "smbpasswd", "smbpasswd", {6, 0, {"   passdb backend = smbpasswd"}}},
    {"vfs objects of a domain controller's share", DomainController, "data", "vfs objects", "recycle", "recycle",
     {7, 0, {"   vfs objects = recycle"}}},
    // A list that begins with "+x" or "-x" edits the list before it; an empty one keeps it.
    {"server services = +smb -s3fs", Share, "global", "server services", "+smb -s3fs",
     "rpc, nbt, wrepl, ldap, cldap, kdc, drepl, winbindd, ntp_signd, kcc, dnsupdate, dns, smb",
     {3, 0, {"   server services = +smb -s3fs"}}},
    {"server services = smb, -s3fs", Share, "global", "server services", "smb, -s3fs", "smb, -s3fs",
     {3, 0, {"   server services = smb, -s3fs"}}},
    {"ntvfs handler = -unixuid in a share", Share, "data", "ntvfs handler", "-unixuid", "default",
     {5, 0, {"   ntvfs handler = -unixuid"}}},
    {"empty dcerpc endpoint servers", Share, "global", "dcerpc endpoint servers", "",
     "epmapper, wkssvc, samr, netlogon, lsarpc, drsuapi, dssetup, unixinfo, browser, eventlog6, backupkey, dnsserver",
     NoChange, true},
    // What a section copies is what it has without a line of its own; a line before the copy line
    // gives way to what the copy brings.
    {"browseable = yes over what a copy gives", Copies, "data", "browseable", "yes", "Yes",
     {9, 0, {"   browseable = yes"}}},
    {"browseable = no before a copy of yes",
     "[global]\n   workgroup = W\n[other]\n   path = /srv/o\n[data]\n   browseable = no\n   copy = other\n", "data",
     "browseable", "yes", "Yes", {6, 1, {}}},
    {"add with a copy and a value over it", "[global]\n   workgroup = W\n[other]\n   path = /srv/o\n   browseable = no\n",
     "new", "browseable", "yes", "Yes", {6, 0, {"", "[new]", "   copy = other", "   browseable = yes"}}, false, "", "add",
     {"copy=other"}},
    // A new line goes before the include that ends the section, whose file then sets the value again.
    {"browseable = yes before an included no",
     "[global]\n   workgroup = W\n[data]\n   path = /srv/d\n   include = " + IncludedMark + "\n", "data", "browseable",
     "yes", "No", NoChange, true},
    // A size as Samba reads it.
    {"max log size = 2047M", Share, "global", "max log size", "2047M", "2146435072",
     {3, 0, {"   max log size = 2146435072"}}},
};

class SambaTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        testparm = FindTestparm();
        if (testparm.empty())
            GTEST_SKIP() << "testparm is not installed (Debian package samba-common-bin)";
        std::filesystem::create_directory(work.Path() / "tmp");
        if (catalogue.Empty()) GTEST_SKIP() << "no catalogue from testparm: " << catalogue.Note();
    }
    Result Conf(const std::vector<std::string>& args) {
        return integration::Conf(args, (work.Path() / "tmp").string());
    }
    // testparm's value of one parameter.
    std::string Samba(const std::string& file, const std::string& section, const std::string& key) {
        Result r = integration::Run({testparm, "-s", "--section-name", section, "--parameter-name", key, file}, "");
        // A global parameter has no value of a share's own: the share has the global section's.
        if (r.status != 0 && (r.out + r.err).find("unknown for section " + section) != std::string::npos)
            r = integration::Run({testparm, "-s", "--section-name", "global", "--parameter-name", key, file}, "");
        EXPECT_EQ(r.status, 0) << "testparm: " << r.err;
        return r.out.empty() || r.out.back() != '\n' ? r.out : r.out.substr(0, r.out.size() - 1);
    }
    // vellicor-conf's value of one parameter: as show lists it, else as get gives it. The two run in
    // this process (integration_InProcess.h): a row's set is the program itself, and two to four more
    // starts of it a row were most of the test's time.
    std::string Shown(const std::string& file, const std::string& section, const std::string& key) {
        const ScratchFilesIn scratch((work.Path() / "tmp").string());
        const Result r = ShowHere(file, section == "global" ? std::nullopt : std::optional<std::string>(section));
        EXPECT_EQ(r.status, 0) << "show: " << r.err;
        const auto shown = ParseShow(r.out);
        if (shown.count(key)) return ShowValue(shown, key);
        const Result got = GetHere(file, section, key);
        EXPECT_EQ(got.status, 0) << "get: " << got.err;
        return got.out.empty() ? got.out : got.out.substr(0, got.out.size() - 1);
    }

    std::string testparm;
    CatalogueAsTheProgramLoadsIt catalogue;
    TempFolder files;
    TempFolder work;
};

// One value as get prints it, against testparm's text for the same file.
struct Printed {
    const char* name;
    std::string text;
    std::string section;
    std::string key;
    std::string expected{};  // only where testparm is no oracle: its value, else testparm's
};

const Printed PrintedCases[] = {
    {"a mask with a fourth digit", "[data]\n   path = /s\n   create mask = 1777\n", "data", "create mask"},
    {"a mask of 0", "[data]\n   path = /s\n   create mask = 0\n", "data", "create mask"},
    {"a negative mask", "[data]\n   path = /s\n   directory mask = -5\n", "data", "directory mask"},
    {"a mask of -1", "[data]\n   path = /s\n   force create mode = -1\n", "data", "force create mode"},
    {"a size with a blank before its unit", "[global]\n   max log size = 5 k\n", "global", "max log size"},
    {"a size in M after a tab", "[global]\n   max log size = 3\tm\n", "global", "max log size"},
    {"a size in T", "[global]\n   max log size = 0 T\n", "global", "max log size"},
    {"a command list", "[global]\n   interfaces = eth0, lo  eth1;eth2\n", "global", "interfaces"},
    {"a command list with a quoted blank", "[global]\n   hosts allow = a\"b c\"d, e\n", "global", "hosts allow"},
    {"a list", "[global]\n   server services = s3fs, rpc;nbt \"a b\"\n", "global", "server services"},
    {"a share's command list", "[data]\n   path = /s\n   valid users = \"john smith\", @g\n", "data", "valid users"},
    {"the workgroup", "[global]\n   workgroup = mygroup\n", "global", "workgroup"},
    {"the workgroup in UTF-8", "[global]\n   workgroup = caf\xc3\xa9\n", "global", "workgroup"},
    {"the netbios name", "[global]\n   netbios name = host1\n", "global", "netbios name"},
    {"the realm", "[global]\n   realm = example.com\n", "global", "realm"},
    {"an enumeration in its list's case", "[global]\n   security = user\n", "global", "security"},
    {"an enumeration whose no is off", "[global]\n   smbd profiling level = off\n", "global", "smbd profiling level"},
    {"a flag", "[data]\n   path = /s\n   read only = off\n", "data", "read only"},
    {"a module's option from [global]", "[global]\n   acl_xattr:ignore system acls = yes\n[data]\n   path = /s\n", "data",
     "acl_xattr:ignore system acls"},
    {"a module's option from a [global] after the share", "[data]\n   path = /s\n[global]\n   Foo : Bar = x\n", "data",
     "foo:bar"},
    {"a module's option of the share's own", "[global]\n   foo:bar = g\n[data]\n   path = /s\n   foo:bar = own\n", "data",
     "foo:bar"},
    {"include", "[data]\n   path = /s\n   include = /nonexistent/vellicor-extra.conf\n", "data", "include"},
    // A share "auto services" adds for a user, made from [homes].
    {"the path of a share auto services adds", "[global]\n   auto services = root\n[homes]\n   read only = no\n", "root",
     "path"},
    {"[homes]'s value in a share auto services adds", "[global]\n   preload = root\n[homes]\n   read only = no\n",
     "root", "read only"},
    {"[homes]'s comment in a share auto services adds",
     "[global]\n   auto services = root\n[homes]\n   comment = Home\n", "root", "comment"},
    // testparm prints the level it runs at; smbd's default is 0, and the file's level is the file's.
    {"log level not set", "[global]\n   workgroup = W\n", "global", "log level", "0"},
    {"log level set", "[global]\n   log level = 3\n", "global", "log level", "3"},
};

TEST_F(SambaTableTest, GetPrintsWhatTestparmPrints) {
    for (const Printed& c : PrintedCases) {
        SCOPED_TRACE(c.name);
        const std::string file = files.Write("printed.conf", c.text);
        const Result got = Conf({"get", file, c.section, c.key});
        ASSERT_EQ(got.status, 0) << got.err;
        const std::string expected = c.expected.empty() ? Samba(file, c.section, c.key) : c.expected;
        EXPECT_EQ(got.out, expected + "\n");
    }
}

TEST_F(SambaTableTest, SetChangesWhatSambaReadsAndOnlyTheIntendedLines) {
    for (const Case& c : Cases) {
        const std::string given = c.given.empty() ? c.key : c.given;
        SCOPED_TRACE(std::string(c.name) + ": " + c.command + " [" + c.section + "] " + given + "=" + c.value);
        std::string text = c.text;
        if (const auto mark = text.find(IncludedMark); mark != std::string::npos)
            text.replace(mark, IncludedMark.size(), files.Write("included.conf", IncludedText));
        const std::string intended = Apply(text, c.change);
        // The table holds Samba's reading: testparm gives it for the file as it should become.
        const std::string sambaIntended = Samba(files.Write("intended.conf", intended), c.section, c.key);
        EXPECT_EQ(sambaIntended, c.samba) << "table";

        const std::string file = files.Write("smb.conf", text);
        if (c.command == "set") {
            EXPECT_EQ(Shown(file, c.section, c.key), Samba(file, c.section, c.key)) << "show before the set";
        }

        std::vector<std::string> args = {c.command, file, c.section};
        args.insert(args.end(), c.earlier.begin(), c.earlier.end());
        args.push_back(given + "=" + c.value);
        const Result r = Conf(args);
        const std::string now = ReadBytes(file);
        if (c.refused) {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(SplitLines(r.err).size(), 1u) << r.err;
            EXPECT_EQ(now, text) << LineDiff(text, now);
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(now, intended) << "change made:\n" << LineDiff(text, now) << "intended:\n" << LineDiff(text, intended);
        // The same bytes as the intended file read the same: testparm is asked again only where they differ.
        const std::string sambaAfter = now == intended ? sambaIntended : Samba(file, c.section, c.key);
        EXPECT_EQ(sambaAfter, c.samba) << "testparm after the set";
        EXPECT_EQ(Shown(file, c.section, c.key), sambaAfter) << "show after the set";
    }
}

} // namespace
} // namespace vellicor::integration
