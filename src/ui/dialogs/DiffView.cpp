/*
 * Shows a unified diff as coloured, unwrapped, read-only text. ShowDiff decodes the bytes and sets
 * them as plain text; the highlighter, attached to the document in the constructor, then colours
 * each line from its first characters alone, so no state passes from one line to the next.
 */
#include "DiffView.h"

#include <QFontDatabase>
#include <QSyntaxHighlighter>

namespace {

class DiffHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& line) override {
        // Tested before the single signs: a file header such as "--- smb.conf" also starts with
        // '-', and would turn red if the order were changed.
        if (line.startsWith(QLatin1String("+++")) || line.startsWith(QLatin1String("---"))) {
            setFormat(0, line.size(), Bold());
        } else if (line.startsWith('+')) {
            setFormat(0, line.size(), Line(QColor(0xd7, 0xf5, 0xd7), QColor(0x0b, 0x5d, 0x1e)));
        } else if (line.startsWith('-')) {
            setFormat(0, line.size(), Line(QColor(0xfb, 0xdc, 0xdc), QColor(0x8e, 0x13, 0x13)));
        } else if (line.startsWith(QLatin1String("@@"))) {
            setFormat(0, line.size(), Line(QColor(0xe3, 0xec, 0xfa), QColor(0x1c, 0x3f, 0x8c)));
        }
    }

private:
    static QTextCharFormat Line(const QColor& background, const QColor& text) {
        QTextCharFormat format;
        format.setBackground(background);
        format.setForeground(text);
        return format;
    }
    static QTextCharFormat Bold() {
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        return format;
    }
};

} // namespace

DiffView::DiffView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The document becomes the highlighter's parent and frees it, so no pointer is kept.
    new DiffHighlighter(document());
}

void DiffView::ShowDiff(const std::string& Diff) {
    if (Diff.empty()) {
        setPlainText(tr("No differences: both versions hold the same bytes."));
        return;
    }
    // A carriage return the file holds is shown as a sign, so that a change of line ends is seen.
    QString text = QString::fromLocal8Bit(Diff.data(), static_cast<qsizetype>(Diff.size()));
    text.replace('\r', QChar(0x240D));
    // A final newline would show as an empty line below the diff; just one is taken off.
    if (text.endsWith('\n')) text.chop(1);
    setPlainText(text);
}
