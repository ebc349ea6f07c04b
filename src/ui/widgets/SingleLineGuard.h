#pragma once
// Text fields hold one line of the file. A line feed or carriage return pasted, dropped or typed into
// one would start a line of its own in the saved file (a new section, a root command); a NUL or a
// Ctrl-Z would cut the value or the file there. They are dropped as they arrive, with a note at the
// field and in the window's status bar.
#include <QString>

class QWidget;

// The note shown when characters were dropped.
QString SingleLineNote();

// The text without line feeds, carriage returns, NUL and Ctrl-Z.
QString WithoutLineBreaks(const QString& text);

// Guards every QLineEdit that form holds now (the form's constructor calls it once its fields exist).
void GuardSingleLineEdits(QWidget* form);
