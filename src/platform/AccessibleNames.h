#pragma once
// Every control a screen reader can reach gets a name, and no text box keeps the Tab key: applied
// to each window when it is first shown, so windows added later are covered too.
class QApplication;
class QWidget;

namespace vellicor {

// Names the controls of window that have no accessible name yet: from the label that is their buddy
// (Qt's own reading), else their hint (tool tip), else the title of the group box that holds them;
// a page control is named after its pages. Text boxes move the focus on with Tab.
void NameControlsOf(QWidget* window);

// Runs NameControlsOf for every window the application shows.
void NameControlsOfEveryWindow(QApplication& application);

} // namespace vellicor
