#pragma once
// How the desktop knows the program: the id of its desktop entry (also the name of its metainfo
// and icon files) and the icon every window shows.
#include <QString>

namespace vellicor {

// The reverse-DNS id, "io.github.vellicor.Vellicor".
QString DesktopId();

// Sets the application's desktop file name (so the desktop groups its windows with the entry) and
// its window icon, which every window without an icon of its own shows.
void IntroduceToDesktop();

} // namespace vellicor
