/*
 * Shows a file's bytes as editable text with line numbers beside it, and turns the edited text
 * back into bytes. ShowBytes decodes into a RawText that stays behind as the reference: Edited
 * compares the view with it, and EditedBytes uses it to give untouched lines their old bytes. Once
 * those bytes are on disk, Written moves the reference forward. The margin is a child widget that
 * hands its painting back to the editor, which can reach the protected block geometry.
 */
#include "RawEditor.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

#include "RawHighlighter.h"

namespace {

class LineNumberMargin : public QWidget {
public:
    explicit LineNumberMargin(RawEditor* editor) : QWidget(editor), editor_(editor) {
        setObjectName("LineNumbers");
    }
    QSize sizeHint() const override { return QSize(editor_->LineNumberWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* event) override { editor_->PaintLineNumbers(event); }

private:
    // The editor is also the parent widget, which deletes this margin, so nothing is owned here.
    RawEditor* editor_;
};

} // namespace

RawEditor::RawEditor(QWidget* parent) : QPlainTextEdit(parent) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    // Tab stops are measured in blanks of the current font, so this has to follow setFont.
    setTabStopDistance(4 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    highlighter_ = new RawHighlighter(document());
    highlighter_->SetPalette(palette());
    lineNumbers_ = new LineNumberMargin(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateMargin(); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0) lineNumbers_->scroll(0, dy);
        else lineNumbers_->update(0, rect.y(), lineNumbers_->width(), rect.height());
        // An update covering the whole viewport may mean new font metrics, so the margin is
        // measured again.
        if (rect.contains(viewport()->rect())) UpdateMargin();
    });
    UpdateMargin();
}

void RawEditor::ShowBytes(const std::string& bytes) {
    original_ = RawText(bytes);
    setPlainText(original_.Shown());
    document()->setModified(false);
}

QString RawEditor::EditedText() const {
    // toPlainText would turn no-break spaces into blanks and make an untouched line look edited;
    // the raw text keeps them.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QChar('\n'));
    return text;
}

bool RawEditor::Edited() const { return EditedText() != original_.Shown(); }

std::string RawEditor::EditedBytes() const { return original_.BytesOf(EditedText()); }

void RawEditor::Written(const std::string& bytes) {
    RawText written(bytes);
    // The bytes can decode differently from what was typed: a Windows-1252 line edited to "Ã©" is
    // written as C3 A9, which reads back as the UTF-8 "é". Only then is the view refilled, at the
    // cost of cursor and undo history.
    if (written.Shown() != EditedText()) {
        ShowBytes(bytes);
        return;
    }
    original_ = std::move(written);
    document()->setModified(false);
}

int RawEditor::LineNumberWidth() const {
    int digits = 1;
    for (int count = std::max(1, blockCount()); count >= 10; count /= 10) ++digits;
    digits = std::max(digits, 3);
    return 10 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void RawEditor::UpdateMargin() {
    setViewportMargins(LineNumberWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    lineNumbers_->setGeometry(QRect(area.left(), area.top(), LineNumberWidth(), area.height()));
}

void RawEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    UpdateMargin();
}

void RawEditor::keyPressEvent(QKeyEvent* event) {
    // Shift+Enter would put a line separator inside the line, which the file cannot hold.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text());
        QPlainTextEdit::keyPressEvent(&plain);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void RawEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) highlighter_->SetPalette(palette());
}

void RawEditor::PaintLineNumbers(QPaintEvent* event) {
    QPainter painter(lineNumbers_);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int height = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        // Blocks above the exposed strip are not drawn, but their height still moves top on.
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, lineNumbers_->width() - 5, height, Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        top = bottom;
    }
}
