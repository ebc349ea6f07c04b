/*
 * Turns a hand-written list of configuration keys into the table that ties each key to a record
 * field, and answers questions about its rows. The two field lists come first because a row's
 * Target is the position of its member pointer in one of them. BuildParmTable searches for those
 * positions at start-up, and the primary flags follow from runs of neighbouring rows with equal
 * Targets. GroupOf relies on the same neighbourhood, so the rows of one field must stay together
 * and the global rows must come before the per-service ones.
 */
#include "ParmTable.h"

#include <cstdlib>
#include <string_view>
#include <variant>

#include "ProfileDocument.h"

namespace vellicor {

namespace {

using G = GlobalSettings;
using S = ServiceSettings;

} // namespace

// The position in this list is what a global row's Target holds: DebugLevel stands at 43, so rows
// 0 to 2 get Target 43. Moving an entry changes the Targets without an edit to the rows, since
// they are searched for at each start. GlobalFieldCount fixes the size: an entry too many does not
// compile, while one too few compiles and leaves a null member pointer at the end.
const std::array<FieldRef<GlobalSettings>, GlobalFieldCount> GlobalFields{{
    &G::PrintcapName, &G::LockDir, &G::RootDirectory, &G::DefaultServiceName, &G::DfreeCommand,
    &G::MessageCommand, &G::HostsEquiv, &G::ServerString, &G::Preload, &G::PasswdProgram,
    &G::PasswdChat, &G::LogFile, &G::ConfigFile, &G::SmbPasswdFile, &G::PasswordServer,
    &G::SocketOptions, &G::ValidChars, &G::Workgroup, &G::DomainController, &G::UsernameMap,
    &G::CharacterSet, &G::LogonScript, &G::Smbrun, &G::WinsServer, &G::Interfaces,
    &G::RemoteAnnounce, &G::SocketAddress, &G::MaxLogSize, &G::MangledStack, &G::MaxXmit,
    &G::MaxMux, &G::MaxPacket, &G::PasswordLevel, &G::Deadtime, &G::Protocol,
    &G::Security, &G::Printing, &G::MaxDiskSize, &G::LpqCacheTime, &G::Syslog,
    &G::OsLevel, &G::MaxTtl, &G::ReadSize, &G::DebugLevel, &G::Keepalive,
    &G::TimeOffset, &G::WinsSupport, &G::WinsProxy, &G::PreferredMaster, &G::DomainMaster,
    &G::DomainLogons, &G::EncryptPasswords, &G::StripDot, &G::NullPasswords, &G::LoadPrinters,
    &G::UseRhosts, &G::ReadRaw, &G::WriteRaw, &G::ReadPrediction, &G::ReadBmpx,
    &G::SyslogOnly, &G::BrowseList, &G::GetwdCache,
}};

// Counted from 0 again, apart from GlobalFields, so a Target means nothing without the row's
// class: 61 is ManglingChar here and BrowseList there. ReadOnly stands at 45, the Target shared by
// "read only", "write ok", "writeable" and "writable".
const std::array<FieldRef<ServiceSettings>, ServiceFieldCount> ServiceFields{{
    &S::Path, &S::Username, &S::GuestAccount, &S::InvalidUsers, &S::ValidUsers,
    &S::AdminUsers, &S::Copy, &S::Include, &S::Exec, &S::Postexec,
    &S::RootPreexec, &S::RootPostexec, &S::PrintCommand, &S::LpqCommand, &S::LprmCommand,
    &S::LppauseCommand, &S::LpresumeCommand, &S::Printer, &S::PrinterDriver, &S::DontDescend,
    &S::HostsAllow, &S::HostsDeny, &S::MagicScript, &S::MagicOutput, &S::MangledMap,
    &S::Comment, &S::ForceUser, &S::ForceGroup, &S::ReadList, &S::WriteList,
    &S::Volume, &S::MinPrintSpace, &S::CreateMask, &S::MaxConnections, &S::DefaultCase,
    &S::AlternatePermissions, &S::Revalidate, &S::CaseSensitive, &S::PreserveCase,
    &S::ShortPreserveCase, &S::MangleCase, &S::Status, &S::HideDotFiles, &S::Browseable,
    &S::Available, &S::ReadOnly, &S::NoSetDirectory, &S::GuestOnly, &S::GuestOk,
    &S::PrintOk, &S::Postscript, &S::MapSystem, &S::MapHidden, &S::MapArchive,
    &S::Locking, &S::StrictLocking, &S::ShareModes, &S::OnlyUser, &S::MangledNames,
    &S::WideLinks, &S::SyncAlways, &S::ManglingChar, &S::DeleteReadonly, &S::FakeOplocks,
}};

namespace {

// A row as written down below: the field given by its member, turned into a position at start-up.
struct RowSpec {
    std::string_view name;
    ParmValueType type;
    ParmScope parmClass;
    // Which alternative is held must agree with parmClass: the first for pcGlobal, the second for
    // pcLocal. BuildParmTable chooses by the class, and std::get throws when the two disagree, so
    // rows are made through Global and Local, which set both at once.
    std::variant<FieldRef<GlobalSettings>, FieldRef<ServiceSettings>> field;
};

// The member's own type M selects the alternative inside FieldRef, so a member of a kind FieldRef
// does not list fails to compile. The value type is passed separately and is not compared with M;
// whoever adds a row has to match the two.
template <class M>
RowSpec Global(std::string_view name, ParmValueType type, M G::*member) {
    return {name, type, pcGlobal, FieldRef<GlobalSettings>{member}};
}

// The per-service counterpart of Global. A ServiceSettings member handed to Global, or the
// reverse, does not compile, which keeps a row's class true to its record.
template <class M>
RowSpec Local(std::string_view name, ParmValueType type, M S::*member) {
    return {name, type, pcLocal, FieldRef<ServiceSettings>{member}};
}

// Finds the field by linear search. Two variants are equal only when they hold the same
// alternative and the same member pointer, so a text field can never be taken for a flag. Were a
// field listed twice, the first position would win for all its rows.
template <class Fields, class Ref>
int PositionOf(const Fields& fields, const Ref& ref) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == ref) return static_cast<int>(i);
    // Reached while the table is being built at start-up, so a field left out of its list ends the
    // program on every run instead of giving a row a wrong Target.
    std::abort();  // a row names a field missing from the field list: a build-time slip
}

// Returns a fresh table by value and reads only the two field lists, so it can run before
// ParmTable itself has been filled.
std::array<ParmTableRow, ParmCount> BuildParmTable() {
    // The first GlobalRowCount rows must be Global and the rest Local, since other functions tell
    // the class from the row number alone. A new row therefore means raising ParmCount and the
    // count of its class, and FirstLocalRow too for a global one. If ParmCount is raised without a
    // row, the last element is zero-filled: its class reads as pcLocal while its field holds the
    // global alternative, and std::get throws below. Value types may differ inside a group:
    // "writable" is reversed, "read only" is not.
    const RowSpec rows[ParmCount] = {
        Global("debuglevel", ptInteger, &G::DebugLevel),           // 0
        Global("debug level", ptInteger, &G::DebugLevel),
        Global("log level", ptInteger, &G::DebugLevel),
        Global("syslog", ptInteger, &G::Syslog),
        Global("syslog only", ptBool, &G::SyslogOnly),
        Global("protocol", ptInteger, &G::Protocol),               // 5
        Global("security", ptInteger, &G::Security),
        Global("printing", ptInteger, &G::Printing),
        Global("max disk size", ptInteger, &G::MaxDiskSize),
        Global("lpq cache time", ptInteger, &G::LpqCacheTime),
        Global("encrypt passwords", ptBool, &G::EncryptPasswords), // 10
        Global("getwd cache", ptBool, &G::GetwdCache),
        Global("read prediction", ptBool, &G::ReadPrediction),
        Global("read bmpx", ptBool, &G::ReadBmpx),
        Global("read raw", ptBool, &G::ReadRaw),
        Global("write raw", ptBool, &G::WriteRaw),                 // 15
        Global("use rhosts", ptBool, &G::UseRhosts),
        Global("load printers", ptBool, &G::LoadPrinters),
        Global("null passwords", ptBool, &G::NullPasswords),
        Global("strip dot", ptBool, &G::StripDot),
        Global("interfaces", ptString, &G::Interfaces),            // 20
        Global("password server", ptString, &G::PasswordServer),
        Global("socket options", ptVerbatim, &G::SocketOptions),
        Global("smbrun", ptString, &G::Smbrun),
        Global("log file", ptString, &G::LogFile),
        Global("config file", ptString, &G::ConfigFile),           // 25
        Global("smb passwd file", ptString, &G::SmbPasswdFile),
        Global("hosts equiv", ptString, &G::HostsEquiv),
        Global("preload", ptString, &G::Preload),
        Global("auto services", ptString, &G::Preload),
        Global("server string", ptString, &G::ServerString),       // 30
        Global("printcap name", ptString, &G::PrintcapName),
        Global("printcap", ptString, &G::PrintcapName),
        Global("lock dir", ptString, &G::LockDir),
        Global("lock directory", ptString, &G::LockDir),
        Global("root directory", ptString, &G::RootDirectory),     // 35
        Global("root dir", ptString, &G::RootDirectory),
        Global("root", ptString, &G::RootDirectory),
        Global("default service", ptString, &G::DefaultServiceName),
        Global("default", ptString, &G::DefaultServiceName),
        Global("message command", ptString, &G::MessageCommand),   // 40
        Global("dfree command", ptString, &G::DfreeCommand),
        Global("passwd program", ptString, &G::PasswdProgram),
        Global("passwd chat", ptString, &G::PasswdChat),
        Global("valid chars", ptString, &G::ValidChars),
        Global("workgroup", ptString, &G::Workgroup),              // 45
        Global("domain controller", ptString, &G::DomainController),
        Global("username map", ptString, &G::UsernameMap),
        Global("character set", ptString, &G::CharacterSet),
        Global("logon script", ptString, &G::LogonScript),
        Global("remote announce", ptString, &G::RemoteAnnounce),   // 50
        Global("socket address", ptString, &G::SocketAddress),
        Global("max log size", ptInteger, &G::MaxLogSize),
        Global("mangled stack", ptInteger, &G::MangledStack),
        Global("max mux", ptInteger, &G::MaxMux),
        Global("max xmit", ptInteger, &G::MaxXmit),                // 55
        Global("max packet", ptInteger, &G::MaxPacket),
        Global("packet size", ptInteger, &G::MaxPacket),
        Global("password level", ptInteger, &G::PasswordLevel),
        Global("keepalive", ptInteger, &G::Keepalive),
        Global("deadtime", ptInteger, &G::Deadtime),               // 60
        Global("time offset", ptInteger, &G::TimeOffset),
        Global("read size", ptInteger, &G::ReadSize),
        Global("os level", ptInteger, &G::OsLevel),
        Global("max ttl", ptInteger, &G::MaxTtl),
        Global("wins support", ptBool, &G::WinsSupport),           // 65
        Global("wins proxy", ptBool, &G::WinsProxy),
        Global("wins server", ptString, &G::WinsServer),
        Global("preferred master", ptBool, &G::PreferredMaster),
        Global("prefered master", ptBool, &G::PreferredMaster),
        Global("domain master", ptBool, &G::DomainMaster),         // 70
        Global("domain logons", ptBool, &G::DomainLogons),
        Global("browse list", ptBool, &G::BrowseList),
        Local("comment", ptString, &S::Comment),                   // 73
        Local("copy", ptString, &S::Copy),
        Local("include", ptString, &S::Include),                   // 75
        Local("exec", ptString, &S::Exec),
        Local("preexec", ptString, &S::Exec),
        Local("postexec", ptString, &S::Postexec),
        Local("root preexec", ptString, &S::RootPreexec),
        Local("root postexec", ptString, &S::RootPostexec),        // 80
        Local("alternate permissions", ptBool, &S::AlternatePermissions),
        Local("revalidate", ptBool, &S::Revalidate),
        Local("default case", ptInteger, &S::DefaultCase),
        Local("case sensitive", ptBool, &S::CaseSensitive),
        Local("casesignames", ptBool, &S::CaseSensitive),          // 85
        Local("preserve case", ptBool, &S::PreserveCase),
        Local("short preserve case", ptBool, &S::ShortPreserveCase),
        Local("mangle case", ptBool, &S::MangleCase),
        Local("mangling char", ptChar, &S::ManglingChar),
        Local("browseable", ptBool, &S::Browseable),               // 90
        Local("browsable", ptBool, &S::Browseable),
        Local("available", ptBool, &S::Available),
        Local("path", ptString, &S::Path),
        Local("directory", ptString, &S::Path),
        Local("username", ptString, &S::Username),                 // 95
        Local("user", ptString, &S::Username),
        Local("users", ptString, &S::Username),
        Local("guest account", ptString, &S::GuestAccount),
        Local("invalid users", ptString, &S::InvalidUsers),
        Local("valid users", ptString, &S::ValidUsers),            // 100
        Local("admin users", ptString, &S::AdminUsers),
        Local("read list", ptString, &S::ReadList),
        Local("write list", ptString, &S::WriteList),
        Local("volume", ptString, &S::Volume),
        Local("force user", ptString, &S::ForceUser),              // 105
        Local("force group", ptString, &S::ForceGroup),
        Local("group", ptString, &S::ForceGroup),
        Local("read only", ptBool, &S::ReadOnly),
        Local("write ok", ptBoolReversed, &S::ReadOnly),
        Local("writeable", ptBoolReversed, &S::ReadOnly),          // 110
        Local("writable", ptBoolReversed, &S::ReadOnly),
        Local("max connections", ptInteger, &S::MaxConnections),
        Local("min print space", ptInteger, &S::MinPrintSpace),
        Local("create mask", ptOctal, &S::CreateMask),
        Local("create mode", ptOctal, &S::CreateMask),             // 115
        Local("set directory", ptBoolReversed, &S::NoSetDirectory),
        Local("status", ptBool, &S::Status),
        Local("hide dot files", ptBool, &S::HideDotFiles),
        Local("guest only", ptBool, &S::GuestOnly),
        Local("only guest", ptBool, &S::GuestOnly),                // 120
        Local("guest ok", ptBool, &S::GuestOk),
        Local("public", ptBool, &S::GuestOk),
        Local("print ok", ptBool, &S::PrintOk),
        Local("printable", ptBool, &S::PrintOk),
        Local("postscript", ptBool, &S::Postscript),               // 125
        Local("map system", ptBool, &S::MapSystem),
        Local("map hidden", ptBool, &S::MapHidden),
        Local("map archive", ptBool, &S::MapArchive),
        Local("locking", ptBool, &S::Locking),
        Local("strict locking", ptBool, &S::StrictLocking),        // 130
        Local("share modes", ptBool, &S::ShareModes),
        Local("only user", ptBool, &S::OnlyUser),
        Local("wide links", ptBool, &S::WideLinks),
        Local("sync always", ptBool, &S::SyncAlways),
        Local("mangled names", ptBool, &S::MangledNames),          // 135
        Local("fake oplocks", ptBool, &S::FakeOplocks),
        Local("print command", ptString, &S::PrintCommand),
        Local("lpq command", ptString, &S::LpqCommand),
        Local("lprm command", ptString, &S::LprmCommand),
        Local("lppause command", ptString, &S::LppauseCommand),    // 140
        Local("lpresume command", ptString, &S::LpresumeCommand),
        Local("printer", ptString, &S::Printer),
        Local("printer name", ptString, &S::Printer),
        Local("printer driver", ptString, &S::PrinterDriver),
        Local("hosts allow", ptString, &S::HostsAllow),            // 145
        Local("allow hosts", ptString, &S::HostsAllow),
        Local("hosts deny", ptString, &S::HostsDeny),
        Local("deny hosts", ptString, &S::HostsDeny),
        Local("dont descend", ptString, &S::DontDescend),
        Local("magic script", ptString, &S::MagicScript),          // 150
        Local("magic output", ptString, &S::MagicOutput),
        Local("mangled map", ptString, &S::MangledMap),
        Local("delete readonly", ptBool, &S::DeleteReadonly),      // 153
    };
    std::array<ParmTableRow, ParmCount> table{};
    for (std::size_t i = 0; i < ParmCount; ++i) {
        const RowSpec& row = rows[i];
        // The class picks both the list to search and the alternative to unpack. For "syslog" that
        // is GlobalFields and gives 39; for "comment" it is ServiceFields and gives 25.
        const int target = row.parmClass == pcGlobal
                               ? PositionOf(GlobalFields, std::get<0>(row.field))
                               : PositionOf(ServiceFields, std::get<1>(row.field));
        // The name is copied into a string the row owns, so the finished table does not depend on
        // the local rows array.
        table[i] = ParmTableRow{std::string(row.name), row.type, row.parmClass, target};
    }
    return table;
}

// A row is a synonym when it feeds the same field as the row before it.
template <std::size_t N>
std::array<uint8_t, N> PrimaryFlags(std::size_t first) {
    // Builds a table of its own rather than reading ParmTable, so the flags do not depend on which
    // of the constants is initialised first.
    const auto table = BuildParmTable();
    std::array<uint8_t, N> flags{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t row = first + i;
        // The test for i == 0 keeps the first row of a class from being compared with what
        // precedes it: for row 0 that would be outside the table, and for row 73 it would be a
        // global row whose Target counts in another list. Rows 0 to 3 have Targets 43, 43, 43 and
        // 39, which gives 1, 0, 0, 1. Only the row just before is looked at, so a synonym placed
        // away from its group would be flagged as a primary.
        flags[i] = (i == 0 || table[row].Target != table[row - 1].Target) ? 1 : 0;
    }
    return flags;
}

} // namespace

// Filled at run time, after the field lists above. Initialisers of globals in other source files
// may run earlier and must not count on its contents.
const std::array<ParmTableRow, ParmCount> ParmTable = BuildParmTable();

const std::array<uint8_t, GlobalRowCount> GlobalPrimary = PrimaryFlags<GlobalRowCount>(0);
// Starts at row 73, so index 0 here is "comment". "read only", row 108, has its flag at index 35.
const std::array<uint8_t, LocalRowCount> LocalPrimary = PrimaryFlags<LocalRowCount>(FirstLocalRow);

// The row must be below ParmCount, as the index is not checked. Row 109, "write ok", is looked up
// at 109 - 73 = 36 in LocalPrimary, where the flag is 0.
bool IsPrimaryRow(std::size_t row) {
    return row < GlobalRowCount ? GlobalPrimary[row] != 0 : LocalPrimary[row - FirstLocalRow] != 0;
}

// Widens from the given row in both directions while the Target stays the same, so any member of a
// group gives the same answer. Row 110, "writeable", has Target 45: going back stops at 108
// because row 107 feeds ForceGroup, going forward stops at 112 because that row feeds
// MaxConnections, and the result is {108, 112}. The row must be below ParmCount.
RowGroup GroupOf(std::size_t row) {
    const bool global = row < GlobalRowCount;
    // The walk is held inside the row's own class, because a global and a per-service row may
    // carry the same Target number and still feed different fields.
    const std::size_t classFirst = global ? 0 : FirstLocalRow;
    const std::size_t classEnd = global ? GlobalRowCount : ParmCount;
    const int target = ParmTable[row].Target;
    // The bound is tested before the row is read, so at row 0 nothing in front of the table is
    // touched.
    std::size_t first = row;
    while (first > classFirst && ParmTable[first - 1].Target == target) --first;
    // End is one past the last row, so a key without synonyms gives a group of length one.
    std::size_t end = row + 1;
    while (end < classEnd && ParmTable[end].Target == target) ++end;
    return {first, end};
}

// Goes through the whole table unless the exact spelling turns up, because that spelling may stand
// after a row that only folds alike. For "debug level", row 0 is remembered first and row 1 is
// then returned; for "DEBUG LEVEL" no row is spelt so, and row 0 is the answer.
std::optional<std::size_t> RowOfKey(std::string_view key) {
    std::optional<std::size_t> found;
    for (std::size_t row = 0; row < ParmCount; ++row) {
        if (!SameKey(ParmTable[row].Name, key)) continue;
        if (ParmTable[row].Name == key) return row;
        // Only the first match is kept, so a key in no row's exact spelling resolves to the
        // earliest row that matches it.
        if (!found) found = row;
    }
    return found;
}

} // namespace vellicor
