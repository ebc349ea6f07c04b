/*
 * Answers one shell completion request with candidate words, one a line. PrintCompletions chooses
 * the list by the first word and the word count: its caller supplies command and option names, the
 * helpers gather parameter and section names. A request of no known form throws before anything is
 * printed.
 */
#include "Completion.h"

#include <set>
#include <sstream>

#include "Commands.h"
#include "ParameterCatalogue.h"
#include "ParmTable.h"
#include "ProfileSyntax.h"
#include "Usage.h"

namespace vellicor::cli {
namespace {

// inShare: only the per-share parameters, as a section other than the global one holds no others.
void PrintParameterNames(bool inShare, std::ostream& out) {
    std::set<std::string> names;  // sorted and once each: the table spells some names twice
    const ParameterCatalogue& catalogue = InstalledParameters();
    if (!catalogue.Empty()) {
        // Deprecated parameters are not offered; the table fallback below has no such filter.
        for (const SambaParameter& parameter : catalogue.All())
            if (!parameter.Deprecated && !(inShare && parameter.Global)) names.insert(parameter.Name);
    } else {
        for (const ParmTableRow& entry : ParmTable)
            if (!(inShare && entry.ParmClass == pcGlobal)) names.insert(entry.Name);
    }
    for (const std::string& name : names) out << name << '\n';
}

void PrintSectionNames(const std::string& file, std::ostream& out) {
    std::ostringstream listing;
    ListSections(file, listing);
    std::istringstream lines(listing.str());
    // Cuts each row at its first tab: "data\t/srv\tFiles" gives "data". A row without a tab would
    // stay whole.
    for (std::string line; std::getline(lines, line);) out << line.substr(0, line.find('\t')) << '\n';
}

} // namespace

void PrintCompletions(const std::vector<std::string>& request, const std::vector<std::string>& commandNames,
                      const std::vector<std::string>& optionNames, std::ostream& out) {
    // An empty request becomes an empty word, which matches no branch and ends in the UsageError.
    const std::string what = request.empty() ? std::string() : request[0];
    if (what == "commands" && request.size() == 1) {
        for (const std::string& name : commandNames) out << name << '\n';
    } else if (what == "options" && request.size() == 1) {
        for (const std::string& name : optionNames) out << name << '\n';
    } else if (what == "parameters" && request.size() <= 2) {
        // Without a section, global parameters are listed too.
        PrintParameterNames(request.size() == 2 && !IsGlobalName(request[1]), out);
    } else if (what == "sections" && request.size() == 2) {
        PrintSectionNames(request[1], out);
    } else {
        throw UsageError("\"" + std::string(CompletionCommand) +
                         "\" takes commands, options, parameters [SECTION] or sections FILE");
    }
}

} // namespace vellicor::cli
