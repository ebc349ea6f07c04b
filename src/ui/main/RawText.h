#pragma once
// The working copy as the raw editor shows it, and the way back to bytes. The editor holds text, the
// file holds bytes: each line keeps its original bytes and its own line end, so a line the user did
// not change goes back exactly as it came, whatever its encoding.
//
// A line that is valid UTF-8 is shown as UTF-8. Any other line is shown as Windows-1252 (the 8-bit
// code page such files were written in), with its five unassigned bytes as the control characters of
// the same number, so every byte has a character and the line reads back to the same bytes. A carriage
// return inside a line (not part of its end) shows as U+240D and reads back as the byte.
#include <QString>
#include <string>
#include <vector>

class RawText {
public:
    RawText() = default;
    explicit RawText(const std::string& bytes);

    // The text the editor shows: the lines joined by "\n", with no line end after the last one.
    const QString& Shown() const { return shown_; }
    // True when some line is not UTF-8 and is shown as Windows-1252.
    bool HasEightBitLines() const { return eightBitLines_; }

    // The bytes of an edited text. Lines that match an original line (matched in order, as a diff
    // matches them) are the original bytes with their own line end; a changed line keeps the line end
    // and the encoding of the line it replaces (UTF-8 when its characters do not fit); a new line is
    // UTF-8 with the file's usual line end. The last line ends as the file's last line ended, so a file
    // without a line end after its last line stays so. Shown() gives back exactly the original bytes.
    std::string BytesOf(const QString& edited) const;

private:
    struct Line {
        std::string content;  // without its line end
        std::string end;      // the carriage returns and line feed that close it; empty for a last line without one
        QString text;
        bool eightBit = false;
        bool carriageReturns = false;  // holds a carriage return inside it, shown as U+240D
    };
    std::string original_;
    std::vector<Line> lines_;
    QString shown_;
    std::string usualEnd_ = "\r\n";
    std::string lastEnd_ = "\r\n";
    bool eightBitLines_ = false;
};

// The decoding of one line's bytes as RawText shows it; eightBit tells which encoding was used.
QString DecodeRawLine(const std::string& bytes, bool& eightBit);
// The encoding back: Windows-1252 when eightBit and every character has a byte there, else UTF-8.
// carriageReturns turns U+240D back into the byte (a line that held one); else it stays a character.
std::string EncodeRawLine(const QString& text, bool eightBit, bool carriageReturns);
