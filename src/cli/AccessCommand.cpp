/*
 * Answers what a user may do with a share: step by step for one user, or as a table of shares by
 * users. The arguments are first gathered and checked in one options value, before the
 * configuration is read, and that value picks the path. Either path builds its own reader of FILE
 * and its own view of the system, has the access worked out from both, and writes the answer as
 * JSON or as text. Nothing is kept between two runs.
 */
#include "AccessCommand.h"

#include <arpa/inet.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "AccessExplainer.h"
#include "AccessHomes.h"
#include "AccessMatrix.h"
#include "Commands.h"
#include "Error.h"
#include "ParameterCatalogue.h"
#include "QuotedText.h"
#include "SystemAccess.h"
#include "Usage.h"

namespace vellicor::cli {

namespace {

using Json = nlohmann::ordered_json;

struct AccessOptions {
    std::vector<std::string> Args;
    std::string From = "127.0.0.1";
    bool Json = false, Matrix = false, WrongPassword = false;
    std::vector<std::string> Users;
};

AccessOptions ParseOptions(const std::vector<std::string>& args) {
    AccessOptions options;
    bool ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!ended && arg == "--") ended = true;
        else if (!ended && arg == "--json") options.Json = true;
        else if (!ended && arg == "--matrix") options.Matrix = true;
        else if (!ended && arg == "--wrong-password") options.WrongPassword = true;
        else if (!ended && (arg == "--from" || arg == "--users")) {
            // arg still refers to the option's own element after ++i, so the message and the
            // choice below go by the option while args[i] is its value. The value is taken
            // whatever it looks like.
            if (++i == args.size()) throw UsageError(arg + (arg == "--from" ? " needs the client's address" : " needs a list of users"));
            if (arg == "--from") options.From = args[i];
            else options.Users = ListItems(args[i]);
        } else if (!ended && arg.size() > 1 && arg[0] == '-' && arg != "-") throw UsageError("\"access\" takes no option " + Quoted(arg));
        else options.Args.push_back(arg);
    }
    if (options.Matrix ? options.Args.size() != 1 : options.Args.size() != 3)
        throw UsageError("wrong number of arguments for \"access\"");
    if (!options.Matrix && !options.Users.empty()) throw UsageError("--users goes with --matrix");
    if (options.Matrix && options.WrongPassword) throw UsageError("--wrong-password goes with one user, not --matrix");
    // The loop lets a lone "-" through as a plain argument; it is refused only here, as FILE.
    if (options.Args[0] == "-") throw UsageError("\"access\" reads FILE by name, which cannot be standard input");
    if (options.From.empty()) throw UsageError("--from needs the client's address");
    return options;
}

ClientHost ClientOf(const std::string& text) {
    unsigned char bytes[16];
    if (::inet_pton(AF_INET, text.c_str(), bytes) == 1 || ::inet_pton(AF_INET6, text.c_str(), bytes) == 1) return {text, ""};
    return {"", text};
}

// Masks off the file type and keeps twelve bits, padded to four digits: 0100644 gives "0644", 0
// gives "0000".
std::string Octal(unsigned mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

// Keeps the third state in the text output. The JSON of ExplainOne compares with Tri::Yes instead,
// so there "no" and "cannot tell" both come out as false.
const char* Word(Tri value) { return value == Tri::Yes ? "yes" : value == Tri::No ? "no" : "cannot tell"; }

// A step with no line but with a parameter rests on the default; one with neither gives an empty
// text, and the caller then leaves out the brackets.
std::string WhereOf(const AccessStep& step) {
    if (step.Line > 0) return step.File + ":" + std::to_string(step.Line);
    return step.Parameter.empty() ? "" : "Samba's default";
}

Json StepJson(const AccessStep& step) {
    return {{"step", step.Step},
            {"verdict", VerdictWord(step.Verdict)},
            {"reason", step.Reason},
            {"file", step.Line > 0 ? Json(step.File) : Json(nullptr)},
            {"line", step.Line > 0 ? Json(step.Line) : Json(nullptr)}};
}

// Names and paths can hold bytes that are not UTF-8. With the replace handler such bytes become
// U+FFFD; the default one would throw instead of giving the answer.
void Print(const Json& json, std::ostream& out) {
    out << json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

int ExplainOne(const AccessOptions& options, std::ostream& out) {
    const std::string& file = options.Args[0];
    AccessReader reader(file, InstalledParameters());
    SystemAccess system({file, {}, std::chrono::milliseconds(10000), true, {}});
    const std::string& user = options.Args[2];
    const auto share = ReachedShare(reader, options.Args[1], user, system);
    if (!share) throw Error("share " + QuotedText(options.Args[1]) + " does not exist in " + file);
    const AccessAnswer answer = ExplainAccess(*share, {user, ClientOf(options.From), options.WrongPassword}, system);
    if (options.Json) {
        Json steps = Json::array();
        for (const AccessStep& step : answer.Steps) steps.push_back(StepJson(step));
        const bool known = !answer.IdentityUser.empty();
        Print({{"share", answer.Share},
               {"user", answer.User},
               {"from", answer.From},
               {"connect", answer.Connect == Tri::Yes},
               {"read", answer.Read == Tri::Yes},
               {"write", answer.Write == Tri::Yes},
               {"listed", answer.Listed == Tri::Yes},
               {"identity", known ? Json{{"user", answer.IdentityUser}, {"group", answer.IdentityGroup}} : Json(nullptr)},
               {"new_file_mode", answer.NewFileMode ? Json(Octal(answer.NewFileMode)) : Json(nullptr)},
               {"new_folder_mode", answer.NewFolderMode ? Json(Octal(answer.NewFolderMode)) : Json(nullptr)},
               {"steps", steps}},
              out);
    } else {
        for (const AccessStep& step : answer.Steps) {
            const std::string where = WhereOf(step);
            out << VerdictWord(step.Verdict) << ": " << step.Step << ": " << step.Reason << (where.empty() ? "" : " (" + where + ")")
                << '\n';
        }
        out << "connect: " << Word(answer.Connect) << ", read: " << Word(answer.Read) << ", write: " << Word(answer.Write);
        if (!answer.IdentityUser.empty()) out << ", as " << answer.IdentityUser << ":" << answer.IdentityGroup;
        if (answer.NewFileMode) out << ", new files " << Octal(answer.NewFileMode) << ", new folders " << Octal(answer.NewFolderMode);
        out << '\n';
    }
    // "Cannot tell" counts as not connecting, so a script gets 0 only for a sure yes.
    return answer.Connect == Tri::Yes ? 0 : 1;
}

int Matrix(const AccessOptions& options, std::ostream& out) {
    const std::string& file = options.Args[0];
    AccessReader reader(file, InstalledParameters());
    // Many answers at once: folders are worked out from owner, mode and ACLs, not asked of the kernel.
    SystemAccess system({file, {}, std::chrono::milliseconds(10000), false, {}});
    std::vector<std::string> users = options.Users;
    if (users.empty()) {
        // Without --users the columns are Samba's own users. A database that cannot be read ends
        // the command, while an empty one just leaves the list empty.
        const auto samba = system.SambaUsers();
        if (!samba) throw Error("cannot read Samba's password database: " + system.SambaUsersNote() + " (give --users)");
        users.assign(samba->begin(), samba->end());
    }
    const ClientHost client = ClientOf(options.From);
    const std::vector<AccessMatrixRow> rows = AccessMatrix(reader, users, client, system);
    if (options.Json) {
        Json shares = Json::array();
        for (const AccessMatrixRow& row : rows) {
            Json cells = Json::array();
            for (std::size_t i = 0; i < users.size(); ++i) {
                // AccessMatrix got this same list, and its cells are read by position: Cells[i]
                // belongs to users[i], so the list must not be sorted or filtered in between.
                const AccessCell& cell = row.Cells[i];
                Json entry = {{"user", users[i]}, {"access", AccessWord(cell.Level)}};
                const Json step = cell.Decided ? StepJson(*cell.Decided) : Json(nullptr);
                entry["step"] = step;
                cells.push_back(entry);
            }
            shares.push_back({{"share", row.Share}, {"users", cells}});
        }
        Print({{"from", options.From}, {"users", users}, {"shares", shares}}, out);
        return 0;
    }
    // Tab-separated, with the users as the heads of the columns: for users ann and bob a row reads
    // share, ann's access, bob's access.
    out << "share";
    for (const std::string& user : users) out << '\t' << user;
    out << '\n';
    for (const AccessMatrixRow& row : rows) {
        out << row.Share;
        for (const AccessCell& cell : row.Cells) out << '\t' << AccessWord(cell.Level);
        out << '\n';
    }
    return 0;
}

} // namespace

int AccessCommand(const std::vector<std::string>& Args, std::ostream& Out) {
    const AccessOptions options = ParseOptions(Args);
    return options.Matrix ? Matrix(options, Out) : ExplainOne(options, Out);
}

} // namespace vellicor::cli
