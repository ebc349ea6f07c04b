#pragma once
// Loading and saving the settings records through the parameter table.
#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

#include "DocumentSettings.h"
#include "Records.h"

namespace vellicor {

// The settings of a document that holds nothing yet: the installed Samba's defaults, no key found.
DocumentSettings NewDocumentSettings();
// The global section's keys into Settings.Globals, with what each row read.
void LoadGlobals(DocumentSettings& Settings, const std::string& FileName);
// The section into Settings.CurrentService: a share starts from Settings.DefaultService.
void LoadService(DocumentSettings& Settings, const std::string& FileName, const std::string& SectionName);
// The saves write only the fields that differ from what their section holds now (read from the
// file by the load's rules); the keys of every other field stay exactly as they are, so an untouched
// save changes no byte. Neither flushes: the caller flushes FileName afterwards.
// Both throw Error, writing nothing, when a changed text holds a line break, NUL or Ctrl-Z or ends in
// "\": the server would read it as more than the one value.
void SaveGlobals(DocumentSettings& Settings, const std::string& FileName);
// SaveService returns the first rows of the groups it changed.
std::vector<std::size_t> SaveService(DocumentSettings& Settings, const std::string& FileName, const std::string& SectionName);

bool TextToBool(const std::string& Text);
std::string BoolToText(bool Value);

// The integer reading of the file's values: optional blanks, then [+|-]decimal or $hex, to the end;
// 0 for anything else and for a decimal number outside 32 bits.
int32_t ReadInteger(const std::string& Text);
// The same reading, telling whether the text was a number at all (false, Value 0, for anything that
// reads as 0 for not being a 32-bit number, a decimal out of range included).
bool TryReadInteger(const std::string& Text, int32_t& Value);

// The global section's reserved name, compared on the ASCII-upper-cased name.
bool IsGlobalSection(const std::string& SectionName);

} // namespace vellicor
