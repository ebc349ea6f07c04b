#pragma once
// The picture the services list gives a section, by its name; the naming rules are in the core
// (ServiceNames.h).
#include <string>

// The list's image of a section: "PRINTERS" 4, "GLOBAL" 2, "HOMES" 3, any other name 0.
int ImageIndexOf(const std::string& Name);
