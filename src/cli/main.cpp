// vellicor-conf: lists, shows and sets the parameters of a Samba configuration file from a shell,
// through the same model as the desktop program.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AccessCommand.h"
#include "ApplyCommand.h"
#include "CheckCommand.h"
#include "Commands.h"
#include "Completion.h"
#include "ConfSession.h"
#include "Error.h"
#include "FileIo.h"
#include "JsonOutput.h"
#include "SectionCommands.h"
#include "InstalledSamba.h"
#include "RegistryCommands.h"
#include "RemoteConfFile.h"
#include "ReplaceCommand.h"
#include "Leftovers.h"
#include "ReadLimit.h"
#include "ScratchFiles.h"
#include "Usage.h"

namespace {

using vellicor::cli::UsageError;
namespace cli = vellicor::cli;

// The file was written but the server did not reload it.
constexpr int kSavedNotReloaded = 3;

// The options a command takes, wherever they stand after it ("--" ends them).
struct Options {
    bool json = false;
    // Filled for some reading commands too: "check" takes CheckTimeout from it and the registry's
    // readers take AsAdmin.
    cli::WriteOptions write;
    // Set together with write.Verbose: this one makes Run print what a command did, the other
    // travels with the save.
    bool verbose = false;
    bool withRegistry = false;  // list: the registry's shares too
    // Empty means not given, which Run refuses before it calls ReplaceFile.
    std::string expect;  // replace's --expect SHA256
    bool dryRun = false;  // apply --dry-run
};

// One row of Forms: what Run tests arguments and options against, and where Complete takes the
// command names. "access" and the completion command are handled before the table is searched.
struct CommandForm {
    const char* name;
    // FILE counts as an argument, so "set" needs three: FILE, SECTION and one KEY=VALUE. SIZE_MAX
    // as the upper bound means no limit.
    std::size_t least, most;  // arguments after the command, options not counted
    bool json, writes;        // whether it takes --json; whether it writes (--force, --as-admin, --reload)
};

// Run keeps the last row whose name matches, so a name must stand here once.
const CommandForm Forms[] = {
    {"list", 1, 1, true, false},   {"show", 1, 2, true, false},     {"get", 3, 3, true, false},
    {"set", 3, SIZE_MAX, false, true}, {"unset", 3, SIZE_MAX, false, true}, {"add", 2, SIZE_MAX, false, true},
    {"delete", 2, 2, false, true}, {"copy", 2, 3, false, true},    {"rename", 3, 3, false, true},
    {"resave", 2, 2, false, true}, {"check", 1, 1, true, false},    {"replace", 1, 1, false, true},
    {"move-to-registry", 2, 2, false, true}, {"copy-to-file", 2, 2, false, true}, {"apply", 0, 1, true, true},
};

// The reading commands that take --as-admin: on Samba's registry, which only root may open.
bool ReadsRegistry(const std::string& command) {
    return command == "list" || command == "show" || command == "get" || command == "check";
}

// FILE "-": standard input, kept in a scratch file for the run (the commands read a file by name), up
// to the size a file may have.
class StandardInputFile {
public:
    StandardInputFile() : file_("vellicor-stdin-") {
        if (file_.ErrorNumber())
            throw vellicor::Error("cannot keep standard input in " + vellicor::TemporaryFolder() + ": " +
                                  std::strerror(file_.ErrorNumber()));
        const auto reader = std::make_unique<vellicor::ByteReader>(STDIN_FILENO);
        std::uint64_t total = 0;
        for (std::string_view block = reader->NextBlock(); !block.empty(); block = reader->NextBlock()) {
            // Counted before the write, so the block that passes the limit is not stored.
            total += block.size();
            if (total > vellicor::ReadLimitBytes())
                throw vellicor::Error("cannot read standard input: " + vellicor::TooLargeText());
            if (const int error = file_.Write(block))
                throw vellicor::Error("cannot keep standard input in " + file_.Path() + ": " + std::strerror(error));
        }
        // An empty block ends the loop at the end of input and at a read error alike; the error
        // number tells them apart.
        if (reader->ErrorNumber())
            throw vellicor::Error(std::string("cannot read standard input: ") + std::strerror(reader->ErrorNumber()));
        // Closed before a command opens the path, so a write error that shows up at closing is
        // reported and not taken for a short file.
        if (const int error = file_.Close())
            throw vellicor::Error("cannot keep standard input in " + file_.Path() + ": " + std::strerror(error));
    }
    const std::string& Path() const { return file_.Path(); }

private:
    vellicor::ScratchFile file_;
};

// The --max-size value: a whole number of megabytes, 1 or more.
std::uint64_t MegabytesOf(const std::string& text) {
    // from_chars takes digits alone and stops at the first other character, so "12x" is refused
    // because the text goes on after the number, and "-1" because no number was found. The upper
    // bound is 17592186044415: shifted left by 20 bits to give bytes, a larger number would not
    // fit 64 bits.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > (UINT64_MAX >> 20))
        throw UsageError("--max-size takes a whole number of megabytes, not " + cli::Quoted(text));
    return value;
}

// --wait SECONDS: a whole number of seconds, 0 for no wait at all.
std::chrono::milliseconds WaitSeconds(const std::string& text) {
    std::chrono::seconds wait{};
    if (!vellicor::ParseLockWaitSeconds(text, wait))
        throw UsageError("--wait takes a whole number of seconds (at most 999999999), not " + cli::Quoted(text));
    return wait;
}

// --check-timeout SECONDS: a whole number of seconds, 1 or more.
std::chrono::milliseconds CheckSeconds(const std::string& text) {
    std::chrono::seconds limit{};
    if (!vellicor::ParseLockWaitSeconds(text, limit) || limit.count() == 0)
        throw UsageError("--check-timeout takes a whole number of seconds (1 to 999999999), not " + cli::Quoted(text));
    return limit;
}

// The hidden command of the shell completion: the commands and options come from the table above.
void Complete(const std::vector<std::string>& request) {
    std::vector<std::string> commands;
    for (const CommandForm& f : Forms) commands.emplace_back(f.name);
    const std::vector<std::string> options = {"--json",       "--force",   "--as-admin",      "--reload", "--wait",
                                              "--no-check",   "--verbose", "--check-timeout", "--help",
                                              "--with-registry", "--expect"};
    cli::PrintCompletions(request, commands, options, std::cout);
}

// The exit status of the command (0 when it did its work).
int Run(const std::vector<std::string>& all, std::optional<cli::RemoteConfFile>& remote) {
    // Works in stages: commands with parsing of their own, then options and arguments, then the
    // registry, standard input and remote cases, and at last the command on a local path. A stage
    // that settles the call returns a status or throws, so the later ones have fewer cases to
    // think of. The remote object belongs to main, so it still exists when main's handlers turn an
    // error into text.
    if (all.empty()) throw UsageError("no command given");
    const std::string& command = all[0];
    if (command == cli::CompletionCommand) {
        Complete({all.begin() + 1, all.end()});
        return 0;
    }
    if (command == "access") return cli::AccessCommand({all.begin() + 1, all.end()}, std::cout);  // options of its own
    const CommandForm* form = nullptr;
    for (const CommandForm& f : Forms)
        if (command == f.name) form = &f;
    if (!form) throw UsageError("unknown command " + cli::Quoted(command));

    Options options;
    std::vector<std::string> args;
    bool optionsEnd = false;
    // An option that does not suit the command fails its own test and falls through to the refusal
    // near the end of the chain, so a new option needs its condition there and no separate check.
    // Options may stand between arguments.
    for (std::size_t i = 1; i < all.size(); ++i) {
        const std::string& arg = all[i];
        // The first "--" is dropped and what follows is taken as arguments, so "delete FILE --
        // --old" can name a section "--old".
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg == "--json" && form->json) {
            options.json = true;
        } else if (!optionsEnd && arg == "--force" && form->writes) {
            options.write.Force = true;
        } else if (!optionsEnd && arg == "--as-admin" && (form->writes || ReadsRegistry(command))) {
            options.write.AsAdmin = true;
        } else if (!optionsEnd && arg == "--reload" && form->writes) {
            options.write.Reload = true;
        } else if (!optionsEnd && arg == "--wait" && form->writes) {
            // The next word is the value, whatever it looks like: "--wait --force" hands "--force"
            // to WaitSeconds, which refuses it.
            if (++i == all.size()) throw UsageError("--wait needs the number of seconds to wait for the lock");
            options.write.Wait = WaitSeconds(all[i]);
        } else if (!optionsEnd && arg == "--no-check" && form->writes) {
            options.write.NoCheck = true;
        } else if (!optionsEnd && arg == "--check-timeout" && (form->writes || command == "check")) {
            if (++i == all.size()) throw UsageError("--check-timeout needs the number of seconds the check may take");
            options.write.CheckTimeout = CheckSeconds(all[i]);
        } else if (!optionsEnd && arg == "--with-registry" && command == "list") {
            options.withRegistry = true;
        } else if (!optionsEnd && arg == "--expect" && command == "replace") {
            if (++i == all.size()) throw UsageError("--expect needs the SHA-256 of the file as it was read");
            options.expect = all[i];
        } else if (!optionsEnd && arg == "--dry-run" && command == "apply") {
            options.dryRun = true;
        } else if (!optionsEnd && arg == "--verbose") {
            options.verbose = options.write.Verbose = true;
        } else if (!optionsEnd && arg == "--max-size") {
            if (++i == all.size()) throw UsageError("--max-size takes a number of megabytes");
            // Takes effect while the options are still being parsed, so the limit is in place
            // before Run reads FILE or standard input.
            vellicor::SetReadLimitMegabytes(MegabytesOf(all[i]));
        } else if (!optionsEnd && arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            throw UsageError("\"" + command + "\" takes no option " + cli::Quoted(arg));
        } else {
            // A lone "-" lands here, as does a word with one leading dash, since the refusal above
            // asks for two dashes and more.
            args.push_back(arg);
        }
    }
    if (command == "apply") return cli::Apply(args, std::cin, options.dryRun, options.write, std::cout);
    if (args.size() < form->least || args.size() > form->most)
        throw UsageError("wrong number of arguments for \"" + command + "\"");
    // args[0] exists here: "apply" has returned, and the other rows of Forms ask for one argument
    // or more.
    if (form->writes && args[0] == "-")
        throw UsageError("\"" + command + "\" writes its FILE, which cannot be standard input");
    if (command == "resave" && args[1] == "-")
        throw UsageError("\"resave\" writes OUT, which cannot be standard output");

    if (options.write.AsAdmin && !form->writes && !cli::IsRegistryFile(args[0]) && !options.withRegistry)
        throw UsageError("\"" + command + "\" takes --as-admin only on Samba's registry (FILE registry: or "
                         "registry:CONF, or list --with-registry), which only root may open");
    // These two commands come before the registry test below, so a registry name as their first
    // argument does not reach RunRegistryCommand.
    if (command == "move-to-registry") {
        cli::MoveToRegistry(args[0], args[1], options.write, std::cerr);
        return 0;
    }
    if (command == "copy-to-file") {
        cli::CopyToFile(args[0], args[1], options.write);
        return 0;
    }
    if (cli::IsRegistryFile(args[0]))
        return cli::RunRegistryCommand(command, args[0], {args.begin() + 1, args.end()}, options.json, options.write,
                                       std::cout, std::cerr);
    if (options.withRegistry) {
        cli::ListWithRegistry(args[0], options.json, options.write, std::cout);
        return 0;
    }
    // Lives until Run returns, because the commands open the scratch file by its path.
    std::optional<StandardInputFile> input;
    try {
        if (args[0] == "-") input.emplace();
    } catch (const vellicor::Error& error) {
        if (command != "check") throw;
        std::cerr << "vellicor-conf: " << error.what() << '\n';
        return 2;  // as check gives for any FILE it cannot read
    }
    // A FILE on another machine: its copy here, the remote Samba's catalogue, and its save (RemoteConfFile).
    if (command != "replace" && args[0] != "-")
        if (const std::optional<vellicor::SshTarget> target = vellicor::ParseSshTarget(args[0])) {
            if (command == "resave" && vellicor::ParseSshTarget(args[1]))
                throw UsageError("\"resave\" writes OUT on this machine; give OUT as a local path (\"./" + args[1] + "\")");
            remote.emplace(*target);
            // The remote object runs the check itself, so the catalogue is not exchanged for it
            // and the dispatch below is not reached.
            if (command == "check") return remote->Check(options.json, options.write, std::cout, std::cerr);
            std::string note;
            // main has installed this machine's catalogue already; the remote one has to be in
            // place before the commands look parameters up.
            remote->InstallCatalogue(note);
            if (!note.empty()) std::cerr << "vellicor-conf: " << note << '\n';
        }
    // A remote target and standard input exclude each other, as "-" is not tried as a target. From
    // here on the commands see one local path, whichever way FILE was given.
    const std::string& file = remote ? remote->LocalPath() : input ? input->Path() : args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Called after the command has returned, so a command that throws leaves no message of
    // success.
    auto note = [&](const std::string& what) {
        if (options.verbose) std::cout << cli::NamedForUser(what) << '\n';
    };
    if (command == "check")
        return cli::CheckFile(file, input ? "<stdin>" : file, options.json, options.write.CheckTimeout, std::cout,
                              std::cerr);
    if (command == "list") {
        options.json ? cli::ListSectionsJson(file, std::cout) : cli::ListSections(file, std::cout);
    } else if (command == "show") {
        if (options.json)
            cli::ShowJson(file, rest.empty() ? std::nullopt : std::optional<std::string>(rest[0]), std::cout);
        else if (rest.empty())
            cli::ShowGlobals(file, std::cout);
        else
            cli::ShowService(file, rest[0], std::cout);
    } else if (command == "get") {
        // The count test above has made sure of both elements; the same holds for the fixed
        // indexes below.
        cli::GetValue(file, rest[0], rest[1], options.json, std::cout);
    } else if (command == "set") {
        cli::SetParameters(file, rest[0], {rest.begin() + 1, rest.end()}, options.write);
        note("set in [" + rest[0] + "] of " + file);
    } else if (command == "unset") {
        cli::UnsetKeys(file, rest[0], {rest.begin() + 1, rest.end()}, options.write);
        note("unset in [" + rest[0] + "] of " + file);
    } else if (command == "add") {
        cli::AddSection(file, rest[0], {rest.begin() + 1, rest.end()}, options.write);
        note("added [" + rest[0] + "] to " + file);
    } else if (command == "delete") {
        cli::DeleteSection(file, rest[0], options.write);
        note("deleted [" + rest[0] + "] from " + file);
    } else if (command == "copy") {
        const std::string name = cli::CopySection(file, rest[0], rest.size() > 1 ? std::optional<std::string>(rest[1]) : std::nullopt,
                                                   options.write);
        note("copied [" + rest[0] + "] to [" + name + "] in " + file);
    } else if (command == "rename") {
        cli::RenameSection(file, rest[0], rest[1], options.write);
        note("renamed [" + rest[0] + "] to [" + rest[1] + "] in " + file);
    } else if (command == "replace") {
        if (options.expect.empty()) throw UsageError("\"replace\" needs --expect SHA256, the hash of FILE as it was read");
        cli::ReplaceFile(file, options.expect, std::cin, options.write);
        note("replaced " + file);
    } else if (command == "resave") {
        cli::Resave(file, rest[0], options.write);
        note("saved " + file + " as " + rest[0]);
    }
    return 0;
}

} // namespace

// Answers help and version, prepares the process, runs the command and turns its outcome into an
// exit status. The order of the handlers matters: the special errors stand before std::exception,
// which would otherwise take them with status 1.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for in the first place alone and answered before the catalogue is set up, so neither
    // answer depends on the installed Samba.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << vellicor::cli::UsageText;
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::cout << "vellicor-conf " << vellicor::cli::VersionText << '\n';
        return 0;
    }
    vellicor::InstallLeftoverCleanup();
    std::optional<cli::RemoteConfFile> remote;  // outlives the messages, which name it, not its copy here
    try {
        std::string note;
        // The commands read InstalledParameters(), so the catalogue comes before Run; a note about
        // it is printed and does not stop the program.
        vellicor::InstallCatalogueOfInstalledSamba(note);
        if (!note.empty()) std::cerr << "vellicor-conf: " << note << '\n';
        const int status = Run(args, remote);
        // Output may still be buffered, so a full disk can show up as late as this flush. The
        // status is then 1 even when the command has saved its file.
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "vellicor-conf: cannot write the output\n";
            return 1;
        }
        return status;
    } catch (const cli::ReloadFailed& warning) {
        // The save itself succeeded, so this is a warning with a status of its own, and a script
        // can tell it from a failed write.
        std::cerr << "vellicor-conf: warning: " << cli::NamedForUser(warning.what()) << '\n';
        return kSavedNotReloaded;
    } catch (const cli::ChangedSinceRead& error) {
        std::cerr << "vellicor-conf: " << cli::NamedForUser(error.what()) << '\n';
        // A status of its own tells a stale read from the other failures, which end with 1.
        return vellicor::ChangedSinceReadStatus;
    } catch (const UsageError& error) {
        std::cerr << vellicor::cli::UsageErrorLine(error.what()) << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "vellicor-conf: " << cli::NamedForUser(error.what()) << '\n';
        return 1;
    }
}
