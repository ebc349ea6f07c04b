/*
 * Keeps one list of shapes and renders it in two ways: rasterised with QPainter at a requested
 * pixel size, and written out as SVG text. Drawing supplies the list, and both renderers walk it
 * from the front, so list order is paint order and later shapes cover earlier ones. A new shape
 * kind or style has to be handled in both switches, or the two outputs drift apart.
 * ApplicationIcon makes pixmaps, so a QGuiApplication must exist before it is called.
 */
#include "ApplicationIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <vector>

namespace vellicor {
namespace {

// The drawing is a list of shapes on a 48-unit grid, so the painter and the SVG writer read the
// same data: a page of settings lines with a slider, on a rounded tile.
constexpr double kGrid = 48.0;

enum class ShapeKind { RoundedRect, Polygon, Circle, Line };

struct Shape {
    ShapeKind kind;
    // A polygon lists its corners in order without repeating the first, as both outputs close it;
    // a line holds its two ends.
    std::vector<QPointF> points;  // rect: top left and bottom right; circle: centre and (radius, 0)
    double radius = 0;            // corner radius of a rounded rect
    QColor fill;                  // invalid: no fill
    QColor stroke;                // invalid: no outline
    double width = 0;
};

// The list is built on the first call and kept for the run; later calls return the same one.
const std::vector<Shape>& Drawing() {
    static const std::vector<Shape> shapes = [] {
        const QColor tile(31, 94, 128), tileEdge(18, 60, 84), page(248, 248, 244), pageEdge(120, 126, 134),
            fold(214, 218, 222), ink(70, 80, 92), knob(242, 142, 43), knobEdge(170, 88, 16);
        std::vector<Shape> s;
        s.push_back({ShapeKind::RoundedRect, {{3, 3}, {45, 45}}, 8, tile, tileEdge, 1.5});
        s.push_back({ShapeKind::Polygon, {{12, 8}, {30, 8}, {37, 15}, {37, 41}, {12, 41}}, 0, page, pageEdge, 1.2});
        // The page's corner is cut from (30, 8) to (37, 15); this triangle fills the inner side of
        // the cut as a folded flap, so its points must move together with the page's.
        s.push_back({ShapeKind::Polygon, {{30, 8}, {30, 15}, {37, 15}}, 0, fold, pageEdge, 1.2});
        for (const double y : {20.0, 27.0, 34.0})
            s.push_back({ShapeKind::Line, {{16, y}, {33, y}}, 0, QColor(), ink, 2.0});
        // The knobs are centred at y 27, 20 and 34, exactly on the lines above, and come after
        // them so that they cover the ink.
        s.push_back({ShapeKind::Circle, {{26, 27}, {3.6, 0}}, 0, knob, knobEdge, 1.2});
        s.push_back({ShapeKind::Circle, {{19, 20}, {2.6, 0}}, 0, knob, knobEdge, 1.0});
        s.push_back({ShapeKind::Circle, {{30, 34}, {2.6, 0}}, 0, knob, knobEdge, 1.0});
        return s;
    }();
    return shapes;
}

// The SVG writer repeats the round joins and caps as stroke attributes, so a change here needs the
// same change there.
QPen PenOf(const Shape& shape) {
    if (!shape.stroke.isValid()) return Qt::NoPen;
    QPen pen(shape.stroke, shape.width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

QString SvgColor(const QColor& color) { return color.isValid() ? color.name(QColor::HexRgb) : QStringLiteral("none"); }

// Six significant digits without trailing zeros, and a decimal point whatever the locale, as SVG
// needs: 48.0 gives 48 and 3.6 gives 3.6.
QString Number(double value) { return QString::number(value, 'g', 6); }

} // namespace

QImage DrawApplicationIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale with the shapes: at size 16 the factor is 1/3, so the tile's 1.5 edge
    // becomes half a pixel wide.
    p.scale(size / kGrid, size / kGrid);
    for (const Shape& shape : Drawing()) {
        p.setPen(PenOf(shape));
        p.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
        switch (shape.kind) {
        case ShapeKind::RoundedRect:
            p.drawRoundedRect(QRectF(shape.points[0], shape.points[1]), shape.radius, shape.radius);
            break;
        case ShapeKind::Polygon:
            p.drawPolygon(QPolygonF(QList<QPointF>(shape.points.begin(), shape.points.end())));
            break;
        case ShapeKind::Circle:
            p.drawEllipse(shape.points[0], shape.points[1].x(), shape.points[1].x());
            break;
        case ShapeKind::Line:
            p.drawLine(shape.points[0], shape.points[1]);
            break;
        }
    }
    return image;
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : kApplicationIconSizes) icon.addPixmap(QPixmap::fromImage(DrawApplicationIcon(size)));
    return icon;
}

QByteArray ApplicationIconSvg() {
    // One arg call replaces both %1, giving the viewBox 0 0 48 48; shape coordinates can then be
    // written unscaled, and 256 is just the nominal size.
    QString svg = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 %1 %1\">\n")
                      .arg(Number(kGrid));
    for (const Shape& shape : Drawing()) {
        // The common tail that closes an element; the switch writes the opening part first, and
        // the two are joined after it.
        const QString paint = QStringLiteral(" fill=\"%1\" stroke=\"%2\" stroke-width=\"%3\" stroke-linejoin=\"round\" "
                                             "stroke-linecap=\"round\"/>\n")
                                  .arg(SvgColor(shape.fill), SvgColor(shape.stroke), Number(shape.width));
        switch (shape.kind) {
        case ShapeKind::RoundedRect: {
            const QRectF r(shape.points[0], shape.points[1]);
            // SVG takes a size rather than a second corner: (3, 3) and (45, 45) become x 3, y 3,
            // width 42, height 42.
            svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"")
                       .arg(Number(r.x()), Number(r.y()), Number(r.width()), Number(r.height()), Number(shape.radius));
            break;
        }
        case ShapeKind::Polygon: {
            QStringList points;
            for (const QPointF& point : shape.points) points << Number(point.x()) + ',' + Number(point.y());
            svg += QStringLiteral("  <polygon points=\"%1\"").arg(points.join(' '));
            break;
        }
        case ShapeKind::Circle:
            svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\"")
                       .arg(Number(shape.points[0].x()), Number(shape.points[0].y()), Number(shape.points[1].x()));
            break;
        case ShapeKind::Line:
            svg += QStringLiteral("  <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"")
                       .arg(Number(shape.points[0].x()), Number(shape.points[0].y()), Number(shape.points[1].x()),
                            Number(shape.points[1].y()));
            break;
        }
        svg += paint;
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

} // namespace vellicor
