// The value Samba would use for a parameter of a section, read from the file alone, and the check
// after a write that fails when that is not the value asked for. Samba 4.17's catalogue as its
// testparm printed it; the expected values are that testparm's reading of the same files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Error.h"
#include "TestparmOutput.h"
#include "ValueInEffect.h"
#include "model_SambaCatalogue.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::TempFolder;

using test::Samba417;

struct Reading {
    const char* what;
    std::string text;
    const char* section;
    const char* parameter;  // as asked, any of its names
    // The empty text and nullptr are different answers: "" means that there is a value and it is
    // empty, as for a comment that no line sets, while nullptr means that Meaning must hold
    // nothing, as for a text Samba refuses.
    const char* meaning;    // MeaningOf's form; nullptr: no value
    // A row that leaves this out still checks something: Unsure must then be empty.
    bool unsure = false;    // the file alone cannot tell
};

// The list edits build on what stood before. With "-s3fs, +smb +smb" the start is the default
// list, which the row with the empty text shows in full; -s3fs drops its first element, the first
// +smb puts smb at the end and the second adds nothing. Edits stack through the sections: ntvfs
// handler becomes "unixuid, default, x" by the global +x, and the share's -unixuid leaves
// "default, x". Order counts for includes too: one after the line leaves the value unsure, one
// before it does not, as the later line wins.
const Reading Readings[] = {
    {"a share's own line", "[s]\n   path = /p\n   comment = own\n", "s", "comment", "own"},
    {"the last of two lines", "[s]\n   path = /p\n   comment = one\n   comment = two\n", "s", "comment", "two"},
    {"the last line of a group, under a synonym", "[global]\n   server max protocol = SMB3\n   protocol = NT1\n", "global",
     "server max protocol", "nt1"},
    {"an inverse synonym", "[s]\n   path = /p\n   writable = yes\n", "s", "read only", "no"},
    {"a share takes the global line above its header", "[global]\n   comment = g\n[s]\n   path = /p\n", "s",
     "comment", "g"},
    {"but not one below it", "[s]\n   path = /p\n[global]\n   comment = g\n", "s", "comment", ""},
    {"a flag's third word is its default", "[s]\n   path = /p\n", "s", "case sensitive", "auto"},
    {"a global parameter in a share is ignored", "[s]\n   path = /p\n   guest account = bob\n", "s",
     "guest account", nullptr},
    {"a text Samba refuses is ignored", "[s]\n   path = /p\n   browseable = maybe\n", "s", "browseable", nullptr},
    {"[printers] is printable", "[printers]\n   path = /p\n   printable = no\n", "printers", "printable", "yes"},
    {"[printers] is printable under another case", "[PRINTERS]\n   path = /p\n   print ok = no\n", "printers",
     "print ok", "yes"},
    {"[printers] is not browseable", "[printers]\n   path = /p\n   browseable = yes\n", "printers", "browseable",
     "no"},
    {"a share without a path is unavailable", "[s]\n   comment = c\n   available = yes\n", "s", "available", "no"},
    {"a path from the global section counts", "[global]\n   path = /g\n[s]\n   available = yes\n", "s", "available",
     "yes"},
    {"[homes] needs no path", "[homes]\n   available = yes\n", "homes", "available", "yes"},
    {"client lanman auth needs NTLMv2 off", "[global]\n   client lanman auth = yes\n", "global",
     "client lanman auth", "no"},
    {"client lanman auth with NTLMv2 off", "[global]\n   client NTLMv2 auth = no\n   client lanman auth = yes\n",
     "global", "client lanman auth", "yes"},
    {"client plaintext auth needs lanman", "[global]\n   client NTLMv2 auth = no\n   client plaintext auth = yes\n",
     "global", "client plaintext auth", "no"},
    {"an include after the line", "[s]\n   path = /p\n   comment = c\n   include = /etc/samba/%m.conf\n", "s",
     "comment", "c", true},
    {"an include before the line", "[s]\n   path = /p\n   include = /etc/samba/%m.conf\n   comment = c\n", "s",
     "comment", "c", false},
    {"an include of [global] above the share", "[global]\n   include = /x.conf\n[s]\n   path = /p\n", "s", "comment",
     "", true},
    {"the registry backend", "[global]\n   config backend = registry\n   workgroup = W\n", "global", "workgroup", "W",
     true},
    // A share's printing line sets its print commands; a command after it stands; the global one does not.
    {"a command set by the share's printing line", "[p]\n   path = /p\n   printing = bsd\n", "p", "lpq command",
     "lpq -P'%p'"},
    {"a command before the printing line", "[p]\n   path = /p\n   print command = mine\n   printing = cups\n", "p",
     "print command", ""},
    {"a command after the printing line", "[p]\n   path = /p\n   printing = sysv\n   lpq command = mine\n", "p",
     "lpq command", "mine"},
    {"an inherited command under the share's printing line", "[global]\n   print command = g\n[p]\n   path = /p\n   printing = qnx\n",
     "p", "print command", "lp -r -P%p %s"},
    {"the global printing line", "[global]\n   printing = bsd\n[p]\n   path = /p\n", "p", "print command", ""},
    // Values Samba reads its own way after loading.
    {"the realm in capitals", "[global]\n   realm = ad.example.com\n", "global", "realm", "AD.EXAMPLE.COM"},
    {"a credit limit below one", "[global]\n   smb2 max credits = 0\n", "global", "smb2 max credits", "8192"},
    {"a credit limit of one", "[global]\n   smb2 max credits = 1\n", "global", "smb2 max credits", "1"},
    // Lists edited by "+x -y", kept by an empty text.
    {"a list edited", "[global]\n   server services = -s3fs, +smb +smb\n", "global", "server services",
     "rpc, nbt, wrepl, ldap, cldap, kdc, drepl, winbindd, ntp_signd, kcc, dnsupdate, dns, smb"},
    {"a list whose first element has no sign", "[global]\n   server services = smb -s3fs\n", "global",
     "server services", "smb -s3fs"},
    {"a sign alone is an element", "[global]\n   server services = + -kdc\n", "global", "server services", "+ -kdc"},
    {"an edit with an element without a sign", "[global]\n   server services = +smb kdc\n", "global",
     "server services", nullptr},
    {"an empty list", "[global]\n   server services =\n", "global", "server services",
     "s3fs, rpc, nbt, wrepl, ldap, cldap, kdc, drepl, winbindd, ntp_signd, kcc, dnsupdate, dns"},
    {"a share's edit of the global edit", "[global]\n   ntvfs handler = +x\n[s]\n   path = /p\n   ntvfs handler = -unixuid\n",
     "s", "ntvfs handler", "default, x"},
    {"a share inherits the global edit", "[global]\n   ntvfs handler = +x\n[s]\n   path = /p\n", "s",
     "ntvfs handler", "unixuid, default, x"},
    // What the role of an active directory domain controller sets.
    {"a domain controller's passdb backend", "[global]\n   server role = dc\n   passdb backend = tdbsam\n", "global",
     "passdb backend", "samba_dsdb"},
    {"a domain controller's map archive",
     "[global]\n   server role = active directory domain controller\n   map archive = yes\n[s]\n   path = /p\n", "global",
     "map archive", "no"},
    // Samba sets what the role forces when it meets the first share.
    {"a domain controller's map archive without a share",
     "[global]\n   server role = active directory domain controller\n   map archive = yes\n", "global", "map archive",
     "yes"},
    {"a share of a domain controller inherits stored DOS attributes",
     "[global]\n   server role = dc\n   store dos attributes = no\n[s]\n   path = /p\n", "s", "store dos attributes",
     "yes"},
    // A domain's security makes the server a member of it, whatever the role says.
    {"a domain controller's passdb backend with security = ads",
     "[global]\n   server role = dc\n   security = ads\n   realm = A.B\n   passdb backend = tdbsam\n", "global",
     "passdb backend", "tdbsam"},
    {"a share of a domain controller inherits it",
     "[global]\n   server role = domain controller\n   map archive = yes\n[s]\n   path = /p\n", "s", "map archive", "no"},
    {"a share of a domain controller that sets it",
     "[global]\n   server role = dc\n[s]\n   path = /p\n   map archive = yes\n", "s", "map archive", "yes"},
    {"a domain controller's vfs objects", "[global]\n   server role = dc\n[s]\n   path = /p\n", "s", "vfs objects",
     "dfs_samba4 acl_xattr"},
    {"a standalone server's vfs objects", "[global]\n   server role = standalone server\n[s]\n   path = /p\n", "s",
     "vfs objects", ""},
};

TEST(ValueInEffectTest, ReadsTheFileAsSambaDoes) {
    const ParameterCatalogue& catalogue = Samba417();
    // With an empty catalogue no name could be found, so the test stops here with one plain
    // failure instead of at the first row's lookup.
    ASSERT_FALSE(catalogue.Empty());
    for (const Reading& c : Readings) {
        // The loop runs many rows through the same expectations, so a failure needs the row's
        // name; the trace ends with the loop body.
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const SambaParameter* parameter = catalogue.Find(c.parameter);
        // An ASSERT and not an EXPECT, because the pointer is dereferenced on the next line. It
        // leaves the whole test, so a misspelt name in the table also keeps the later rows from
        // running.
        ASSERT_NE(parameter, nullptr) << c.parameter;
        const ValueInEffect effect = ValueSambaUses(folder.Write("smb.conf", c.text), c.section, catalogue, *parameter);
        if (c.meaning) {
            // Both sides are optionals, so a missing value and an empty text do not compare equal.
            // A row that expects "" therefore fails when Meaning holds nothing.
            EXPECT_EQ(effect.Meaning, std::optional<std::string>(c.meaning)) << effect.Why;
        } else {
            // The message is evaluated only when the expectation fails, and it fails only when
            // Meaning holds a value, so the dereference never meets an empty optional.
            EXPECT_EQ(effect.Meaning, std::nullopt) << *effect.Meaning;
        }
        // Only the presence of a doubt is compared, not its wording; the text itself is printed
        // when the two sides differ.
        EXPECT_EQ(!effect.Unsure.empty(), c.unsure) << effect.Unsure;
        // A reason is required of every row, also of those where Meaning holds nothing.
        EXPECT_FALSE(effect.Why.empty());
    }
}

// The texts stand for files already written, and the value asked for is compared by its meaning,
// not by its letters. Asked for "writable = yes", a file with "read only = no" passes, as the
// inverse synonym turns yes into no; "off" passes against "False", as both mean no; and "+smb"
// passes although the value in effect is the whole edited list.
TEST(ValueInEffectTest, AWriteThatWouldNotTakeEffectFailsNamingWhatSambaUses) {
    struct Check {
        const char* what;
        std::string text;  // the file after the write
        const char* section;
        const char* parameter;
        const char* value;      // as asked
        // This decides which half of the loop a row takes: with nullptr the call must not throw
        // and its note is checked, otherwise it must throw and the note plays no part.
        const char* message;    // a part of the error; nullptr: no error
        const char* note = "";  // a part of the note; empty: none
    } checks[] = {
        {"taken", "[s]\n   path = /p\n   read only = no\n", "s", "read only", "no", nullptr},
        {"taken through an inverse synonym", "[s]\n   path = /p\n   read only = no\n", "s", "writable", "yes", nullptr},
        {"taken in another spelling", "[s]\n   path = /p\n   read only = False\n", "s", "read only", "off", nullptr},
        {"a later synonym wins", "[global]\n   protocol = NT1\n   server max protocol = SMB3\n", "global", "protocol",
         "NT1", "Samba would use \"smb3\", from [global]'s line \"server max protocol = SMB3\""},
        {"[printers]", "[printers]\n   path = /p\n   printable = no\n", "printers", "printable", "no",
         "Samba would use \"yes\", as Samba makes [printers] printable"},
        {"a global parameter in a share", "[s]\n   path = /p\n   guest account = bob\n", "s", "guest account", "bob",
         "a global parameter, which Samba ignores in a share"},
        {"the default where a flag was asked", "[s]\n   path = /p\n", "s", "strict locking", "no",
         "Samba would use \"auto\", its default"},
        {"a list edit takes effect as the edited list", "[global]\n   server services = +smb\n", "global",
         "server services", "+smb", nullptr},
        {"an empty list keeps the one before it", "[global]\n   server services =\n", "global", "server services", "",
         "as an empty list keeps the one before it"},
        {"a realm in small letters", "[global]\n   realm = ad.example.com\n", "global", "realm", "ad.example.com",
         nullptr},
        {"a print command before the share's printing line",
         "[p]\n   path = /p\n   print command = mine\n   printing = bsd\n", "p", "print command", "mine",
         "as [p]'s line \"printing = bsd\" sets its print commands"},
        {"an include that depends on the client may set it again",
         "[s]\n   path = /p\n   comment = c\n   include = /x.%m.conf\n", "s", "comment", "c", nullptr,
         "cannot tell whether it takes effect: an include or copy line in [s] after it"},
        {"a missing include sets nothing", "[s]\n   path = /p\n   comment = c\n   include = /nonexistent/x.conf\n", "s",
         "comment", "c", nullptr},
        {"what a copy gives where the section has no line",
         "[o]\n   path = /o\n   browseable = no\n[s]\n   copy = o\n   path = /p\n", "s", "browseable", "yes",
         "Samba would use \"no\", from [s]'s line \"browseable = no\""},
        {"a line after the copy", "[o]\n   path = /o\n   browseable = no\n[s]\n   copy = o\n   browseable = yes\n", "s",
         "browseable", "yes", nullptr},
    };
    const ParameterCatalogue& catalogue = Samba417();
    for (const Check& c : checks) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string file = folder.Write("smb.conf", c.text);
        // The result is dereferenced at once, so every name in the table above has to be one the
        // catalogue knows.
        const SambaParameter& parameter = *catalogue.Find(c.parameter);
        if (!c.message) {
            // Declared outside the macro, which runs its statement in a block of its own; the note
            // is still needed after it.
            std::string note;
            EXPECT_NO_THROW(note = CheckTakesEffect(file, c.section, catalogue, parameter, c.value));
            // This looks at the first character, which is the terminator for a row without a note.
            // Such a row demands an empty note, so an unexpected doubt fails it, while a row with
            // a note only asks for that part of the text.
            if (*c.note)
                EXPECT_NE(note.find(c.note), std::string::npos) << note;
            else
                EXPECT_EQ(note, "");
            // The rest of the body is for rows that expect an error and would search for a null
            // message.
            continue;
        }
        // Caught by hand and not with EXPECT_THROW, because the text of the error is examined as
        // well as its type.
        try {
            CheckTakesEffect(file, c.section, catalogue, parameter, c.value);
            // Reached only when the call returned normally. It records the failure without leaving
            // the test, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            // The error has to name the parameter as the row spells it, which may be a synonym of
            // the catalogue's name.
            EXPECT_NE(message.find(c.parameter), std::string::npos) << message;
            // The message must stay on one line, even though it can quote lines of the file.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

// Options with a colon in their name follow a rule of their own: when a share's header comes
// again, those of the earlier part are lost unless the last part gives them too, while ordinary
// parameters of the earlier part stay. The last case shows that [global] is exempt, as a:b
// survives a second [global].
TEST(ValueInEffectTest, AShareGivenAgainKeepsTheParametricOptionsOfItsLastPart) {
    // [s] and [S] are the same share, so its last part is the one with only Both:Parts. That drops
    // first:only, keeps both:parts and leaves path alone. [t] stands between the two parts but is
    // given once, so any:thing stays.
    const std::string twice = "[s]\n   path = /p\n   first:only = 1\n   both:parts = 1\n[t]\n   path = /t\n   any:thing = 1\n"
                              "[S]\n   Both:Parts = 2\n";
    struct Kept {
        const char* what;
        std::string text;
        const char* section;
        // Need not be spelt as in the file: "both : parts" has to find Both:Parts, without regard
        // to case or to the blanks around the colon.
        const char* key;
        bool kept;
    } cases[] = {
        {"an option of the first part only", twice, "s", "first:only", false},
        {"an option of the last part, spelt otherwise", twice, "s", "both : parts", true},
        {"an ordinary parameter of the first part", twice, "s", "path", true},
        {"an option of a share given once", twice, "t", "any:thing", true},
        {"an option of the global section given twice", "[global]\n   a:b = 1\n[s]\n   path = /p\n[global]\n   c:d = 2\n",
         "global", "a:b", true},
    };
    for (const Kept& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // The key goes in as plain text and no catalogue is passed, unlike in the other tests.
        EXPECT_EQ(SambaKeepsKey(folder.Write("smb.conf", c.text), c.section, c.key), c.kept);
    }
}

// One reader of many values of a file gives each as ValueSambaUses gives it alone, whatever it was asked
// before: what the global section decides is the file's, and a value it keeps is that of its own section.
TEST(ValueInEffectTest, ManyValuesOfOneFileReadAsEachAlone) {
    const ParameterCatalogue& catalogue = Samba417();
    // Each section invites a different rule: [s] has a line of its own for a parameter the domain
    // controller role touches, [printers] has forced values, and [homes] has no path yet stays
    // available.
    const std::string shares = "[s]\n   path = /p\n   map archive = yes\n[printers]\n   path = /q\n[homes]\n   comment = h\n";
    const struct {
        const char* what;
        std::string text;
    } files[] = {
        {"a domain controller", "[global]\n   server role = dc\n   client NTLMv2 auth = no\n" + shares},
        {"a domain controller made a member by its security",
         "[global]\n   server role = dc\n   security = ads\n   realm = a.b\n" + shares},
        {"settings in the registry", "[global]\n   config backend = registry\n   workgroup = W\n" + shares},
        {"a standalone server", "[global]\n   server role = standalone server\n   store dos attributes = no\n" + shares},
        {"a domain controller without a share", "[global]\n   server role = dc\n   map archive = yes\n"},
    };
    // The last file has only [global], so the other three names are then asked of a file without
    // them, and both ways of reading must agree there too.
    const char* sections[] = {"global", "s", "printers", "homes"};
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        TempFolder folder;
        const std::string path = folder.Write("smb.conf", file.text);
        // Made once for each file and kept through all the questions below, so that anything it
        // remembers from one answer has the chance to spoil a later one.
        ValuesSambaUses reader(path, catalogue);
        std::vector<std::string> differences;
        auto differ = [&](const SambaParameter& parameter, const char* section, const std::string& what) {
            // Every parameter is read in four sections, so one broken rule could give a flood of
            // differences. Five are enough to see a pattern; the rest are dropped, which cannot
            // hide a failure, as the list is no longer empty.
            if (differences.size() < 5) differences.push_back(parameter.Name + " in [" + section + "]: " + what);
        };
        // Each parameter in every section in turn: a value kept of the section before is not this one's.
        for (const SambaParameter& parameter : catalogue.All())
            for (const char* section : sections) {
                // The measure: a separate call for each question, which shares nothing with the
                // reader but the file and the catalogue.
                const ValueInEffect alone = ValueSambaUses(path, section, catalogue, parameter);
                const ValueInEffect read = reader.Of(section, parameter);
                // The optionals themselves are compared, so no value and an empty value count as
                // different; "(none)" is only for the message.
                if (read.Meaning != alone.Meaning)
                    differ(parameter, section, read.Meaning.value_or("(none)") + " for " + alone.Meaning.value_or("(none)"));
                // The message shows only the two reasons. When they read the same, the difference
                // lies in Unsure or ByLoadRule.
                if (read.Why != alone.Why || read.Unsure != alone.Unsure || read.ByLoadRule != alone.ByLoadRule)
                    differ(parameter, section, "\"" + read.Why + "\" for \"" + alone.Why + "\"");
                // ByLoadRule can also be asked for directly and gives an optional. Only whether it
                // holds something is compared, with the flag of the separate reading; what it
                // holds is not checked here.
                if (reader.ByLoadRule(section, parameter).has_value() != alone.ByLoadRule)
                    differ(parameter, section, "a load rule where there is none, or none where there is one");
            }
        // One expectation for the whole file, after all its questions; a failure does not keep the
        // next file from being read.
        EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
    }
}

} // namespace
} // namespace vellicor
