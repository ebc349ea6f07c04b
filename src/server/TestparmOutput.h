#pragma once
// Reading what testparm prints about its parameters. Pure text in, data out: no process is run here.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ParameterCatalogue.h"

namespace vellicor {

// `testparm --show-all-parameters`: every name under its "[local]" or "[global]" header, with type,
// enumeration words, flags and synonyms. Lines that are not a parameter of a known class are skipped, as
// is a second spelling of a name already read. Empty when the text holds no parameter at all.
std::vector<SambaParameter> ParseParameterList(std::string_view text);

// `testparm -s -v` of an empty file: the "[global]" section's "\tname = value" lines, one for every
// primary parameter. Keyed by NormalKey of the name; a value may be empty.
std::unordered_map<std::string, std::string> ParseDefaults(std::string_view text);

// `testparm -V`: "Version 4.17.12-Debian" gives "4.17.12-Debian"; empty when there is no such line.
std::string ParseVersion(std::string_view text);

// Gives every parameter its primary's default, where the defaults hold one.
void ApplyDefaults(std::vector<SambaParameter>& parameters,
                   const std::unordered_map<std::string, std::string>& defaults);

// The catalogue of the three outputs; empty when the parameter list holds no parameter.
ParameterCatalogue MakeCatalogue(std::string version, std::string_view parameterList, std::string_view defaults);

} // namespace vellicor
