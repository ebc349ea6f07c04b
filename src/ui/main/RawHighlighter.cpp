/*
 * Colours the raw text one block at a time, following the reading rules of Samba's configuration
 * file. Qt calls highlightBlock for each changed line; the block state it leaves behind tells the
 * next line whether it is a continuation, and a changed state makes Qt go on to the following
 * line. Paint applies the format that FormatOf derives from the stored palette, so SetPalette has
 * to colour the whole document again.
 */
#include "RawHighlighter.h"

#include <QColor>
#include <QFont>

#include "ParameterCatalogue.h"
#include "ParmTable.h"
#include "ProfileSyntax.h"
#include "RawText.h"

namespace {

// The raw editor shows a carriage return inside a line as U+240D: the file holds a blank there.
bool IsBlank(QChar c) { return c == QChar(0x240D) || (c.unicode() < 0x80 && vellicor::IsBlank(char(c.unicode()))); }

// A line continues onto the next when Samba's reader says so of the bytes the file holds for it.
bool EndsInBackslash(const QString& text) { return vellicor::EndsWithBackslash(EncodeRawLine(text, false, true)); }

} // namespace

RawHighlighter::RawHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void RawHighlighter::SetPalette(const QPalette& palette) {
    // Colouring everything again is costly on a long file, so an equal palette is ignored.
    if (palette == palette_) return;
    palette_ = palette;
    rehighlight();
}

namespace {

// A colour of the hue, as light against the base as the palette's text is: dark on a light base,
// light on a dark one.
QColor Tinted(const QPalette& palette, int hue, int saturation) {
    // White base with black text compares 255 < 0, so the colour gets the dark lightness 70; a
    // dark base with light text gets 185.
    const bool dark = palette.color(QPalette::Base).lightness() < palette.color(QPalette::Text).lightness();
    return QColor::fromHsl(hue, saturation, dark ? 185 : 70);
}

// Between two colours; share is how much of the second.
QColor Mixed(const QColor& a, const QColor& b, double share) {
    // With black text on a white base, a share of 0.35 gives each channel 0.35, a dark grey.
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share), float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

} // namespace

QTextCharFormat RawHighlighter::FormatOf(Part part) const {
    const QColor text = palette_.color(QPalette::Text), base = palette_.color(QPalette::Base);
    QTextCharFormat format;
    switch (part) {
    case Part::Header:
        format.setForeground(Tinted(palette_, 225, 150));
        format.setFontWeight(QFont::Bold);
        break;
    case Part::Key:
        format.setForeground(Tinted(palette_, 300, 110));
        break;
    case Part::Separator:
        format.setForeground(Mixed(text, base, 0.35));
        break;
    case Part::Value:
        format.setForeground(Tinted(palette_, 145, 160));
        break;
    case Part::Continuation:
        format.setForeground(Tinted(palette_, 145, 160));
        format.setBackground(Mixed(base, QColor(0x80, 0xc0, 0x60), 0.12));
        break;
    case Part::Comment:
        format.setForeground(Mixed(text, base, 0.4));
        format.setFontItalic(true);
        break;
    case Part::Unknown:
        format.setForeground(Tinted(palette_, 300, 110));
        format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        format.setUnderlineColor(Tinted(palette_, 0, 200));
        break;
    }
    return format;
}

bool RawHighlighter::KnownKey(const QString& key) {
    if (key.contains(':')) return true;
    const QByteArray bytes = key.toUtf8();
    const std::string_view name(bytes.constData(), std::size_t(bytes.size()));
    const vellicor::ParameterCatalogue& catalogue = vellicor::InstalledParameters();
    // The catalogue has the last word when it has entries: a key missing there is unknown even if
    // the built-in table lists it.
    if (!catalogue.Empty()) return catalogue.Find(name) != nullptr;
    return vellicor::RowOfKey(name).has_value();
}

void RawHighlighter::Paint(int start, int length, Part part) {
    if (length > 0) setFormat(start, length, FormatOf(part));
}

void RawHighlighter::highlightBlock(const QString& text) {
    const int size = int(text.size());
    // The first block has the previous state -1, so it is read as a line of its own. After a
    // continued line even "[share]" or "# note" is continuation text, which is why this test
    // precedes the others.
    if (previousBlockState() == Continues) {
        Paint(0, size, Part::Continuation);
        setCurrentBlockState(EndsInBackslash(text) ? Continues : Ends);
        return;
    }
    // Set before the early returns: a blank line, comment, header or line without "=" ends here,
    // even with a backslash last.
    setCurrentBlockState(Ends);
    int first = 0;
    while (first < size && IsBlank(text[first])) ++first;
    if (first == size) return;
    const QChar lead = text[first];
    if (lead == '#' || lead == ';') {
        Paint(first, size - first, Part::Comment);
        return;
    }
    if (lead == '[') {
        Paint(first, size - first, Part::Header);
        return;
    }
    // The first "=" splits the line, so in "path = a=b" the value is " a=b".
    const int equals = int(text.indexOf('=', first));
    if (equals < 0) {
        Paint(first, size - first, Part::Unknown);  // Samba skips a line without "="
        return;
    }
    // In "  path = /srv" first is 2 and equals is 7; keyEnd steps back over the blank to 6,
    // leaving the four characters of "path".
    int keyEnd = equals;
    while (keyEnd > first && IsBlank(text[keyEnd - 1])) --keyEnd;
    const QString key = text.mid(first, keyEnd - first);
    Paint(first, keyEnd - first, KnownKey(key) ? Part::Key : Part::Unknown);
    Paint(equals, 1, Part::Separator);
    Paint(equals + 1, size - equals - 1, Part::Value);
    setCurrentBlockState(EndsInBackslash(text) ? Continues : Ends);
}
