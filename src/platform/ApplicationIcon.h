#pragma once
// The program's own icon: one drawing, painted for the window and the PNG sizes of the icon
// theme, and written out as SVG for the theme's scalable folder, so the two cannot differ.
#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace vellicor {

// The sizes of the PNG files a desktop's icon theme looks for (hicolor/NxN/apps).
inline constexpr int kApplicationIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The icon painted size by size pixels.
QImage DrawApplicationIcon(int size);
// The icon at every size above, for QApplication::setWindowIcon.
QIcon ApplicationIcon();
// The same drawing as an SVG document.
QByteArray ApplicationIconSvg();

} // namespace vellicor
