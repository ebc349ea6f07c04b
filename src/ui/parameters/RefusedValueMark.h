#pragma once
// Marks a control whose key in the file holds a text the installed Samba refuses: Samba does not load
// such a file at all (smbd ends at its start), so the mark is an error's. The control shows the
// default, and its tool tip gives the file's text.
#include <optional>
#include <string>

class QWidget;

void MarkRefusedValue(QWidget* control, const std::optional<std::string>& refusedText);
