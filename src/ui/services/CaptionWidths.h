#pragma once
// Quick widths of many short texts in one font, to find the widest of a long list without laying
// each one out: a text of simple Latin letters is the sum of its letters' advances (kerning only
// narrows it), any other text is measured in full.
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <array>

class CaptionWidths {
public:
    explicit CaptionWidths(const QFont& Font);
    int Of(const QString& Text);
    // How much wider Of(Text) is than Text laid out: a size fitted to the text laid out grows by it,
    // so it holds every text that Of finds no wider.
    int Shortfall(const QString& Text);
    const QFont& Font() const { return font_; }

private:
    static constexpr int TableSize = 0x300;  // Latin, Latin-1 and Latin Extended: no joining or marks
    QFont font_;
    QFontMetricsF metrics_;  // fractional advances: a sum of rounded ones could fall short
    std::array<qreal, TableSize> advances_;  // negative until measured
};
