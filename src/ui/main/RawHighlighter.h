#pragma once
// The colours of the raw editor, line by line as Samba reads the file: section headers, keys, values,
// comments ("#" or ";" first), and the lines a key line ending in "\" continues onto. A key this Samba
// does not know is underlined with a wave; so is a line Samba cannot read (no "=").
//
// Keys are known from the installed Samba's catalogue, matched as Samba matches them (case and
// blanks do not count); without a catalogue, from the program's own table of parameters. A key with
// a ":" is a parametric option ("idmap config * : range", "fruit:metadata"), which Samba takes as it is.
#include <QPalette>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class RawHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit RawHighlighter(QTextDocument* document);

    enum class Part { Header, Key, Separator, Value, Comment, Continuation, Unknown };
    // The format each part is given; Unknown is the key's format with the wave underline. The colours
    // come from the palette, so they stay readable on a dark one as on a light one.
    QTextCharFormat FormatOf(Part part) const;
    // The palette of the editor: the text is coloured again for it.
    void SetPalette(const QPalette& palette);
    // True when the installed Samba (or, without one, the program's table) knows the key.
    static bool KnownKey(const QString& key);

protected:
    void highlightBlock(const QString& text) override;

private:
    enum BlockState { Ends = 0, Continues = 1 };
    void Paint(int start, int length, Part part);
    QPalette palette_;
};
