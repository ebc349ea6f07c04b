#pragma once
// The icon library: a file beside the executable holding the service icons, indices 0 to 4, each
// at several sizes (a Qt binary resource file built from resources/).
#include <QIcon>
#include <QString>

namespace vellicor {

inline const char* const kIconLibraryName = "Icon32.rcc";

// Where a library name without a folder is read: beside the executable in programFolder, else in
// the installed data folder ../share/vellicor of it; the first that holds the file. A name with a
// folder is used as it is; when neither holds it, the path beside the executable (which then fails).
QString FindIconLibrary(const QString& libraryFile, const QString& programFolder);

// The icon of that index from the library file; a name without a folder is looked up as
// FindIconLibrary says. A null icon when the file is missing or unreadable or has no icon of that index.
QIcon ExtractIcon(const QString& libraryFile, int index);

// Tests look a bare library name up in a folder of their own; an empty folder restores the
// executable's folder.
void SetIconLibraryFolder(const QString& folder);

} // namespace vellicor
