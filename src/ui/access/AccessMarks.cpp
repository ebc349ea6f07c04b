/*
 * Turns a verdict into a colour and draws that colour as a small round icon, so that text and
 * marks of one verdict match.
 */
#include "AccessMarks.h"

#include <QPainter>
#include <QPixmap>

QColor VerdictColor(vellicor::AccessVerdict Verdict) {
    switch (Verdict) {
    case vellicor::AccessVerdict::Allowed: return QColor(0x2e, 0x9d, 0x3a);
    case vellicor::AccessVerdict::Refused: return QColor(0xd0, 0x30, 0x30);
    case vellicor::AccessVerdict::CannotTell: break;
    }
    return QColor(0x90, 0x90, 0x90);
}

QIcon VerdictIcon(vellicor::AccessVerdict Verdict) { return ColouredMark(VerdictColor(Verdict)); }

QIcon ColouredMark(const QColor& Colour) {
    QPixmap mark(14, 14);
    // A new pixmap has undefined contents, so the corners around the circle must be cleared first.
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour);
    // Twelve pixels in a field of fourteen leave a margin of one for the smoothed edge.
    painter.drawEllipse(1, 1, 12, 12);
    return QIcon(mark);
}
