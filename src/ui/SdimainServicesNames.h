#pragma once
// The naming rules of the service commands, as pure functions of the names involved.
#include <string>
#include <vector>

// The list's image of a section: "PRINTERS" 4, "GLOBAL" 2, "HOMES" 3, any other name 0.
int ImageIndexOf(const std::string& Name);

// GLOBAL, HOMES and PRINTERS, compared on the ASCII-upper-cased name.
bool IsReservedName(const std::string& Name);

// "NewService", then "NewService1", ...: one more than the highest number after "NewService" among
// the captions (a caption whose rest is no number counts as 0).
std::string NextNewServiceName(const std::vector<std::string>& Captions);

// Proposed when no section has that name (without regard to case), else "Copy 2 of X",
// "Copy 3 of X", ...: the number and a blank inserted after the first five characters of Proposed.
std::string FreeCopyName(const std::string& Proposed, const std::vector<std::string>& Sections);

// The value of Key in "key=value" lines (keys without regard to case); empty when missing.
std::string LineValue(const std::vector<std::string>& Lines, const std::string& Key);

// A name the file can hold as a section header: not blank and without "]".
bool IsUsableServiceName(const std::string& Name);
