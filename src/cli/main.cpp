// vellicor-conf: lists, shows and sets the parameters of a Samba configuration file from a shell,
// through the same model as the desktop program.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "InstalledSamba.h"
#include "Usage.h"

namespace {

using vellicor::cli::UsageError;

void Run(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("no command given");
    const std::string& command = args[0];
    const std::size_t count = args.size();
    if (command == "list" && count == 2) {
        vellicor::cli::ListSections(args[1], std::cout);
    } else if (command == "show" && (count == 2 || count == 3)) {
        if (count == 2)
            vellicor::cli::ShowGlobals(args[1], std::cout);
        else
            vellicor::cli::ShowService(args[1], args[2], std::cout);
    } else if (command == "set" && count >= 4) {
        vellicor::cli::SetParameters(args[1], args[2], {args.begin() + 3, args.end()});
    } else if (command == "resave" && count == 3) {
        vellicor::cli::Resave(args[1], args[2]);
    } else if (command == "list" || command == "show" || command == "set" || command == "resave") {
        throw UsageError("wrong number of arguments for \"" + command + "\"");
    } else {
        throw UsageError("unknown command " + vellicor::cli::Quoted(command));
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << vellicor::cli::UsageText;
        return 0;
    }
    try {
        std::string note;
        vellicor::InstallCatalogueOfInstalledSamba(note);
        if (!note.empty()) std::cerr << "vellicor-conf: " << note << '\n';
        Run(args);
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "vellicor-conf: cannot write the output\n";
            return 1;
        }
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "vellicor-conf: " << error.what() << '\n' << vellicor::cli::UsageText;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "vellicor-conf: " << error.what() << '\n';
        return 1;
    }
}
