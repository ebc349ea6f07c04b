/*
 * Looks up the command text a printing style gives to one of seven print parameters. The
 * parameter's name selects a column, the style's name selects a row of a constant table, and the
 * cell holds the command or nothing. Names are compared exactly against folded spellings, so
 * callers must fold both beforehand.
 */
#include "PrintStyles.h"

#include <array>
#include <optional>
#include <string_view>

namespace vellicor {

namespace {

// The commands in the order of StyleCommands' columns.
constexpr std::array<std::string_view, 7> CommandNames = {"printcommand",  "lpqcommand",      "lprmcommand",
                                                          "lppausecommand", "lpresumecommand", "queuepausecommand",
                                                          "queueresumecommand"};

using Commands = std::array<std::optional<std::string_view>, 7>;

// The position of a command in the array is its only label, so a change to the order of
// CommandNames has to be made in every set below.
struct StyleCommands {
    std::string_view style;
    Commands commands;
};

// Styles without commands to pause and resume leave those four as they were (none: kept).
constexpr Commands Lpr = {"lpr -r -P'%p' %s", "lpq -P'%p'", "lprm -P'%p' %j", std::nullopt, std::nullopt,
                          std::nullopt, std::nullopt};
// Prints, lists and removes as Lpr does, but fills the last four columns too, so these styles
// replace pause and resume commands that the others keep.
constexpr Commands Lpc = {"lpr -r -P'%p' %s",    "lpq -P'%p'",          "lprm -P'%p' %j",
                                                 "lpc hold '%p' %j",    "lpc release '%p' %j", "lpc stop '%p'",
                                                 "lpc start '%p'"};
// Here lp -c copies the file before queueing it, which is why the print command can delete it
// straight away with rm.
constexpr Commands Lp = {"lp -c -d%p %s; rm %s", "lpstat -o%p", "cancel %p-%j",
                                                "lp -i %p-%j -H hold",  "lp -i %p-%j -H resume", "disable %p",
                                                "enable %p"};
// The queue is asked of the print system by the printer's name alone.
constexpr Commands Cups = {"", "%p", "", "", "", "", ""};
// Leaves the last four columns alone as Lpr does.
constexpr Commands Qnx = {"lp -r -P%p %s", "lpq -P%p", "lprm -P%p %j", std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt};

// Styles that name the same set share its text, so an edit to Lpr changes bsd, aix, nt and os2
// together.
constexpr std::array<StyleCommands, 11> Styles = {{{"bsd", Lpr},
                                                   {"aix", Lpr},
                                                   {"nt", Lpr},
                                                   {"os2", Lpr},
                                                   {"plp", Lpc},
                                                   {"lprng", Lpc},
                                                   {"sysv", Lp},
                                                   {"hpux", Lp},
                                                   {"cups", Cups},
                                                   {"iprint", Cups},
                                                   {"qnx", Qnx}}};

std::optional<std::size_t> ColumnOf(const std::string& name) {
    for (std::size_t i = 0; i < CommandNames.size(); ++i)
        if (CommandNames[i] == name) return i;
    return std::nullopt;
}

} // namespace

// True for "printcommand" but false for "print command", because the blank has not been folded
// away.
bool IsPrintCommand(const std::string& NormalName) { return ColumnOf(NormalName).has_value(); }

// An empty string and nullopt are different answers: "cups" with "printcommand" gives an empty
// command that replaces the old one, while "bsd" with "queuepausecommand" gives nullopt. "plp"
// with that same name gives "lpc stop '%p'".
std::optional<std::string> PrintCommandOfStyle(const std::string& NormalStyle, const std::string& NormalName) {
    const auto column = ColumnOf(NormalName);
    if (!column) return std::nullopt;
    for (const StyleCommands& style : Styles)
        if (style.style == NormalStyle) {
            const auto& command = style.commands[*column];
            return command ? std::optional<std::string>(*command) : std::nullopt;
        }
    return std::nullopt;
}

} // namespace vellicor
