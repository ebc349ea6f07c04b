#pragma once
// A configuration file on another machine, named as ssh and scp name one, and the words that reach it:
// the ssh command, the remote command line quoted for the remote shell.
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

struct SshTarget {
    std::string User;  // empty: ssh's choice (the user's config, else the local user name)
    std::string Host;  // a name or an address; an IPv6 address without its brackets
    std::string Port;  // empty: ssh's choice
    std::string Path;  // as the remote shell finds it: absolute, or from the remote user's home
};

// FILE as the remote file it names: "ssh://[USER@]HOST[:PORT]/PATH", or scp's "[USER@]HOST:PATH" (an
// IPv6 address in brackets). As scp decides, a name is local when it has no ":" before its first "/"
// or starts with ":", so "./a:b" and "/srv/a:b/smb.conf" stay local. None for a local name. Throws
// Error for a remote name that cannot be used: no host, no path, a port that is not a number, or a
// host or user that ssh would read as an option or that holds blanks or control characters.
std::optional<SshTarget> ParseSshTarget(const std::string& File);

// The name of Target as the user writes it: "ssh://USER@HOST:PORT/PATH" ("[...]" around an IPv6
// address); a path not absolute is written after "/~/" .
std::string SshTargetName(const SshTarget& Target);
// The host as the user reads it in a caption: "USER@HOST" or "HOST", with ":PORT" when one is given.
std::string SshHostLabel(const SshTarget& Target);

// Splits Command into words as git splits GIT_SSH_COMMAND: blanks part words, '...' and "..." quote,
// a backslash outside single quotes takes the next character as it is. Throws Error for an unclosed
// quote or a backslash at the end.
std::vector<std::string> SplitCommandWords(const std::string& Command);

// One word for a POSIX shell: in single quotes, each "'" written as '\''.
std::string QuotedForShell(const std::string& Word);
// Words joined into one command line the remote shell splits into exactly these words again.
std::string RemoteCommandLine(const std::vector<std::string>& Words);

} // namespace vellicor
