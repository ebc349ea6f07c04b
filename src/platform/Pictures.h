#pragma once
// Every picture of the program, drawn with QPainter: crisp at any device pixel ratio.
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace vellicor {

// The five service icons of the icon library (0 share, 1 spare, 2 global section, 3 home
// directories, 4 printers), drawn size by size pixels.
QImage DrawServiceIcon(int index, int size);
constexpr int kServiceIconCount = 5;
// Picture with the mark of a share kept in Samba's registry (a small database drum in its lower right
// corner), for the services list's rows of the registry: the picture of the section's kind stays.
QImage MarkedAsRegistry(const QImage& picture);

enum class ToolGlyph { New, Open, Save, Exit, Print };
// A toolbar button's picture, with its normal and disabled forms.
QIcon ToolbarIcon(ToolGlyph glyph);
// The folder picture of the file buttons and the wand of the composer buttons.
QIcon FileButtonIcon();
QIcon CommandButtonIcon();

// The 192 x 16 strip of 16-pixel cells: big icons, small icons, list, details, then empty cells.
// Drawn at devicePixelRatio, so a cell stays sharp on a high-density screen.
QPixmap DrawViewStrip(qreal devicePixelRatio);

// The maker's logo, 124 x 53.
QPixmap DrawLogo(qreal devicePixelRatio);

} // namespace vellicor
