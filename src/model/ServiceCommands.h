#pragma once
// The commands on whole sections of a working copy, as the window and vellicor-conf both run them;
// the questions before them are the front ends' own. None flushes: the caller flushes the file.
#include <string>

namespace vellicor {

// A new, empty section at the end of the file. Throws Error("Section <name> already exists").
void CreateService(const std::string& WorkFile, const std::string& Name);

// Removes every header and line of the section; the comments that close it stay. After the global
// section went, DefaultService is what the file's global lines (none: the defaults) give.
void DeleteService(const std::string& WorkFile, const std::string& Name);

// A new section NewName holding every line of Source (comments too). The copy of the global section
// starts empty: its global keys never become a share's. Throws Error when NewName is taken.
void CopyService(const std::string& WorkFile, const std::string& Source, const std::string& NewName);

// Every line of Old goes to New, in place when New is free. When New is taken: Error("Section <New>
// already exists") unless Replace, which replaces New's lines with Old's and removes Old. The global
// section cannot be renamed (a copy is the front ends' way); DefaultService is read again when New is it.
void MoveService(const std::string& WorkFile, const std::string& Old, const std::string& New, bool Replace);

// DefaultService := the global section's per-share values as the file gives them now.
void ReloadDefaultService(const std::string& WorkFile);

} // namespace vellicor
