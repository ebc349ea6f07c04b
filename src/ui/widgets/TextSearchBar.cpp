/*
 * Searches a plain text view in two separate ways that share the search field's text. Find moves
 * the view's own cursor from match to match, while MarkAll colours the matches as extra selections
 * and sets the count and the field's colour. Typing in the field marks at once; a change of the
 * document queues one marking for the next turn of the event loop. The view must outlive the bar's
 * use of it, as only a plain pointer is kept.
 */
#include "TextSearchBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

namespace {
// Limits the work of one marking and so also the number MarkedCount can report; Find is not bound
// by it.
constexpr int kMostMarked = 10000;
} // namespace

TextSearchBar::TextSearchBar(QPlainTextEdit* view, const QString& prefix, QWidget* parent)
    : QWidget(parent), view_(view) {
    field_ = new QLineEdit(this);
    field_->setObjectName(prefix + "Search");
    field_->setPlaceholderText(tr("Search"));
    field_->setClearButtonEnabled(true);
    field_->setToolTip(tr("Enter: next match, Shift+Enter: previous match"));
    // The filter sees Enter before the field does.
    field_->installEventFilter(this);
    previous_ = new QToolButton(this);
    previous_->setObjectName(prefix + "Previous");
    previous_->setArrowType(Qt::UpArrow);
    previous_->setToolTip(tr("Previous match"));
    next_ = new QToolButton(this);
    next_->setObjectName(prefix + "Next");
    next_->setArrowType(Qt::DownArrow);
    next_->setToolTip(tr("Next match"));
    found_ = new QLabel(this);
    found_->setObjectName(prefix + "Found");
    found_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000 matches")));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(field_, 1);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    layout->addWidget(found_);

    setFocusProxy(field_);
    connect(next_, &QToolButton::clicked, this, [this] { FindNext(); });
    connect(previous_, &QToolButton::clicked, this, [this] { FindPrevious(); });
    connect(field_, &QLineEdit::textChanged, this, [this] { MarkAll(); });
    // New text in the view (a log that grows, or shown again after a rotation) may hold new matches.
    // The marks are set once the change is over: their cursors, added while the document is still
    // adjusting its own, would break its bookkeeping of them.
    connect(view_->document(), &QTextDocument::contentsChange, this, [this] {
        // Many changes within one turn of the event loop lead to a single marking. The flag is
        // cleared before MarkAll runs, so a later change can queue the next one.
        if (field_->text().isEmpty() || markQueued_) return;
        markQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            markQueued_ = false;
            MarkAll();
        });
    });
}

bool TextSearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Find(key->modifiers() & Qt::ShiftModifier);
            // Ends the key press here, so that Enter does not go on to a dialog and press its
            // default button.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TextSearchBar::FindNext() { return Find(false); }
bool TextSearchBar::FindPrevious() { return Find(true); }

bool TextSearchBar::Find(bool backward) {
    const QString needle = field_->text();
    if (needle.isEmpty()) return false;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextDocument* document = view_->document();
    // With a match selected, the search goes on from the selection's end, or backward from its
    // start, so repeated calls step along instead of finding the same match.
    QTextCursor match = document->find(needle, view_->textCursor(), flags);
    if (match.isNull()) {  // round from the other end
        // A new cursor stands at the start, which suits the forward search; backward needs the
        // end. A sole match that is already selected is found again this way, and the result is
        // still true.
        QTextCursor start(document);
        if (backward) start.movePosition(QTextCursor::End);
        match = document->find(needle, start, flags);
    }
    if (match.isNull()) return false;
    view_->setTextCursor(match);
    view_->ensureCursorVisible();
    return true;
}

void TextSearchBar::MarkAll() {
    QList<QTextEdit::ExtraSelection> marks;
    const QString needle = field_->text();
    if (!needle.isEmpty()) {
        QTextCharFormat mark;
        mark.setBackground(QColor(0xff, 0xe8, 0x6b));
        QTextDocument* document = view_->document();
        // Each search starts behind the last match, so overlapping ones are not counted: "aa" in
        // "aaaa" gives 2.
        for (QTextCursor at = document->find(needle, 0); !at.isNull(); at = document->find(needle, at)) {
            marks.append({at, mark});
            if (marks.size() >= kMostMarked) break;  // enough to see; a log may hold millions
        }
    }
    // Replaces the earlier marks; with an empty field the list is empty and they vanish.
    view_->setExtraSelections(marks);
    marked_ = int(marks.size());
    if (needle.isEmpty()) found_->clear();
    else if (marked_ == 0) found_->setText(tr("not found"));
    else if (marked_ >= kMostMarked) found_->setText(tr("%1+ matches").arg(kMostMarked));
    else found_->setText(marked_ == 1 ? tr("1 match") : tr("%1 matches").arg(marked_));
    // The normal colour is taken from the bar's palette, because the field's own may still hold
    // the "not found" tint.
    QPalette colours = field_->palette();
    colours.setColor(QPalette::Base, !needle.isEmpty() && marked_ == 0 ? QColor(0xff, 0xdd, 0xdd)
                                                                       : palette().color(QPalette::Base));
    field_->setPalette(colours);
}
