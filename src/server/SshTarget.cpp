#include "SshTarget.h"

#include "Error.h"

namespace vellicor {
namespace {

constexpr std::string_view Scheme = "ssh://";

bool HasBlankOrControl(const std::string& text) {
    // As unsigned char, the bytes of UTF-8 letters are above 0x7f; as a signed char they would be
    // negative and count as blanks.
    for (const unsigned char c : text)
        if (c <= ' ' || c == 0x7f) return true;
    return false;
}

// A host or user that ssh would take for an option, or that ends in the middle of a word of its own.
void RefuseUnsafe(const std::string& what, const std::string& text, const std::string& file) {
    // front() needs a text that is not empty; SplitUserHost tests for that before each call.
    if (text.front() == '-')
        throw Error("the " + what + " in " + file + " starts with \"-\", which ssh would read as an option");
    if (HasBlankOrControl(text)) throw Error("the " + what + " in " + file + " holds a blank or a control character");
}

void RefusePort(const std::string& port, const std::string& file) {
    // The length and digit tests come first, so std::stoul gets at most five digits and cannot
    // throw. "65536" and "0" are refused, "00022" passes.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(port) == 0 || std::stoul(port) > 65535)
        throw Error("the port in " + file + " is not a number from 1 to 65535");
}

// "[USER@]HOST" with the host checked; HostPart may hold "[v6]".
void SplitUserHost(std::string userHost, SshTarget& target, const std::string& file) {
    // The last "@" parts the two, so "a@b@host" gives the user "a@b" and the host "host".
    if (const std::size_t at = userHost.rfind('@'); at != std::string::npos) {
        target.User = userHost.substr(0, at);
        userHost.erase(0, at + 1);
        if (target.User.empty()) throw Error("no user before \"@\" in " + file);
        RefuseUnsafe("user", target.User, file);
    }
    // "[::1]" is stored as "::1"; "[]" becomes empty and is refused below.
    if (userHost.size() >= 2 && userHost.front() == '[' && userHost.back() == ']')
        userHost = userHost.substr(1, userHost.size() - 2);
    if (userHost.empty()) throw Error("no host in " + file);
    RefuseUnsafe("host", userHost, file);
    target.Host = std::move(userHost);
}

std::optional<SshTarget> ParseUri(const std::string& file) {
    const std::string rest = file.substr(Scheme.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash + 1 == rest.size()) throw Error("no path after the host in " + file);
    std::string authority = rest.substr(0, slash);
    SshTarget target;
    // The port follows the last ":" outside an IPv6 address's brackets.
    const std::size_t colon = authority.rfind(':');
    const std::size_t bracket = authority.rfind(']');
    // In "[::1]:22" the last colon is after the bracket and gives port 22; in "[::1]" it lies
    // inside the address, and no port is set.
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        target.Port = authority.substr(colon + 1);
        RefusePort(target.Port, file);
        authority.erase(colon);
    }
    SplitUserHost(authority, target, file);
    target.Path = rest.substr(slash);
    // "/~/smb.conf" becomes "smb.conf", while "/etc/smb.conf" stays absolute. A bare "/~/" leaves
    // nothing, hence the second test for an empty path.
    if (target.Path.rfind("/~/", 0) == 0) target.Path.erase(0, 3);  // from the remote user's home
    if (target.Path.empty()) throw Error("no path after the host in " + file);
    return target;
}

} // namespace

std::optional<SshTarget> ParseSshTarget(const std::string& File) {
    if (File.rfind(Scheme, 0) == 0) return ParseUri(File);
    if (File.empty() || File.front() == ':') return std::nullopt;
    std::size_t colon = std::string::npos;
    if (File.front() == '[') {
        // scp's "[v6]:path": the colon right after the bracket.
        const std::size_t close = File.find(']');
        if (close == std::string::npos || close + 1 >= File.size() || File[close + 1] != ':') return std::nullopt;
        colon = close + 1;
    } else {
        // Stops at the first ":" or "/", whichever comes first: "srv:/etc/smb.conf" gives colon 3,
        // "a/b:c" is local.
        for (std::size_t i = 0; i < File.size() && colon == std::string::npos; ++i) {
            if (File[i] == '/') return std::nullopt;  // a "/" first: a local path
            if (File[i] == ':') colon = i;
        }
        if (colon == std::string::npos) return std::nullopt;
    }
    SshTarget target;
    try {
        SplitUserHost(File.substr(0, colon), target, File);
    } catch (const Error& error) {
        // A local file may have such a name, so the message also tells how to write it as one.
        throw Error(std::string(error.what()) + " (a local file of that name is \"./" + File + "\")");
    }
    target.Path = File.substr(colon + 1);
    if (target.Path.empty()) throw Error("no path after the host in " + File + " (a local file of that name is \"./" + File + "\")");
    return target;
}

std::string SshHostLabel(const SshTarget& Target) {
    // Without the brackets the port could not be told from the last group of an IPv6 address.
    std::string host = Target.Host.find(':') != std::string::npos ? "[" + Target.Host + "]" : Target.Host;
    if (!Target.User.empty()) host = Target.User + "@" + host;
    if (!Target.Port.empty()) host += ":" + Target.Port;
    return host;
}

std::string SshTargetName(const SshTarget& Target) {
    // The reverse of ParseUri: "smb.conf" is written "/~/smb.conf", which is read back as
    // "smb.conf".
    const bool absolute = !Target.Path.empty() && Target.Path.front() == '/';
    return std::string(Scheme) + SshHostLabel(Target) + (absolute ? "" : "/~/") + Target.Path;
}

std::vector<std::string> SplitCommandWords(const std::string& Command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < Command.size(); ++i) {
        char c = Command[i];
        if (!quote && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        // Set by an opening quote too, so that "" or '' on its own yields an empty word instead of
        // none.
        inWord = true;
        if (!quote && (c == '\'' || c == '"')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        } else {
            // Inside double quotes the backslash works as well: "a\"b" gives a"b. In single quotes
            // it is an ordinary character.
            if (c == '\\' && quote != '\'') {
                if (++i == Command.size()) throw Error("the ssh command \"" + Command + "\" ends in a backslash");
                c = Command[i];
            }
            word += c;
        }
    }
    if (quote) throw Error("the ssh command \"" + Command + "\" has an unclosed quote");
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::string QuotedForShell(const std::string& Word) {
    std::string quoted = "'";
    // The quote is closed, an escaped one written, and the quote opened again: it's becomes
    // 'it'\''s'.
    for (const char c : Word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string RemoteCommandLine(const std::vector<std::string>& Words) {
    std::string line;
    // A quoted word has at least its two quotes, so line is empty only before the first word, even
    // when that word is empty.
    for (const std::string& word : Words) line += (line.empty() ? "" : " ") + QuotedForShell(word);
    return line;
}

} // namespace vellicor
