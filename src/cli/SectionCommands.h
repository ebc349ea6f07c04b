#pragma once
// The service commands of vellicor-conf, with the window's rules, and the one-value read. Each works
// on its own working copy of FILE and saves it (ConfSession::Save) only when it succeeded; errors a
// user can cause are thrown as vellicor::Error (exit 1) before FILE is written. Force also writes a
// result that the installed testparm cannot load.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Assignments.h"
#include "WriteOptions.h"

namespace vellicor {
class Document;
}

namespace vellicor::cli {

// A new section at the end of the file with the given settings; refuses a name the file holds.
void AddSection(const std::string& File, const std::string& Name, const std::vector<std::string>& Assignments,
                const WriteOptions& Write);
// Removes the section; the global section, HOMES and PRINTERS only with Force.
void DeleteSection(const std::string& File, const std::string& Name, const WriteOptions& Write);
// Duplicates the section as NewName, or, without one, as the window names a copy ("Copy of NAME",
// "Copy 2 of NAME", ...). Returns the name used.
std::string CopySection(const std::string& File, const std::string& Name, const std::optional<std::string>& NewName,
                        const WriteOptions& Write);
// Renames the section, keeping every line of it; onto a name the file holds only with Force (which
// replaces that section). The global section is not renamed but copied, as the window does.
void RenameSection(const std::string& File, const std::string& Old, const std::string& New, const WriteOptions& Write);
// Removes every line of each key and of its synonyms from the section, so the values are inherited again.
void UnsetKeys(const std::string& File, const std::string& Section, const std::vector<std::string>& Keys,
               const WriteOptions& Write);
// The same edits of an open document, for a run that makes several in one save; each throws
// vellicor::Error as its command does, and those that return notes return what the file alone cannot
// settle (an include or copy that may set a value again).
std::vector<std::string> AddSectionTo(Document& Doc, const std::string& Name, const std::vector<Assignment>& Assignments);
void DeleteSectionFrom(Document& Doc, const std::string& Name, bool Force);
std::string CopySectionWithin(Document& Doc, const std::string& Name, const std::optional<std::string>& NewName);
void RenameSectionWithin(Document& Doc, const std::string& Old, const std::string& New, bool Force);
std::vector<std::string> UnsetKeysOf(Document& Doc, const std::string& Section, const std::vector<std::string>& Keys);

// The value Samba would use, alone on one line (or as JSON).
void GetValue(const std::string& File, const std::string& Section, const std::string& Key, bool Json,
              std::ostream& Out);

} // namespace vellicor::cli
