// The value Samba would use for a parameter of a section, read from the file alone, and the check
// after a write that fails when that is not the value asked for. Samba 4.17's catalogue as its
// testparm printed it; the expected values are that testparm's reading of the same files.
#include <gtest/gtest.h>

#include <string>

#include "Error.h"
#include "TestparmOutput.h"
#include "ValueInEffect.h"
#include "model_TestFiles.h"

namespace vellicor {
namespace {

using test::TempFolder;

const ParameterCatalogue& Samba417() {
    static const ParameterCatalogue catalogue = [] {
        const std::string data = std::string(VELLICOR_TEST_DATA) + "/";
        return MakeCatalogue("4.17", testfiles::ReadBytes(data + "testparm-4.17-show-all-parameters.txt"),
                             testfiles::ReadBytes(data + "testparm-4.17-defaults.txt"));
    }();
    return catalogue;
}

struct Reading {
    const char* what;
    std::string text;
    const char* section;
    const char* parameter;  // as asked, any of its names
    const char* meaning;    // MeaningOf's form; nullptr: no value
    bool unsure = false;    // the file alone cannot tell
};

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
};

TEST(ValueInEffectTest, ReadsTheFileAsSambaDoes) {
    const ParameterCatalogue& catalogue = Samba417();
    ASSERT_FALSE(catalogue.Empty());
    for (const Reading& c : Readings) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const SambaParameter* parameter = catalogue.Find(c.parameter);
        ASSERT_NE(parameter, nullptr) << c.parameter;
        const ValueInEffect effect = ValueSambaUses(folder.Write("smb.conf", c.text), c.section, catalogue, *parameter);
        if (c.meaning) {
            EXPECT_EQ(effect.Meaning, std::optional<std::string>(c.meaning)) << effect.Why;
        } else {
            EXPECT_EQ(effect.Meaning, std::nullopt) << *effect.Meaning;
        }
        EXPECT_EQ(!effect.Unsure.empty(), c.unsure) << effect.Unsure;
        EXPECT_FALSE(effect.Why.empty());
    }
}

TEST(ValueInEffectTest, AWriteThatWouldNotTakeEffectFailsNamingWhatSambaUses) {
    struct Check {
        const char* what;
        std::string text;  // the file after the write
        const char* section;
        const char* parameter;
        const char* value;      // as asked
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
        {"an include may set it again", "[s]\n   path = /p\n   comment = c\n   include = /x.conf\n", "s", "comment",
         "c", nullptr, "cannot tell whether it takes effect: an include or copy line in [s] after it"},
    };
    const ParameterCatalogue& catalogue = Samba417();
    for (const Check& c : checks) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string file = folder.Write("smb.conf", c.text);
        const SambaParameter& parameter = *catalogue.Find(c.parameter);
        if (!c.message) {
            std::string note;
            EXPECT_NO_THROW(note = CheckTakesEffect(file, c.section, catalogue, parameter, c.value));
            if (*c.note)
                EXPECT_NE(note.find(c.note), std::string::npos) << note;
            else
                EXPECT_EQ(note, "");
            continue;
        }
        try {
            CheckTakesEffect(file, c.section, catalogue, parameter, c.value);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_NE(message.find(c.parameter), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

} // namespace
} // namespace vellicor
