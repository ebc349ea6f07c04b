/*
 * Plain value records that can be copied and compared whole, with the built-in defaults kept in
 * their member initialisers. A value-initialised record is therefore a record of defaults, and the
 * two constants at the end are such records. Equality is memberwise, so a field added here joins
 * the comparison by itself, and its initialiser becomes its built-in default.
 */
#pragma once
// The settings records: the global values of a document and the values of one service.
// Texts are optional: absent means the key is not set. Integers are 32-bit; the create mask holds
// its octal digits as a decimal number (0755 is held as 755).
#include <cstdint>
#include <optional>
#include <string>

namespace vellicor {

using Text = std::optional<std::string>;

// Numbers start at 0, switches at false and texts absent, so a fresh record equals
// BuiltinGlobalDefaults.
struct GlobalSettings {
    Text PrintcapName;
    Text LockDir;
    Text RootDirectory;
    Text DefaultServiceName;
    Text DfreeCommand;
    Text MessageCommand;
    Text HostsEquiv;
    Text ServerString;
    Text Preload;
    Text PasswdProgram;
    Text PasswdChat;
    Text LogFile;
    Text ConfigFile;
    Text SmbPasswdFile;
    Text PasswordServer;
    Text SocketOptions;  // the text the last load read, shown as it stands; never written
    Text ValidChars;
    Text Workgroup;
    Text DomainController;
    Text UsernameMap;
    Text CharacterSet;
    Text LogonScript;
    Text Smbrun;
    Text WinsServer;
    Text Interfaces;
    Text RemoteAnnounce;
    Text SocketAddress;
    // Integers and switches have no absent state: a 0 that was assigned and a 0 that was never
    // touched look the same.
    int32_t MaxLogSize = 0;
    int32_t MangledStack = 0;
    int32_t MaxXmit = 0;
    int32_t MaxMux = 0;
    int32_t MaxPacket = 0;
    int32_t PasswordLevel = 0;
    int32_t Deadtime = 0;
    int32_t Protocol = 0;
    int32_t Security = 0;
    int32_t Printing = 0;
    int32_t MaxDiskSize = 0;
    int32_t LpqCacheTime = 0;
    int32_t Syslog = 0;
    int32_t OsLevel = 0;
    int32_t MaxTtl = 0;
    int32_t ReadSize = 0;
    int32_t DebugLevel = 0;
    int32_t Keepalive = 0;
    int32_t TimeOffset = 0;
    bool WinsSupport = false;
    bool WinsProxy = false;
    bool PreferredMaster = false;
    bool DomainMaster = false;
    bool DomainLogons = false;
    bool EncryptPasswords = false;
    bool StripDot = false;
    bool NullPasswords = false;
    bool LoadPrinters = false;
    bool UseRhosts = false;
    bool ReadRaw = false;
    bool WriteRaw = false;
    bool ReadPrediction = false;
    bool ReadBmpx = false;
    bool SyslogOnly = false;
    bool BrowseList = false;
    bool GetwdCache = false;

    // Two texts are equal when both are absent or both hold the same string, so an absent text
    // differs from an empty one.
    bool operator==(const GlobalSettings&) const = default;
};

// Unlike GlobalSettings, a fresh record is not all zeros: some switches start true, so zeroing the
// fields by hand would not give the defaults.
struct ServiceSettings {
    Text Name;
    Text Path;
    Text Username;
    Text GuestAccount;
    Text InvalidUsers;
    Text ValidUsers;
    Text AdminUsers;
    Text Copy;
    Text Include;
    Text Exec;
    Text Postexec;
    Text RootPreexec;
    Text RootPostexec;
    Text PrintCommand;
    Text LpqCommand;
    Text LprmCommand;
    Text LppauseCommand;
    Text LpresumeCommand;
    Text Printer;
    Text PrinterDriver;
    Text DontDescend;
    Text HostsAllow;
    Text HostsDeny;
    Text MagicScript;
    Text MagicOutput;
    Text MangledMap;
    Text Comment;
    Text ForceUser;
    Text ForceGroup;
    Text ReadList;
    Text WriteList;
    Text Volume;
    int32_t MinPrintSpace = 0;
    // Decimal 755, not the octal literal 0755: the mask rwxr-xr-x has the numeric value 493, and
    // OctalDigitsOf turns 493 into 755. Convert it back before any bitwise test.
    int32_t CreateMask = 755;
    int32_t MaxConnections = 0;
    int32_t DefaultCase = 0;
    bool AlternatePermissions = false;
    bool Revalidate = false;
    bool CaseSensitive = false;
    bool PreserveCase = false;
    bool ShortPreserveCase = false;
    bool MangleCase = false;
    bool Status = true;
    bool HideDotFiles = true;
    bool Browseable = true;
    bool Available = true;
    bool ReadOnly = true;
    bool NoSetDirectory = true;
    bool GuestOnly = false;
    bool GuestOk = false;
    bool PrintOk = false;
    bool Postscript = false;
    bool MapSystem = false;
    bool MapHidden = false;
    bool MapArchive = true;
    bool Locking = true;
    bool StrictLocking = false;
    bool ShareModes = true;
    bool OnlyUser = false;
    bool MangledNames = true;
    bool WideLinks = true;
    bool SyncAlways = false;
    char ManglingChar = '~';
    bool DeleteReadonly = false;
    bool FakeOplocks = false;

    // Name takes part too, so two services with the same settings under different names are
    // unequal.
    bool operator==(const ServiceSettings&) const = default;
};

// The built-in defaults are the records' initial values.
inline const GlobalSettings BuiltinGlobalDefaults{};
// Inline, so the files that include this header share one object.
inline const ServiceSettings BuiltinServiceDefaults{};

} // namespace vellicor
