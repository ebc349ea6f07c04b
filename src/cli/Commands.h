#pragma once
// The commands of vellicor-conf. Each works on its own working copy of FILE; errors a user can
// cause are thrown as vellicor::Error (exit 1) or UsageError (exit 2) before FILE is written.
#include <ostream>
#include <string>
#include <vector>

#include "WriteOptions.h"

#include "Assignments.h"
#include "Document.h"

namespace vellicor::cli {

void ListSections(const std::string& File, std::ostream& Out);
void ShowGlobals(const std::string& File, std::ostream& Out);
void ShowService(const std::string& File, const std::string& Section, std::ostream& Out);
// The KEY=VALUE arguments for the section, all checked before anything is written.
std::vector<Assignment> ParseAssignments(const std::string& Section, const std::vector<std::string>& Arguments);
// Whether the assignment is a "copy" or an "include", which read other lines where they stand.
bool IsDirective(const Assignment& What);
// Writes checked assignments into the section of a working copy (the global section is added when missing).
void ApplyAssignments(Document& Doc, const std::string& Section, const std::vector<Assignment>& Assignments);
// After ApplyAssignments: the working copy read as Samba reads it. Throws vellicor::Error naming the
// first parameter whose value Samba would not use (nothing is written then); returns a note for each
// the file alone cannot settle (an include or copy that may set it again).
std::vector<std::string> CheckAssignmentsTakeEffect(const Document& Doc, const std::string& Section,
                                                    const std::vector<Assignment>& Assignments);
// The writing commands save through ConfSession::Save; Force writes what testparm cannot load.
void SetParameters(const std::string& File, const std::string& Section,
                   const std::vector<std::string>& Assignments, const WriteOptions& Write);
void Resave(const std::string& File, const std::string& Target, const WriteOptions& Write);

} // namespace vellicor::cli
