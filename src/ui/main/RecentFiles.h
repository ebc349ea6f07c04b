#pragma once
// The files opened or saved lately, newest first, kept in the program's settings (QSettings).
#include <QStringList>

namespace vellicor {

constexpr int kMaxRecentFiles = 8;

QStringList RecentFiles();
// Puts Path (made absolute) at the front; an older entry of it goes, and the list keeps the newest 8.
void AddRecentFile(const QString& Path);
void RemoveRecentFile(const QString& Path);

} // namespace vellicor
