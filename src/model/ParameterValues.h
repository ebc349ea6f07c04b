#pragma once
// Values of any parameter the installed Samba knows, by its type in the catalogue: what a text means
// to the server, what a parameter accepts, and writing one value into a section by the model's rules.
#include <optional>
#include <string>

#include "ParameterCatalogue.h"

namespace vellicor {

// The value the text gives the server, one form per meaning ("On" and "yes" are "yes"), in the sense
// of the group's primary (an inverse synonym's text is negated); nullopt when Samba refuses the text.
std::optional<std::string> MeaningOf(const ParameterCatalogue& Catalogue, const SambaParameter& Parameter,
                                     const std::string& Text);

// A flag's meaning the other way round ("yes" and "no"); any other meaning as it is.
std::string NegatedMeaning(const std::string& Meaning);

// What the parameter accepts, for a message, when the typed text is not a value of it; empty when it fits.
// Stricter than the server's reading: a number must be all digits, so "12abc" is refused when typed.
std::string WhatItAccepts(const SambaParameter& Parameter, const std::string& Text);

// Sets the parameter in the section of the working copy: the group's last line (any of its names) takes
// the value where it stands; with none, a line is added under the parameter's name. A value the section
// would have anyway (the global value it sees, else Samba's default) removes every line of the group.
void WriteParameter(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                    const SambaParameter& Parameter, const std::string& Value);

// Removes every line of the parameter's group from the section.
void RemoveParameter(const std::string& FileName, const std::string& Section, const ParameterCatalogue& Catalogue,
                     const SambaParameter& Parameter);

} // namespace vellicor
