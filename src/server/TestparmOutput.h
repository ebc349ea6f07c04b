#pragma once
// Reading what testparm prints about its parameters. Pure text in, data out: no process is run here.
#include <cstddef>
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

// The files that make testparm print every enumeration word, one file per word position: file k sets
// each enumeration (but "config backend", which would take the settings from elsewhere) to its k-th
// word, beside the lines a domain member's words need for testparm to load it.
std::vector<std::string> EnumWordRounds(std::string_view parameterList);
// Of `testparm -s -v` of round file Round: a "name\tword\tprinted\n" line for each word testparm
// prints as another word (of words that give one value, it prints the first).
std::string EnumWordsPrinted(std::string_view parameterList, std::size_t Round, std::string_view output);
// Sets EnumPrinted from such lines.
void ApplyEnumWords(std::vector<SambaParameter>& parameters, std::string_view enumWords);

// The catalogue of the outputs; empty when the parameter list holds no parameter.
ParameterCatalogue MakeCatalogue(std::string version, std::string_view parameterList, std::string_view defaults,
                                 std::string_view enumWords = {});

} // namespace vellicor
