/*
 * Adds up cached letter advances, measuring a letter on first use; a character outside the table
 * sends the text to full layout.
 */
#include "CaptionWidths.h"

#include <algorithm>
#include <cmath>

CaptionWidths::CaptionWidths(const QFont& Font) : font_(Font), metrics_(Font) { advances_.fill(-1); }

int CaptionWidths::Of(const QString& Text) {
    qreal width = 0;
    for (const QChar letter : Text) {
        const char16_t code = letter.unicode();
        if (code >= TableSize) return static_cast<int>(std::ceil(metrics_.horizontalAdvance(Text)));
        qreal& advance = advances_[code];
        if (advance < 0) advance = metrics_.horizontalAdvance(letter);
        width += advance;
    }
    // Rounded up once, after the sum: three letters of 5.4 give 17, not 18.
    return static_cast<int>(std::ceil(width));
}

int CaptionWidths::Shortfall(const QString& Text) {
    return std::max(0, Of(Text) - static_cast<int>(std::ceil(metrics_.horizontalAdvance(Text))));
}
