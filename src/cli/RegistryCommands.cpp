/*
 * Runs the configuration-file commands on a registry by giving them its listing as an ordinary
 * file. A reading command lists the registry into a private folder; show and get then read a
 * second file there that joins the listing with the configuration. A writing command passes the
 * core a callback that edits a fresh copy of the listing and returns the new text, from which the
 * core makes the changes. Temporary paths in errors are replaced with names the user knows.
 * Further functions carry one share between a file and its registry, or list both together.
 */
#include "RegistryCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>

#include <nlohmann/json.hpp>

#include "CheckCommand.h"
#include "Commands.h"
#include "ConfSession.h"
#include "ConfigurationCheck.h"
#include "DocumentFiles.h"
#include "Error.h"
#include "FileIo.h"
#include "JsonOutput.h"
#include "Model.h"
#include "NetConf.h"
#include "ParameterCatalogue.h"
#include "ProfileDocument.h"
#include "RegistryChanges.h"
#include "RegistryMoves.h"
#include "RegistryWrite.h"
#include "SambaReload.h"
#include "SectionCommands.h"

namespace vellicor::cli {
namespace {

// Both recognises and builds registry names: the move, copy and combined list put it before a
// configuration's path.
constexpr const char* kPrefix = "registry:";
#ifdef VELLICOR_TEST_ELEVATION
// Only the test build of vellicor-conf has this: the stand-in for pkexec that its test installs.
constexpr const char* kElevation = VELLICOR_TEST_ELEVATION;
#else
constexpr const char* kElevation = "/usr/bin/pkexec";
#endif

// The search goes on after the inserted text, so a replacement containing the searched text is not
// replaced again: "a" to "aa" turns "aba" into "aabaa" and stops. An empty search text matches at
// every position and would loop for ever, hence the early return.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// One run's view of a registry: its listing in a file of a private folder, which the file commands
// read and edit as they would a configuration file.
class RegistrySession {
public:
    RegistrySession(const std::string& File, const NetConfOptions& Options)
        : shown_(File), configuration_(RegistryConfiguration(File)), net_(configuration_, Options) {
        listingFile_ = folder_.Path() + "/registry.conf";
        // The text stays in before_ as well as in the file, so Before() gives what net returned
        // even if a command edits the file.
        before_ = net_.List();
        if (const int error = ReplaceFileWith(listingFile_, before_))
            throw Error("cannot keep the registry's listing in " + listingFile_ + ": " + std::strerror(error));
    }

    const std::string& ListingFile() const { return listingFile_; }
    const std::string& Before() const { return before_; }
    const std::string& Configuration() const { return configuration_; }
    const NetConf& Net() const { return net_; }
    const std::string& Folder() const { return folder_.Path(); }

    // The configuration as the server reads it with this listing, in a file of the private folder: for
    // the reads whose values a share inherits from the file's global section.
    std::string CombinedFile(const std::string& Name, const std::string& Listing) const {
        // Listing: the registry's listing as text.
        const std::string path = folder_.Path() + "/" + Name;
        // Name must differ from registry.conf, or the combined text would replace the session's
        // own listing.
        if (const int error = ReplaceFileWith(path, CombinedView(configuration_, Listing)))
            throw Error("cannot write " + path + ": " + std::strerror(error));
        return path;
    }

    // An error of a file command, naming the registry where it named the listing's file.
    Error Renamed(const std::exception& error) const {
        // The longer path goes first, because it begins with the folder's path. With folder /tmp/x
        // and registry:/a.conf, "/tmp/x/registry.conf" becomes "registry:/a.conf" and
        // "/tmp/x/combined.conf" becomes "(registry)/combined.conf"; in the other order the first
        // would end as "(registry)/registry.conf".
        return Error(Replaced(Replaced(error.what(), listingFile_, shown_), folder_.Path(), "(registry)"));
    }

private:
    // Members are initialised in the order declared here, and net_ is built from configuration_,
    // so configuration_ must stay above it.
    std::string shown_, configuration_;
    NetConf net_;
    PrivateFolder folder_;
    std::string listingFile_, before_;
};

// Without --as-admin, or when already root, the default options apply and pkexec is not involved.
NetConfOptions NetOptions(const WriteOptions& Write) {
    // Only root may open the registry of the installed Samba: pkexec runs net for another user, under
    // the polkit action for Samba's own net.
    return Write.AsAdmin && ::geteuid() != 0 ? AdministratorNetConf(kElevation) : NetConfOptions{};
}

// A registry only the administrator may open, reached without --as-admin: the way to it.
Error WithAdminAdvice(const NetConfAccessDenied& error) {
    return Error(std::string(error.what()) + "; give --as-admin to run net as the administrator (through pkexec)");
}

// Prints only messages marked New, so those not so marked stay silent; the note is printed
// whenever there is one.
void Report(const ConfigurationCheck& check, const std::string& shown, std::ostream& Err) {
    for (const CheckMessage& message : check.Errors)
        if (message.New) Err << "vellicor-conf: " << shown << ": " << message.Text << '\n';
    for (const CheckMessage& message : check.Warnings)
        if (message.New) Err << "vellicor-conf: warning: " << shown << ": " << message.Text << '\n';
    if (!check.Note.empty()) Err << "vellicor-conf: " << check.Note << '\n';
}

// A writing command: the file command on a copy of the listing, then what changed made through net
// conf by the core's registry write.
void WriteRegistry(const std::string& File, const WriteOptions& Write, std::ostream& Err,
                   const std::function<void(const std::string& listing, const WriteOptions& inner)>& command) {
    const std::string configuration = RegistryConfiguration(File);
    RegistryWriteOptions options;
    options.Net = NetOptions(Write);
    options.Check = !Write.NoCheck;
    options.Force = Write.Force;
    options.CheckTimeout = Write.CheckTimeout;
    options.LockWait = Write.Wait;
    WriteOptions inner;
    inner.Force = Write.Force;
    inner.NoCheck = true;  // the combined view is checked by the registry write
    inner.Wait = Write.Wait;
    RegistryWriteResult result;
    try {
        // The command edits a file, while the core works on text: the callback writes the listing
        // out, runs the command on it and returns the file's bytes. An exception from the command
        // leaves the callback before any text is returned.
        result = vellicor::WriteRegistry(configuration, options, [&](const std::string&, const std::string& withGlobals) {
            const PrivateFolder folder;
            const std::string listingFile = folder.Path() + "/registry.conf";
            if (const int error = ReplaceFileWith(listingFile, withGlobals))
                throw Error("cannot keep the registry's listing in " + listingFile + ": " + std::strerror(error));
            try {
                command(listingFile, inner);
            } catch (const Error& error) {
                // Renamed here because the temporary folder's path is known only inside the
                // callback.
                throw Error(Replaced(Replaced(error.what(), listingFile, File), folder.Path(), "(registry)"));
            }
            return ReadSourceBytes(listingFile);
        });
    } catch (const NetConfAccessDenied& error) {
        // WithAdminAdvice returns a plain Error, so the handler in RunRegistryCommand does not
        // match it and the advice is added once.
        throw WithAdminAdvice(NetConfAccessDenied(std::string(error.what()) + "; nothing of " + File + " was changed"));
    } catch (const NetConfError& error) {
        throw Error(std::string(error.what()) + "; nothing of " + File + " was changed");
    }
    // Comes before the outcome is tested, so the check's messages reach Err even when a failed
    // check throws below.
    Report(result.Check, File, Err);
    if (result.Outcome == RegistryWriteOutcome::CheckFailed) {
        // A check that gave no answer is kept apart from one that found the configuration
        // unloadable, since the advice to the user differs.
        if (result.Check.Unanswered)
            throw Error(result.Check.Note + " " + File + " was not changed; " + UnansweredAdvice);
        throw Error("Samba's testparm cannot load " + configuration + " with the changed registry, so " + File +
                    " was not changed; give --force to change it anyway");
    }
    // Any other outcome ends quietly here, with no backup message and no reload.
    if (result.Outcome != RegistryWriteOutcome::Written) return;
    // A failed backup is only reported: the registry is already written at this point, and the
    // command still succeeds.
    if (!result.Backup.Failure.empty())
        Err << "vellicor-conf: no backup of the registry was kept"
            << (result.StateFolder.empty() ? std::string() : " in " + result.StateFolder) << ": "
            << result.Backup.Failure << '\n';
    if (Write.Reload) {
        const ReloadResult reload = ReloadSamba(configuration);
        if (!reload.Reloaded) throw ReloadFailed(reload.Message);
    }
}

void RefuseOption(bool given, const std::string& what, const std::string& command) {
    if (given) throw Error("\"" + command + "\" on the registry takes no " + what);
}

} // namespace

// Matches only at the very start: "registry:" and "registry:/a.conf" qualify, "./registry:" does
// not.
bool IsRegistryFile(const std::string& File) { return File.rfind(kPrefix, 0) == 0; }

// File must already have passed IsRegistryFile, as the prefix's length is cut off without a look:
// "registry:/a.conf" gives "/a.conf", and "registry:" leaves nothing, which selects the server's
// file.
std::string RegistryConfiguration(const std::string& File) {
    const std::string rest = File.substr(std::strlen(kPrefix));
    return rest.empty() ? ServerConfigurationFile() : rest;
}

namespace {

// Rest is indexed without a check of its length, so the caller must have counted the arguments:
// get and rename need two, and set, unset, add, delete and copy at least one.
int RunOnRegistry(const std::string& Command, const std::string& File, const std::vector<std::string>& Rest,
                  bool Json, const WriteOptions& Write, std::ostream& Out, std::ostream& Err) {
    const auto optionalName = [&](std::size_t at) {
        return Rest.size() > at ? std::optional<std::string>(Rest[at]) : std::nullopt;
    };
    if (Command == "resave") throw Error("\"resave\" writes a file; the registry " + File + " is not one");
    if (Command == "list" || Command == "check") {
        const RegistrySession session(File, NetOptions(Write));
        if (Command == "check")
            return CheckFile(session.ListingFile(), File, Json, Write.CheckTimeout, Out, Err);
        Json ? ListSectionsJson(session.ListingFile(), Out) : ListSections(session.ListingFile(), Out);
        return 0;
    }
    if (Command == "show" || Command == "get") {
        const RegistrySession session(File, NetOptions(Write));
        // A share of the registry takes the global values the file gives above it, as the server reads it.
        const std::string combined = session.CombinedFile("combined.conf", session.Before());
        const std::optional<std::string> section = optionalName(0);
        const std::vector<RegistryShare> shares = RegistrySharesOf(session.Before());
        // The combined file is built from the configuration as well as the listing, so a share's
        // existence is tested against the listing alone. Both names go through NormalSection, so
        // spellings it brings to one form match. The global section is exempt and may be asked for
        // even if the listing has none.
        if (section && !IsGlobalSection(*section) &&
            std::none_of(shares.begin(), shares.end(), [&](const RegistryShare& share) {
                return NormalSection(share.Name) == NormalSection(*section);
            }))
            throw Error("Section " + *section + " does not exist in " + File);
        try {
            // With no section, show gives the globals; ShowJson makes that choice itself from the
            // empty optional.
            if (Command == "get") GetValue(combined, Rest[0], Rest[1], Json, Out);
            else if (Json) ShowJson(combined, section, Out);
            else if (section) ShowService(combined, *section, Out);
            else ShowGlobals(combined, Out);
        } catch (const Error& error) {
            throw session.Renamed(error);
        }
        return 0;
    }
    // Refused before the registry is opened: the commands from here on write and have no JSON
    // form.
    RefuseOption(Json, "--json", Command);
    // Everything after the section name: {"data", "path=/srv"} gives {"path=/srv"}. With one word
    // or none, both iterators are the end and the list is empty.
    const std::vector<std::string> after(Rest.size() > 1 ? Rest.begin() + 1 : Rest.end(), Rest.end());
    WriteRegistry(File, Write, Err, [&](const std::string& listing, const WriteOptions& inner) {
        if (Command == "set") SetParameters(listing, Rest[0], after, inner);
        else if (Command == "unset") UnsetKeys(listing, Rest[0], after, inner);
        else if (Command == "add") AddSection(listing, Rest[0], after, inner);
        else if (Command == "delete") DeleteSection(listing, Rest[0], inner);
        else if (Command == "copy") (void)CopySection(listing, Rest[0], optionalName(1), inner);
        else if (Command == "rename") RenameSection(listing, Rest[0], Rest[1], inner);
        else throw Error("\"" + Command + "\" does not apply to the registry");
    });
    return 0;
}

} // namespace

int RunRegistryCommand(const std::string& Command, const std::string& File, const std::vector<std::string>& Rest,
                       bool Json, const WriteOptions& Write, std::ostream& Out, std::ostream& Err) {
    try {
        return RunOnRegistry(Command, File, Rest, Json, Write, Out, Err);
    } catch (const NetConfAccessDenied& error) {
        // What arrives here comes from the sessions of the reading commands, where nothing was
        // being changed.
        throw WithAdminAdvice(error);
    }
}

void MoveToRegistry(const std::string& File, const std::string& Share, const WriteOptions& Write, std::ostream& Err) {
    if (IsRegistryFile(File)) throw Error("move-to-registry takes the configuration file, not " + File);
    // Read in full before either side is written, so a share that cannot be taken from the file
    // stops the move with nothing changed.
    const RegistryShare moved = ShareOfSection(ConfSession(File).Doc(), Share, File);
    const std::string registry = std::string(kPrefix) + File;
    WriteRegistry(registry, Write, Err, [&](const std::string& listing, const WriteOptions&) {
        // Puts the share into the listing's text directly; no file command runs, so the inner
        // options go unused.
        if (const int error = ReplaceFileWith(listing, ListingWithShare(ReadSourceBytes(listing), moved, registry)))
            throw Error("cannot write " + listing + ": " + std::strerror(error));
    });
    WriteOptions file = Write;
    file.Reload = false;  // the server reloads once both are done
    try {
        // The file loses the share only after the registry has it, so a failure between the two
        // steps leaves it in both places, not in neither.
        DeleteSection(File, moved.Name, file);
    } catch (const std::exception& error) {
        // Catches every standard exception, not just Error, because any failure here must take the
        // share out of the registry again. What TakeBackMovedShare returns is added to the
        // message.
        throw Error(error.what() + TakeBackMovedShare(NetConf(File, NetOptions(Write)), moved.Name));
    }
    if (Write.Reload) {
        const ReloadResult reload = ReloadSamba(File);
        if (!reload.Reloaded) throw ReloadFailed(reload.Message);
    }
}

void CopyToFile(const std::string& File, const std::string& Share, const WriteOptions& Write) {
    if (IsRegistryFile(File)) throw Error("copy-to-file takes the configuration file, not " + File);
    // The share is fetched before the file is opened for writing, so a denied registry ends the
    // command with the file not yet opened.
    const RegistryShare share = [&] {
        try {
            return ShareOfListing(NetConf(File, NetOptions(Write)).ShowShare(Share), Share, std::string(kPrefix) + File);
        } catch (const NetConfAccessDenied& error) {
            throw WithAdminAdvice(error);
        }
    }();
    ConfSession session(File, Access::Write, Write);
    AddShareToDocument(session.Doc(), share, InstalledParameters(), File);
    session.Save(File, Write);
}

void ListWithRegistry(const std::string& File, bool Json, const WriteOptions& Write, std::ostream& Out) {
    std::vector<ListedSection> sections = ListedSectionsOf(File);
    // An empty source means the file itself and becomes "file"; a section from an included file
    // keeps that file's name.
    for (ListedSection& section : sections)
        if (section.source.empty()) section.source = "file";
    try {
        const RegistrySession session(std::string(kPrefix) + File, NetOptions(Write));
        for (ListedSection& section : ListedSectionsOf(session.ListingFile())) {
            section.source = "registry";
            sections.push_back(std::move(section));
        }
    } catch (const NetConfAccessDenied& error) {
        // Nothing has gone to Out yet, so a denied registry gives an error and no partial list.
        throw WithAdminAdvice(error);
    }
    if (Json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        // Every source has been filled in above, so this form carries a string where the plain
        // JSON list may have null.
        for (const ListedSection& section : sections)
            list.push_back({{"name", section.name}, {"path", section.path}, {"comment", section.comment},
                            {"source", section.source}});
        Out << nlohmann::ordered_json{{"sections", list}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
            << '\n';
        return;
    }
    for (const ListedSection& section : sections)
        Out << section.name << '\t' << section.path << '\t' << section.comment << '\t' << section.source << '\n';
}

} // namespace vellicor::cli
