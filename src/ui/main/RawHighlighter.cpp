#include "RawHighlighter.h"

#include <QColor>
#include <QFont>

#include "ParameterCatalogue.h"
#include "ParmTable.h"

namespace {

bool IsBlank(QChar c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// A line continues onto the next when it ends in "\", blanks after it aside.
bool EndsInBackslash(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    return end > 0 && text[end - 1] == '\\';
}

} // namespace

RawHighlighter::RawHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

QTextCharFormat RawHighlighter::FormatOf(Part part) const {
    QTextCharFormat format;
    switch (part) {
    case Part::Header:
        format.setForeground(QColor(0x1a, 0x3f, 0x9e));
        format.setFontWeight(QFont::Bold);
        break;
    case Part::Key:
        format.setForeground(QColor(0x7a, 0x1f, 0x7a));
        break;
    case Part::Separator:
        format.setForeground(QColor(0x60, 0x60, 0x60));
        break;
    case Part::Value:
        format.setForeground(QColor(0x0b, 0x5e, 0x2e));
        break;
    case Part::Continuation:
        format.setForeground(QColor(0x0b, 0x5e, 0x2e));
        format.setBackground(QColor(0xf0, 0xf4, 0xe8));
        break;
    case Part::Comment:
        format.setForeground(QColor(0x6e, 0x6e, 0x6e));
        format.setFontItalic(true);
        break;
    case Part::Unknown:
        format.setForeground(QColor(0x7a, 0x1f, 0x7a));
        format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        format.setUnderlineColor(QColor(0xd0, 0x10, 0x10));
        break;
    }
    return format;
}

bool RawHighlighter::KnownKey(const QString& key) {
    if (key.contains(':')) return true;
    const QByteArray bytes = key.toUtf8();
    const std::string_view name(bytes.constData(), std::size_t(bytes.size()));
    const vellicor::ParameterCatalogue& catalogue = vellicor::InstalledParameters();
    if (!catalogue.Empty()) return catalogue.Find(name) != nullptr;
    return vellicor::RowOfKey(name).has_value();
}

void RawHighlighter::Paint(int start, int length, Part part) {
    if (length > 0) setFormat(start, length, FormatOf(part));
}

void RawHighlighter::highlightBlock(const QString& text) {
    const int size = int(text.size());
    if (previousBlockState() == Continues) {
        Paint(0, size, Part::Continuation);
        setCurrentBlockState(EndsInBackslash(text) ? Continues : Ends);
        return;
    }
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
    const int equals = int(text.indexOf('=', first));
    if (equals < 0) {
        Paint(first, size - first, Part::Unknown);  // Samba skips a line without "="
        return;
    }
    int keyEnd = equals;
    while (keyEnd > first && IsBlank(text[keyEnd - 1])) --keyEnd;
    const QString key = text.mid(first, keyEnd - first);
    Paint(first, keyEnd - first, KnownKey(key) ? Part::Key : Part::Unknown);
    Paint(equals, 1, Part::Separator);
    Paint(equals + 1, size - equals - 1, Part::Value);
    setCurrentBlockState(EndsInBackslash(text) ? Continues : Ends);
}
