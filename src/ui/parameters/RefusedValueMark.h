#pragma once
// Marks a control whose key in the file holds a text the installed Samba refuses: the control shows
// what the server uses instead, and its tool tip gives the file's text.
#include <optional>
#include <string>

class QWidget;

void MarkRefusedValue(QWidget* control, const std::optional<std::string>& refusedText);
