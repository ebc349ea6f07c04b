/*
 * Paints the program's small pictures in code: service icons, toolbar glyphs, button icons, a
 * strip of view-mode cells and a logo. The icon functions make a transparent square canvas, scale
 * the painter to a 16-unit grid and call a Draw helper that works in grid units alone. The strip
 * and the logo go through PaintScaled instead, which works in logical pixels and sets the pixmap's
 * device pixel ratio. The helpers leave their pen and brush set on the painter, so whatever is
 * drawn next must set its own.
 */
#include "Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vellicor {
namespace {

// Every picture is drawn on a 16-unit grid and scaled to its size, so one drawing serves 16, 32
// and high-density pixels alike.
QImage Canvas(int size) {
    // A new QImage holds undefined pixels, so it has to be cleared before anything is painted on
    // it.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// At size 32 the factor is 2, and pen widths grow with it. Many coordinates end in .5 because a
// pen one unit wide centred on 1.5 covers 1 to 2, which is exactly one pixel at size 16 and keeps
// edges crisp.
void BeginGrid(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
}

QPen Outline(const QColor& color, qreal width = 1.0) {
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

const QColor kInk(40, 40, 48);

// The tab is painted first and a little darker, then the body from y 4.5 down covers its lower
// edge. The outline is derived from the body colour, so a caller recolours the whole folder with
// one argument.
void DrawFolder(QPainter& p, const QColor& body) {
    QPainterPath tab;
    tab.moveTo(1.5, 4.5);
    tab.lineTo(1.5, 3.0);
    tab.lineTo(6.0, 3.0);
    tab.lineTo(7.5, 4.5);
    tab.closeSubpath();
    p.setPen(Outline(body.darker(170), 1.0));
    p.setBrush(body.darker(115));
    p.drawPath(tab);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 4.5, 13.0, 9.0), 1.0, 1.0);
}

void DrawPrinter(QPainter& p) {
    p.setPen(Outline(kInk));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7.0, 5.0));  // paper in
    // The body starts at 6.0 and hides the end of the upper sheet, which reaches 6.5; the lower
    // sheet is drawn after the body so that it lies on top.
    p.setBrush(QColor(150, 155, 170));
    p.drawRoundedRect(QRectF(1.5, 6.0, 13.0, 6.0), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.0, 7.0, 4.5));  // paper out
    p.setPen(Outline(QColor(60, 170, 60), 1.5));
    // A point takes the size and shape of its pen, so the round cap and width of 1.5 make a small
    // dot.
    p.drawPoint(QPointF(12.0, 8.0));
}

void DrawHouse(QPainter& p) {
    p.setPen(Outline(QColor(120, 30, 20), 1.0));
    p.setBrush(QColor(200, 60, 40));
    QPainterPath roofShape;
    roofShape.moveTo(1.0, 8.0);
    roofShape.lineTo(8.0, 1.5);
    roofShape.lineTo(15.0, 8.0);
    roofShape.closeSubpath();
    p.drawPath(roofShape);
    p.setPen(Outline(kInk));
    p.setBrush(QColor(245, 225, 170));
    p.drawRect(QRectF(3.0, 8.0, 10.0, 6.5));
    p.setBrush(QColor(120, 80, 40));
    p.drawRect(QRectF(6.5, 10.0, 3.0, 4.5));  // door
}

void DrawGlobe(QPainter& p) {
    p.setPen(Outline(QColor(20, 60, 120)));
    p.setBrush(QColor(90, 150, 220));
    p.drawEllipse(QRectF(1.5, 1.5, 13.0, 13.0));
    // Without this the meridian ellipse would be filled with the globe's blue.
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline(QColor(230, 240, 255), 0.9));
    p.drawEllipse(QRectF(5.0, 1.5, 6.0, 13.0));
    p.drawLine(QPointF(8.0, 1.5), QPointF(8.0, 14.5));
    p.drawLine(QPointF(1.5, 8.0), QPointF(14.5, 8.0));
    // The two parallels lie 3.2 from the centre. A circle of radius 6.5 is about 5.66 wide on
    // either side there, so lines reaching 5.4 each way end just inside the outline.
    p.drawLine(QPointF(2.6, 4.8), QPointF(13.4, 4.8));
    p.drawLine(QPointF(2.6, 11.2), QPointF(13.4, 11.2));
}

void DrawSpareService(QPainter& p) {
    DrawFolder(p, QColor(170, 170, 180));
    p.setPen(Outline(kInk, 1.3));
    p.drawLine(QPointF(6.0, 9.0), QPointF(10.0, 9.0));
}

void DrawShare(QPainter& p) {
    DrawFolder(p, QColor(240, 200, 80));
    // the hand of a share
    p.setPen(Outline(QColor(60, 90, 170), 1.2));
    // The blue bar overlaps the folder's lower edge, running from y 10.5 to 14.0 where the folder
    // ends at 13.5.
    p.setBrush(QColor(110, 150, 230));
    p.drawRoundedRect(QRectF(5.0, 10.5, 8.5, 3.5), 1.5, 1.5);
}

void DrawGlyph(QPainter& p, ToolGlyph glyph) {
    switch (glyph) {
    case ToolGlyph::New: {
        QPainterPath sheet;
        sheet.moveTo(3.5, 1.5);
        sheet.lineTo(9.5, 1.5);
        sheet.lineTo(12.5, 4.5);
        sheet.lineTo(12.5, 14.5);
        sheet.lineTo(3.5, 14.5);
        sheet.closeSubpath();
        p.setPen(Outline(kInk));
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        // A polyline is not filled, so it adds just the crease of the folded corner and leaves the
        // white sheet as it is.
        p.drawPolyline(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
        p.setPen(Outline(QColor(230, 160, 0), 1.4));
        // The two strokes cross at (13.75, 8.5), the middle of both, and form a plus sign.
        p.drawLine(QPointF(12.5, 8.5), QPointF(15.0, 8.5));
        p.drawLine(QPointF(13.75, 7.25), QPointF(13.75, 9.75));
        break;
    }
    case ToolGlyph::Open: {
        DrawFolder(p, QColor(240, 200, 80));
        // The slanted flap is painted over the closed folder in a lighter yellow, which makes it
        // look open.
        QPainterPath flap;
        flap.moveTo(3.0, 13.5);
        flap.lineTo(5.0, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(14.0, 13.5);
        flap.closeSubpath();
        p.setPen(Outline(QColor(140, 100, 20)));
        p.setBrush(QColor(250, 225, 130));
        p.drawPath(flap);
        break;
    }
    case ToolGlyph::Save: {
        p.setPen(Outline(QColor(20, 40, 90)));
        p.setBrush(QColor(60, 100, 190));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13.0, 13.0), 1.0, 1.0);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.0, 1.5, 8.0, 5.5));
        p.setBrush(QColor(200, 205, 215));
        p.drawRect(QRectF(4.5, 9.5, 7.0, 5.0));
        p.setBrush(QColor(20, 40, 90));
        // Lies on the white plate drawn before it, so it has to stay after that rectangle.
        p.drawRect(QRectF(9.0, 2.5, 1.5, 3.0));
        break;
    }
    case ToolGlyph::Exit: {
        p.setPen(Outline(kInk));
        p.setBrush(QColor(170, 120, 70));
        p.drawRect(QRectF(2.5, 1.5, 8.0, 13.0));  // door frame
        p.setPen(Outline(QColor(200, 30, 30), 1.6));
        // The shaft and both barbs end at (14.5, 8.0), the arrow's tip; moving the arrow means
        // moving all three.
        p.drawLine(QPointF(7.0, 8.0), QPointF(14.5, 8.0));
        p.drawLine(QPointF(12.0, 5.5), QPointF(14.5, 8.0));
        p.drawLine(QPointF(12.0, 10.5), QPointF(14.5, 8.0));
        break;
    }
    case ToolGlyph::Print:
        DrawPrinter(p);
        break;
    }
}

QImage DrawToolGlyph(ToolGlyph glyph, int size) {
    QImage image = Canvas(size);
    QPainter p(&image);
    BeginGrid(p, size);
    DrawGlyph(p, glyph);
    return image;
}

// The disabled form: grey, lighter, as a toolbar shows a command that is not available.
QImage Greyed(const QImage& image) {
    // Converted to the format without premultiplied alpha, so that colour and alpha can be changed
    // separately; in the premultiplied format a colour value above its alpha would be invalid.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // Squeezes brightness into the upper half: black becomes 128 and white 128 + 85 = 213.
            // Alpha drops to two thirds, so 255 becomes 170 and transparent pixels stay
            // transparent.
            const int level = 128 + qGray(line[x]) / 3;
            line[x] = qRgba(level, level, level, qAlpha(line[x]) * 2 / 3);
        }
    }
    return grey;
}

// Calls draw afresh for each size instead of scaling one image, so outlines stay sharp. Draw takes
// a pixel size and returns a QImage. With withDisabled the greyed form is stored too; otherwise Qt
// derives a disabled look itself.
template <class Draw>
QIcon IconAtSizes(Draw draw, bool withDisabled) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        const QImage image = draw(size);
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
        if (withDisabled) icon.addPixmap(QPixmap::fromImage(Greyed(image)), QIcon::Disabled);
    }
    return icon;
}

// Paints within a 16 by 16 cell whose origin the caller has already set. Numbers outside 0 to 3
// draw nothing, which leaves the strip's remaining cells transparent.
void DrawViewCell(QPainter& p, int cell) {
    p.setPen(Outline(kInk, 1.0));
    const QColor fill(80, 130, 210);
    switch (cell) {
    case 0:  // big icons: four large squares
        p.setBrush(fill);
        for (int y : {0, 1})
            for (int x : {0, 1}) p.drawRect(QRectF(1.5 + x * 7, 1.5 + y * 7, 5.0, 5.0));
        break;
    case 1:  // small icons: a grid of small squares
        p.setBrush(fill);
        // Steps of 5 put the squares at 1.5, 6.5 and 11.5; the last one ends at 14.5, leaving the
        // same margin as the first.
        for (int y : {0, 1, 2})
            for (int x : {0, 1, 2}) p.drawRect(QRectF(1.5 + x * 5, 1.5 + y * 5, 3.0, 3.0));
        break;
    case 2:  // list: squares with lines in two columns
        for (int column : {0, 1})
            for (int row : {0, 1, 2}) {
                p.setBrush(fill);
                p.drawRect(QRectF(1.5 + column * 8, 2.5 + row * 4.5, 2.0, 2.0));
                // The line runs at 3.5, the middle of a square that starts at 2.5 and is 2 high;
                // both use the same row step of 4.5 and so stay aligned.
                p.drawLine(QPointF(5.0 + column * 8, 3.5 + row * 4.5), QPointF(7.5 + column * 8, 3.5 + row * 4.5));
            }
        break;
    case 3:  // details: a header bar and full-width rows
        p.setBrush(QColor(200, 205, 215));
        p.drawRect(QRectF(1.5, 1.5, 13.0, 3.0));
        for (int row : {0, 1, 2}) {
            p.setBrush(fill);
            p.drawRect(QRectF(1.5, 6.5 + row * 3.2, 2.0, 2.0));
            p.drawLine(QPointF(5.0, 7.5 + row * 3.2), QPointF(14.5, 7.5 + row * 3.2));
        }
        break;
    default:
        break;
    }
}

} // namespace

// The index picks the picture; an unknown one gives a fully transparent image of the requested
// size, not a null image.
QImage DrawServiceIcon(int index, int size) {
    QImage image = Canvas(size);
    QPainter p(&image);
    BeginGrid(p, size);
    switch (index) {
    case 0: DrawShare(p); break;
    case 1: DrawSpareService(p); break;
    case 2: DrawGlobe(p); break;
    case 3: DrawHouse(p); break;
    case 4: DrawPrinter(p); break;
    default: break;
    }
    return image;
}

// Returns a marked copy and leaves the picture given unchanged. The grid is scaled by the width
// alone, so the picture is expected to be square.
QImage MarkedAsRegistry(const QImage& picture) {
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    BeginGrid(p, image.width());
    // A small database drum in the lower right corner (the registry is Samba's registry.tdb), ringed
    // in white so it reads over any of the pictures.
    const QRectF drum(8.5, 7.5, 7.0, 8.0);
    const qreal lid = 2.6;  // the height of the drum's elliptic top and bottom
    QPainterPath body;
    body.moveTo(drum.left(), drum.top() + lid / 2);
    body.lineTo(drum.left(), drum.bottom() - lid / 2);
    // Angles count anticlockwise from three o'clock, so starting at 180 and sweeping 180 runs from
    // the left side through the bottom to the right. The later arc starts at 0 and returns over
    // the top to the left.
    body.arcTo(QRectF(drum.left(), drum.bottom() - lid, drum.width(), lid), 180, 180);
    body.lineTo(drum.right(), drum.top() + lid / 2);
    body.arcTo(QRectF(drum.left(), drum.top(), drum.width(), lid), 0, 180);
    body.closeSubpath();
    // The same outline is stroked twice. The white pen reaches 1.1 beyond the path and the teal
    // one painted over it 0.45, so a white ring of 0.65 units stays visible outside.
    p.setPen(Outline(Qt::white, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    const QColor teal(40, 150, 140);
    p.setPen(Outline(teal.darker(180), 0.9));
    p.setBrush(teal);
    p.drawPath(body);
    p.setBrush(teal.lighter(150));
    p.drawEllipse(QRectF(drum.left(), drum.top(), drum.width(), lid));
    p.setBrush(Qt::NoBrush);
    // Unlike arcTo, drawArc takes sixteenths of a degree. These are lower half ellipses parallel
    // to the drum's bottom edge, with their ends at y 10.7 and 12.9.
    for (const qreal band : {drum.top() + 3.2, drum.top() + 5.4})  // the drum's rings
        p.drawArc(QRectF(drum.left(), band - lid / 2, drum.width(), lid), 180 * 16, 180 * 16);
    return image;
}

QIcon ToolbarIcon(ToolGlyph glyph) {
    return IconAtSizes([glyph](int size) { return DrawToolGlyph(glyph, size); }, true);
}

QIcon FileButtonIcon() {
    return IconAtSizes(
        [](int size) {
            QImage image = Canvas(size);
            QPainter p(&image);
            BeginGrid(p, size);
            DrawFolder(p, QColor(240, 200, 80));
            return image;
        },
        true);
}

QIcon CommandButtonIcon() {
    return IconAtSizes(
        [](int size) {
            QImage image = Canvas(size);
            QPainter p(&image);
            BeginGrid(p, size);
            // A thick diagonal stick, then thinner yellow strokes around its upper end: a cross
            // centred at (12.5, 3.5) and two short upright dashes.
            p.setPen(Outline(kInk, 2.0));
            p.drawLine(QPointF(2.5, 13.5), QPointF(10.5, 5.5));
            p.setPen(Outline(QColor(230, 160, 0), 1.3));
            p.drawLine(QPointF(12.5, 1.5), QPointF(12.5, 5.5));
            p.drawLine(QPointF(10.5, 3.5), QPointF(14.5, 3.5));
            p.drawLine(QPointF(6.0, 2.5), QPointF(6.0, 4.5));
            p.drawLine(QPointF(13.0, 9.0), QPointF(13.0, 11.0));
            return image;
        },
        true);
}

namespace {

// A picture of width by height logical pixels, painted at the whole-number scale that covers the
// screen's pixel ratio, so it stays sharp on high-density screens.
template <class Paint>
QPixmap PaintScaled(int width, int height, const QColor& background, qreal devicePixelRatio, Paint paint) {
    // Rounds up, so a ratio of 1.25 paints at 2 and Qt shrinks the result rather than enlarging
    // it; the lower bound of 1 keeps the image from being empty.
    const int scale = std::max(1, int(std::ceil(devicePixelRatio)));
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    paint(p);
    p.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    // Set to the scale painted at, not the ratio asked for, so that the logical size stays as
    // requested: a 124 wide picture at scale 2 has 248 pixels and still measures 124.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

} // namespace

// Twelve cells of 16 logical pixels make the width of 192. A cell's grid unit equals one logical
// pixel here, so no further scaling is needed.
QPixmap DrawViewStrip(qreal devicePixelRatio) {
    return PaintScaled(192, 16, Qt::transparent, devicePixelRatio, [](QPainter& p) {
        for (int cell = 0; cell < 12; ++cell) {
            // Saving and restoring keeps the offsets from adding up; without it cell 2 would land
            // at 16 + 32 = 48 instead of 32.
            p.save();
            p.translate(cell * 16, 0);
            DrawViewCell(p, cell);
            p.restore();
        }
    });
}

QPixmap DrawLogo(qreal devicePixelRatio) {
    return PaintScaled(124, 53, Qt::white, devicePixelRatio, [](QPainter& p) {
        // three overlapping folders fanned out: the maker's mark
        const QColor colours[] = {QColor(60, 100, 190), QColor(240, 180, 40), QColor(200, 60, 40)};
        for (int i = 0; i < 3; ++i) {
            p.save();
            // Moving before scaling keeps the offsets in logical pixels: the folders start from
            // (8, 10), (20, 14) and (32, 18). The last one, doubled in size, ends near x 61 and so
            // stays clear of the text at 66.
            p.translate(8 + i * 12, 10 + i * 4);
            p.scale(2.0, 2.0);
            DrawFolder(p, colours[i]);
            p.restore();
        }
        QFont font(QStringLiteral("Sans Serif"));
        // A pixel size, unlike a point size, does not depend on the screen's DPI, so the letters
        // keep their proportion to the folders.
        font.setPixelSize(18);
        font.setBold(true);
        font.setItalic(true);
        p.setFont(font);
        p.setPen(QColor(30, 50, 110));
        p.drawText(QRectF(66, 4, 58, 45), Qt::AlignCenter, QStringLiteral("VC"));
    });
}

} // namespace vellicor
