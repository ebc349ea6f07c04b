#pragma once
// The editor of the working copy's text: monospace, no wrapping, line numbers in a margin, Samba's
// syntax in colour. It keeps the bytes it was given, so that what the user did not change goes back
// byte for byte (RawText).
#include <QPlainTextEdit>
#include <string>

#include "RawText.h"

class RawHighlighter;

class RawEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RawEditor(QWidget* parent = nullptr);

    // Shows the bytes as text, which becomes the text to compare with; the undo history starts anew.
    void ShowBytes(const std::string& bytes);
    // The text as typed: lines joined by "\n", every other character as it stands.
    QString EditedText() const;
    // True when the text is not the one ShowBytes showed.
    bool Edited() const;
    // The bytes of the text as it stands (RawText::BytesOf).
    std::string EditedBytes() const;
    // After the edited bytes were written: they become the bytes to compare with. The view keeps its
    // place; it is refilled only where the bytes read back differently.
    void Written(const std::string& bytes);
    // Some line holds bytes that are not UTF-8 (shown as Windows-1252).
    bool HasEightBitLines() const { return original_.HasEightBitLines(); }

    RawHighlighter* Highlighter() const { return highlighter_; }
    int LineNumberWidth() const;
    void PaintLineNumbers(QPaintEvent* event);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;  // a new palette colours the text anew

private:
    void UpdateMargin();
    RawText original_;
    RawHighlighter* highlighter_ = nullptr;
    QWidget* lineNumbers_ = nullptr;
};
