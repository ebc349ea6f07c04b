// The raw editor of the working copy: what it shows, the bytes it writes back when the raw view is
// left, how the model and the list follow, its colours; the read-only server pages; the log page's
// Follow and search.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QAbstractItemModel>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "LogFollower.h"
#include "ParameterCatalogue.h"
#include "RawEditor.h"
#include "RawHighlighter.h"
#include "RawText.h"
#include "TestparmOutput.h"
#include "TextSearchBar.h"
#include "ui_main_fixture.h"

using namespace main_test;

namespace {

// The size is passed along so that a zero byte would not end the string early.
std::string Bytes(const QByteArray& bytes) { return std::string(bytes.constData(), std::size_t(bytes.size())); }

// Types text at the end of the editor as the keyboard would; "\n" is the Enter key.
void TypeAtEnd(QPlainTextEdit* editor, const QString& text) {
    // The text is split at the newlines and Enter is pressed before each part but the first. A
    // text that starts with "\n" therefore has an empty first part and begins with Enter, which
    // opens a new line below the last one.
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, lines[i]);
    }
}

// Replaces the first occurrence of from in the editor, as a user selecting it and typing would.
void Overtype(QPlainTextEdit* editor, const QString& from, const QString& to) {
    // The search ignores case and the cursor it returns has the match selected, so the first key
    // typed replaces it. A text that is not found fails here, before anything is typed in the
    // wrong place.
    QTextCursor found = editor->document()->find(from);
    QVERIFY2(!found.isNull(), qPrintable(from));
    editor->setTextCursor(found);
    QTest::keyClicks(editor, to);
}

// A file that is replaced by a new one gets another inode even if the bytes are the same, so this
// shows writes that a comparison of contents would miss. 0 stands for a file that cannot be
// examined.
ino_t InodeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The stream closes on return, so the bytes are in the file before the follower is asked to look.
void Append(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

using ui_test::StoredCatalogue;

// The format the highlighter gave the character at column of the block.
QTextCharFormat FormatAt(const QTextBlock& block, int column) {
    // QSyntaxHighlighter puts its formats in the block's layout and leaves the document's own
    // character formats alone, so they have to be looked up there. A range covers start up to, but
    // not including, start + length. A character without a format gives a default one.
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (column >= range.start && column < range.start + range.length) return range.format;
    return {};
}

// Compares what a reader can see and not the whole format, which may carry other properties that
// change nothing on the screen.
bool SameLook(const QTextCharFormat& got, const QTextCharFormat& expected) {
    return got.foreground() == expected.foreground() && got.background() == expected.background() &&
           got.underlineStyle() == expected.underlineStyle() && got.fontItalic() == expected.fontItalic() &&
           got.fontWeight() == expected.fontWeight();
}

} // namespace

// The first tests take RawText alone, turning bytes into shown text and back. Most of the others
// go through the window: entering the raw view shows the working copy, and leaving it, changing
// the raw page or saving writes the typed text to that copy, from which the model and the pages
// are filled again. The last ones cover colours, read-only pages and the log. Only the log tests
// have to reckon with changes made from outside.
class MainRawTest : public QObject {
    Q_OBJECT

private slots:
    // ---- the text and its bytes ----

    void untouchedTextGivesBackEveryByte_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Unix file's copy") << QByteArray("[global]\r\n   workgroup = W\r\n");
        // The working copy holds one "\r" more before each "\n" than the file does. A DOS file's
        // "\r\n" therefore becomes "\r\r\n" and must not be tidied up, or saving would turn it
        // into a Unix file.
        QTest::newRow("DOS file's copy") << QByteArray("[global]\r\r\n   workgroup = W\r\r\n");
        QTest::newRow("no line end after the last line") << QByteArray("[a]\r\npath = /a");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("one empty line") << QByteArray("\r\n");
        QTest::newRow("blank lines at the end") << QByteArray("a\r\n\r\n\r\n");
        // Each line has its own kind of end and the last has none, so a single line end kept for
        // the whole file would fail this row.
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\r\r\nc\nd");
        QTest::newRow("Windows-1252 comment") << QByteArray("# caf\xe9 \x80\r\nk = v\r\n");
        // Windows-1252 gives these five bytes no character. They still need a shown form that
        // leads back to the same byte.
        QTest::newRow("bytes Windows-1252 leaves free") << QByteArray("\x81\x8d\x8f\x90\x9d\r\n");
        QTest::newRow("UTF-8 byte order mark") << QByteArray("\xef\xbb\xbfk = 1\r\n");
        // The literal is split because "b" is a hex digit and would be read as part of the escape.
        // QPlainTextEdit's plain text gives a no-break space as an ordinary blank, so the editor
        // must not rely on it for the bytes.
        QTest::newRow("no-break space") << QByteArray("comment = a\xc2\xa0" "b\r\n");
        QTest::newRow("carriage return inside a line") << QByteArray("a\rb = 1\r\n");
        QTest::newRow("tab and Ctrl-Z") << QByteArray("\tk = v\r\n\x1a");
        // U+2028 is one character inside a line, but Qt's plain text turns it into a newline.
        // Taken from there, the comment would be split in two. The literal is split for the same
        // reason as above.
        QTest::newRow("Unicode line separator") << QByteArray("comment = a\xe2\x80\xa8" "b\r\n");
    }
    void untouchedTextGivesBackEveryByte() {
        QFETCH(QByteArray, bytes);
        const std::string original = Bytes(bytes);
        const RawText text(original);
        // Even a carriage return inside a line is shown as another character, so the text never
        // holds a "\r" that the document could take for a line break.
        QVERIFY(!text.Shown().contains('\r'));
        QCOMPARE(text.BytesOf(text.Shown()), original);
        // And through the editor's document, which has its own ideas about some characters.
        RawEditor editor;
        editor.ShowBytes(original);
        // Loading changes the document too, but it must not count as an edit, or merely opening
        // the raw view would rewrite the copy.
        QVERIFY(!editor.Edited());
        QCOMPARE(editor.EditedBytes(), original);
    }

    void editedTextKeepsWhatWasNotChanged_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("expected");
        // The edited text has no newline after its last line, yet the result ends in one: whether
        // the file ends with a line end is remembered from the original and applied to whichever
        // line is last.
        QTest::newRow("line added, Unix file's copy") << QByteArray("a\r\nb\r\n") << "a\nb\nc" << QByteArray("a\r\nb\r\nc\r\n");
        // A new line takes the kind of end the file uses, here "\r\r\n".
        QTest::newRow("line added, DOS file's copy") << QByteArray("a\r\r\nb\r\r\n") << "a\nx\nb" << QByteArray("a\r\r\nx\r\r\nb\r\r\n");
        // "b" had no end as the last line and gets one now that "c" follows it. The missing end
        // passes on to "c", the new last line.
        QTest::newRow("line added after a last line without end") << QByteArray("a\r\nb") << "a\nb\nc" << QByteArray("a\r\nb\r\nc");
        QTest::newRow("typed into an empty file") << QByteArray("") << "[s]\npath = /x" << QByteArray("[s]\r\npath = /x\r\n");
        QTest::newRow("everything deleted") << QByteArray("a\r\nb\r\n") << "" << QByteArray("");
        QTest::newRow("8-bit line untouched beside an edit")
            << QByteArray("c = \xe9\r\nw = 1\r\n") << QString::fromUtf8("c = \xc3\xa9\nw = 2") << QByteArray("c = \xe9\r\nw = 2\r\n");
        // The line was 8-bit, so what is typed into it is encoded the same way: the euro sign,
        // three bytes in UTF-8, becomes the single byte 0x80.
        QTest::newRow("8-bit line edited stays 8-bit")
            << QByteArray("c = caf\xe9\r\n") << QString::fromUtf8("c = caf\xc3\xa9s \xe2\x82\xac") << QByteArray("c = caf\xe9s \x80\r\n");
        // The check mark has no byte in Windows-1252, so the whole line changes to UTF-8 and the
        // old 0xe9 becomes 0xc3 0xa9. Changing only the new character would leave a line with two
        // encodings.
        QTest::newRow("8-bit line given a character 1252 lacks becomes UTF-8")
            << QByteArray("c = \xe9\r\n") << QString::fromUtf8("c = \xc3\xa9\xe2\x9c\x93") << QByteArray("c = \xc3\xa9\xe2\x9c\x93\r\n");
        QTest::newRow("edited line keeps its own line end")
            << QByteArray("a\r\nb\r\r\nc\r\n") << "a\nB\nc" << QByteArray("a\r\nB\r\r\nc\r\n");
        // U+240D is the sign shown for a carriage return. The original line had the byte there, so
        // the sign is turned back into it although the rest of the line was edited.
        QTest::newRow("carriage return inside an edited line stays a byte")
            << QByteArray("a\rb = 1\r\n") << QString::fromUtf8("a\xe2\x90\x8d" "b = 2") << QByteArray("a\rb = 2\r\n");
        // The same sign with no original line behind it is what the user typed, and is written as
        // its three UTF-8 bytes.
        QTest::newRow("U+240D typed on a new line stays a character")
            << QByteArray("") << QString::fromUtf8("\xe2\x90\x8d") << QByteArray("\xe2\x90\x8d\r\n");
        // "4" is gone and "2" has moved behind "3". The 8-bit line lies between these changes and
        // has to be matched with its original to keep its byte.
        QTest::newRow("lines deleted and moved")
            << QByteArray("1\r\n2\r\n\xe9\r\n3\r\n4\r\n") << QString::fromUtf8("1\n\xc3\xa9\n3\n2") << QByteArray("1\r\n\xe9\r\n3\r\n2\r\n");
    }
    void editedTextKeepsWhatWasNotChanged() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, edited);
        QFETCH(QByteArray, expected);
        QCOMPARE(RawText(Bytes(bytes)).BytesOf(edited), Bytes(expected));
    }

    void farApartEditsOfALongFileKeepTheLinesBetween() {
        // Edits near both ends leave a middle too large for the table of the exact match.
        std::string original, expected;
        // The expected bytes are built beside the edited text, line by line, so each line that was
        // not touched appears in both from the same source.
        QStringList edited;
        for (int line = 0; line < 3000; ++line) {
            const std::string text = line == 1500 ? "comment = caf\xe9" : line % 7 == 0 ? "" : "k" + std::to_string(line) + " = v";
            original += text + "\r\n";
            if (line == 5) {
                edited << "changed";
                expected += "changed\r\n";
            } else if (line == 2995) {
                continue;  // deleted
            } else {
                // The edited text needs the characters the user would see, so 0xe9 goes through
                // Shown() first, while the expected text keeps the raw byte.
                edited << RawText(text).Shown();
                expected += text + "\r\n";
            }
        }
        QCOMPARE(RawText(original).BytesOf(edited.join('\n')), expected);
    }

    // ---- the round trip through the window ----

    void typedTextReachesTheWorkingCopyAndTheFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("working");  // the working copy after the typing
        QTest::addColumn<QByteArray>("saved");
        // No blank line appears before [extra], although the file ends in a newline: the last line
        // end is not shown as an empty line, so Enter at the end of the text starts the very next
        // line.
        QTest::newRow("Unix line ends") << QByteArray("[global]\n   workgroup = W\n")
                                        << QByteArray("[global]\r\n   workgroup = W\r\n[extra]\r\n   path = /tmp\r\n")
                                        << QByteArray("[global]\n   workgroup = W\n[extra]\n   path = /tmp\n");
        // Followed through: "\r\n" in the file is "\r\r\n" in the copy, the typed lines get the
        // same end, and saving takes one "\r" off each, which gives "\r\n" again for old and new
        // lines alike.
        QTest::newRow("DOS line ends") << QByteArray("[global]\r\n   workgroup = W\r\n")
                                       << QByteArray("[global]\r\r\n   workgroup = W\r\r\n[extra]\r\r\n   path = /tmp\r\r\n")
                                       << QByteArray("[global]\r\n   workgroup = W\r\n[extra]\r\n   path = /tmp\r\n");
        // The missing line end moves to the new last line, in the copy and in the saved file.
        QTest::newRow("last line without a line end") << QByteArray("[global]\n   workgroup = W")
                                                      << QByteArray("[global]\r\n   workgroup = W\r\n[extra]\r\n   path = /tmp")
                                                      << QByteArray("[global]\n   workgroup = W\n[extra]\n   path = /tmp");
    }
    void typedTextReachesTheWorkingCopyAndTheFile() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, working);
        QFETCH(QByteArray, saved);
        Fixture f;
        const std::string path = f.OpenText("smb.conf", Bytes(file));
        // Set up after the file is opened, so that only what leaving the raw view does is counted.
        QSignalSpy rewritten(f.form.get(), &MainWindow::WorkingCopyRewritten);
        f.Control<QAction>("rawViewAction")->trigger();
        TypeAtEnd(f.Control<QPlainTextEdit>("rawEditor"), "\n[extra]\n   path = /tmp");
        QVERIFY(f.form->isWindowModified());  // typing shows in the caption at once
        f.Control<QAction>("visualViewAction")->trigger();
        QVERIFY(f.Errors().empty());
        QCOMPARE(ReadBytes(f.form->CurrentDocument().WorkFile()), Bytes(working));
        // One write, one signal. A second would mean the window had written or reloaded the text
        // again while the pages were being refilled.
        QCOMPARE(rewritten.count(), 1);
        QVERIFY(f.form->CurrentDocument().Modified());
        f.Control<QAction>("saveAction")->trigger();
        QCOMPARE(ReadBytes(path), Bytes(saved));
    }

    void untouchedTextWritesNothing_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("Unix") << QByteArray("[global]\n   workgroup = W\n[a]\n   path = /a\n");
        // The 8-bit bytes and the missing line end are what a needless rewrite would most easily
        // change.
        QTest::newRow("8-bit and no last line end") << QByteArray("# caf\xe9\n[a]\n   comment = \xfc\xe9");
    }
    void untouchedTextWritesNothing() {
        QFETCH(QByteArray, file);
        Fixture f;
        f.OpenText("smb.conf", Bytes(file));
        const std::string before = ReadBytes(f.form->CurrentDocument().WorkFile());
        // Noted before the raw view is entered, so a rewrite on the way in would be seen as well
        // as one on the way out.
        const ino_t inode = InodeOf(f.form->CurrentDocument().WorkFile());
        QSignalSpy rewritten(f.form.get(), &MainWindow::WorkingCopyRewritten);
        auto* editor = f.Control<QPlainTextEdit>("rawEditor");
        f.Control<QAction>("rawViewAction")->trigger();
        // Typed and typed back is no change either.
        TypeAtEnd(editor, "x");
        // The document has been changed twice by now, so its history alone would call it edited.
        // What counts is whether the text still gives the same bytes.
        QTest::keyClick(editor, Qt::Key_Backspace);
        f.Control<QAction>("visualViewAction")->trigger();
        // The same inode shows that the file was not replaced, which equal bytes alone would not
        // prove.
        QCOMPARE(InodeOf(f.form->CurrentDocument().WorkFile()), inode);
        QCOMPARE(ReadBytes(f.form->CurrentDocument().WorkFile()), before);
        QCOMPARE(rewritten.count(), 0);
        QVERIFY(!f.form->CurrentDocument().Modified());
        QVERIFY(!f.form->isWindowModified());
    }

    void theModelThePageAndTheListFollowTheText() {
        Fixture f;
        f.OpenText("smb.conf", "[global]\n   workgroup = OLD\n[a]\n   path = /a\n");
        f.Control<QAction>("rawViewAction")->trigger();
        auto* editor = f.Control<QPlainTextEdit>("rawEditor");
        // An edit of an old line and an added section are made in one visit, so both have to
        // arrive in the model from a single write.
        Overtype(editor, "OLD", "NEW");
        TypeAtEnd(editor, "\n[typed]\n   path = /srv/typed");
        f.Control<QAction>("visualViewAction")->trigger();
        QVERIFY(f.Errors().empty());
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("NEW"));
        QCOMPARE(f.form->CurrentDocument().Settings().Globals.Workgroup.value_or(""), std::string("NEW"));
        // The list is read through its model, which holds the rows whether or not they are drawn.
        auto* items = f.Control<QAbstractItemModel>("serviceRows");
        QStringList captions;
        for (int row = 0; row < items->rowCount(); ++row) captions << items->index(row, 0).data().toString();
        QVERIFY2(captions.contains("typed"), qPrintable(captions.join(',')));
        QCOMPARE(f.form->CurrentDocument().PathOf("typed"), std::string("/srv/typed"));
    }

    void theGlobalPageEditsShowInTheRawTextAndSurviveIt() {
        Fixture f;
        f.OpenText("smb.conf", "[global]\n   workgroup = OLD\n");
        // The value is only in the line edit. Entering the raw view must write it to the copy
        // before the text is shown, or the user would edit an outdated text.
        f.Control<QLineEdit>("workgroup")->setText("PAGE");
        f.Control<QAction>("rawViewAction")->trigger();
        auto* editor = f.Control<QPlainTextEdit>("rawEditor");
        QVERIFY2(editor->toPlainText().contains("workgroup = PAGE"), qPrintable(editor->toPlainText()));
        TypeAtEnd(editor, "\n[b]");
        f.Control<QAction>("visualViewAction")->trigger();
        // The page is filled again from the typed text, and the earlier page edit has to be in it.
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("PAGE"));
    }

    void saveInTheRawViewSavesTheTypedText() {
        Fixture f;
        const std::string path = f.OpenText("smb.conf", "[global]\n   workgroup = W\n");
        f.Control<QAction>("rawViewAction")->trigger();
        TypeAtEnd(f.Control<QPlainTextEdit>("rawEditor"), "\n[saved]");
        // Save is used without leaving the raw view first, so it has to fetch the typed text
        // itself. Otherwise it would write the copy as it was before the typing.
        f.Control<QAction>("saveAction")->trigger();
        QCOMPARE(ReadBytes(path), std::string("[global]\n   workgroup = W\n[saved]\n"));
        QVERIFY(!f.form->CurrentDocument().Modified());
    }

    void leavingTheWorkingCopysPageWritesIt() {
        Fixture f;
        WriteBytes(f.Path("users.map"), "root = admin\n");
        // The map file gives the raw view a second page to go to.
        f.OpenText("smb.conf", "[global]\n   username map = " + f.Path("users.map") + "\n");
        f.Control<QAction>("rawViewAction")->trigger();
        TypeAtEnd(f.Control<QPlainTextEdit>("rawEditor"), "\n[next]");
        // Only the page changes and the raw view stays open, which makes this a way out of the
        // editor of its own.
        f.Control<QTabWidget>("rawPages")->setCurrentIndex(1);
        QVERIFY(ReadBytes(f.form->CurrentDocument().WorkFile()).find("[next]") != std::string::npos);
    }

    void typedTextIsPartOfTheUnsavedChangesQuestion() {
        Fixture f;
        f.OpenText("smb.conf", "[global]\n   workgroup = W\n");
        f.Control<QAction>("rawViewAction")->trigger();
        TypeAtEnd(f.Control<QPlainTextEdit>("rawEditor"), "\n[asked]");
        // The answer is queued before the action, because the question is asked and answered
        // inside trigger().
        f.answers.push_back(vellicor::MsgResult::Cancel);
        f.Control<QAction>("newAction")->trigger();
        QCOMPARE(f.asked.size(), size_t(1));
        QVERIFY(f.asked[0].text.startsWith("Save changes to smb.conf"));
        // After Cancel nothing may be lost: the typed text is still in the editor, even though it
        // had to be counted as a change for the question.
        QVERIFY(f.Control<QPlainTextEdit>("rawEditor")->toPlainText().endsWith("[asked]"));
    }

    void aNewDocumentShowsAnEmptyTextAndTakesTypedOne() {
        Fixture f;
        f.OpenText("smb.conf", "[global]\n   workgroup = OLD\n");
        f.Control<QAction>("newAction")->trigger();
        f.Control<QAction>("rawViewAction")->trigger();
        auto* editor = f.Control<QPlainTextEdit>("rawEditor");
        // The text of the file that was open before must be gone from the editor too, not only
        // from the document.
        QVERIFY(editor->toPlainText().isEmpty());
        TypeAtEnd(editor, "[global]\n   workgroup = FRESH");
        f.Control<QAction>("visualViewAction")->trigger();
        // With no earlier lines to copy from, new lines get the working copy's ordinary "\r\n",
        // the last one included.
        QCOMPARE(ReadBytes(f.form->CurrentDocument().WorkFile()), std::string("[global]\r\n   workgroup = FRESH\r\n"));
        QCOMPARE(f.Control<QLineEdit>("workgroup")->text(), QString("FRESH"));
    }

    void aFailedWriteKeepsTheTextAndTheView() {
        Fixture f;
        f.OpenText("smb.conf", "[global]\n   workgroup = W\n");
        f.Control<QAction>("rawViewAction")->trigger();
        auto* editor = f.Control<QPlainTextEdit>("rawEditor");
        TypeAtEnd(editor, "\n[kept]");
        // A folder where the working copy stood: it cannot be replaced.
        const std::string work = f.form->CurrentDocument().WorkFile();
        // The file has to go first, as mkdir fails on a path that is taken. A folder blocks the
        // replacement for root as well, whom permission bits would not stop.
        QCOMPARE(::unlink(work.c_str()), 0);
        QCOMPARE(::mkdir(work.c_str(), 0700), 0);
        f.Control<QAction>("visualViewAction")->trigger();
        QCOMPARE(f.Errors().size(), size_t(1));
        QVERIFY2(f.Errors()[0].startsWith(QString::fromStdString("Unable to write to " + work)), qPrintable(f.Errors()[0]));
        QVERIFY(f.Errors()[0].contains("stays in the raw view"));
        // The action must stay checked along with the view. If it changed over on its own, the
        // menu would show a view the window is not in.
        QVERIFY(f.Control<QAction>("rawViewAction")->isChecked());
        QVERIFY(f.Control<QTabWidget>("rawPages")->isVisibleTo(f.form.get()));
        QVERIFY(editor->toPlainText().endsWith("\n[kept]"));
        // Once the way is free, leaving writes it.
        QCOMPARE(::rmdir(work.c_str()), 0);
        // The second attempt uses the text kept in the editor, so the failed write must not have
        // marked it as written.
        f.Control<QAction>("visualViewAction")->trigger();
        QCOMPARE(ReadBytes(work), std::string("[global]\r\n   workgroup = W\r\n[kept]\r\n"));
    }

    // ---- the editor's look ----

    void theEditorIsMonospacedUnwrappedAndNumbered() {
        RawEditor editor;
        QVERIFY(ui_test::AllCharactersSameWidth(editor.font()));
        QCOMPARE(editor.lineWrapMode(), QPlainTextEdit::NoWrap);
        // 1200 lines need numbers of four digits. The margin has to be wider than the digits
        // alone, so that they do not touch the text.
        editor.ShowBytes(std::string(1200, '\n'));
        QVERIFY(editor.LineNumberWidth() > editor.fontMetrics().horizontalAdvance("1200"));
        // The strip that draws the numbers must take up exactly the room the editor reserves.
        // Narrower would cut the digits, wider would cover the text.
        QCOMPARE(editor.findChild<QWidget*>("LineNumbers")->width(), editor.LineNumberWidth());
    }

    // Each part's colour is readable on the editor's base, a dark palette's as a light one's
    // (a contrast of at least 4.5 to 1).
    void theColoursFollowThePalette_data() {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("dark") << QColor(0x1e, 0x1e, 0x1e) << QColor(0xe8, 0xe8, 0xe8);
    }
    void theColoursFollowThePalette() {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        RawEditor editor;
        // The palette is changed after the editor and its highlighter exist, so the formats have
        // to be worked out again from the new base and text colours.
        QPalette palette = editor.palette();
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, text);
        editor.setPalette(palette);
        // The relative luminance of WCAG, from 0 for black to 1 for white. Each channel is made
        // linear before it is weighted, with green counting most.
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        using P = RawHighlighter::Part;
        for (const P part : {P::Header, P::Key, P::Value, P::Comment, P::Continuation, P::Unknown}) {
            const QTextCharFormat format = editor.Highlighter()->FormatOf(part);
            // A part with its own background is read against that and not against the editor's
            // base, so the contrast is measured with what really lies behind the letters.
            const QColor ground = format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color() : base;
            const double a = luminance(format.foreground().color()), b = luminance(ground);
            // The lighter one goes on top, so the result is at least 1 for dark and light palettes
            // alike. Black on white gives 1.05 / 0.05 = 21.
            const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
            QVERIFY2(contrast >= 4.5, qPrintable(QString("part %1: contrast %2").arg(int(part)).arg(contrast)));
        }
    }

    void theHighlighterColoursEachPart_data() {
        QTest::addColumn<bool>("catalogue");  // the stored catalogue, else none (the program's table)
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("part");
        using P = RawHighlighter::Part;
        const struct {
            const char* what;
            bool catalogue;
            int line, column;
            P part;
        } rows[] = {
            {"header", true, 0, 1, P::Header},
            {"known key", true, 1, 3, P::Key},
            {"separator", true, 1, 13, P::Separator},
            {"value", true, 1, 16, P::Value},
            {"comment with #", true, 2, 2, P::Comment},
            {"comment with ; after blanks", true, 3, 4, P::Comment},
            {"unknown key", true, 4, 3, P::Unknown},
            {"key in another spelling", true, 5, 3, P::Key},
            {"value continued", true, 6, 3, P::Key},
            {"continuation line", true, 7, 4, P::Continuation},
            {"continuation of a continuation", true, 8, 2, P::Continuation},
            {"after the continuation", true, 9, 3, P::Key},
            {"comment ending in a backslash does not continue", true, 11, 1, P::Key},
            {"parametric option", true, 12, 3, P::Key},
            {"line without =", true, 13, 3, P::Unknown},
            {"key of this Samba only", true, 14, 3, P::Key},
            {"without a catalogue: the program's table", false, 1, 3, P::Key},
            {"without a catalogue: unknown to the table", false, 14, 3, P::Unknown},
            {"without a catalogue: misspelt", false, 4, 3, P::Unknown},
        };
        // The part goes through the table as an int, which QTest can store without the enum being
        // registered as a type.
        for (const auto& row : rows)
            QTest::newRow(row.what) << row.catalogue << row.line << row.column << int(row.part);
    }
    void theHighlighterColoursEachPart() {
        QFETCH(bool, catalogue);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, part);
        // Installed before the editor is made and filled, since the colouring of keys depends on
        // it. The argument is true for the rows that want no catalogue, where the highlighter
        // falls back on the program's own table.
        const StoredCatalogue installed(!catalogue);
        RawEditor editor;
        editor.ShowBytes("[global]\n"                       // 0
                         "   workgroup = WORK\n"            // 1
                         "# a comment\n"                    // 2
                         "    ; another\n"                  // 3
                         "   writeble = yes\n"              // 4
                         "   WorkGroup = X\n"               // 5
                         "   comment = one \\\n"            // 6
                         "      two \\\n"                   // 7
                         "  three\n"                        // 8
                         "   path = /srv\n"                 // 9
                         "# ends in a backslash \\\n"       // 10
                         "guest ok = no\n"                  // 11
                         "   idmap config * : range = 1-9\n"  // 12
                         "   not a parameter line\n"        // 13
                         "   vfs objects = acl_xattr\n");   // 14
        QTextBlock block = editor.document()->findBlockByNumber(line);
        // The expected look is asked of the highlighter itself, so the test checks which part a
        // character was taken for and keeps passing when a colour is changed.
        const QTextCharFormat expected = editor.Highlighter()->FormatOf(RawHighlighter::Part(part));
        const QTextCharFormat got = FormatAt(block, column);
        QVERIFY2(SameLook(got, expected), qPrintable(block.text()));
    }

    // ---- the server's pages ----

    void theLogAndTheServerPagesAreMonospaced() {
        Fixture f;
        for (const char* memo : {"usernameMapView", "printcapFileView", "logView"})
            QVERIFY2(ui_test::AllCharactersSameWidth(f.Control<QPlainTextEdit>(memo)->font()), memo);
    }

    void theServerPagesAreReadOnlyAndSaySo() {
        Fixture f;
        WriteBytes(f.Path("users.map"), "root = admin\n");
        WriteBytes(f.Path("printcap"), "lp\n");
        WriteBytes(f.Path("log.smbd"), "started\n");
        // All three files exist before smb.conf is opened, because opening it is what leads the
        // window to them.
        f.OpenText("smb.conf", "[global]\n   username map = " + f.Path("users.map") + "\n   printcap name = " +
                                   f.Path("printcap") + "\n   log file = " + f.Path("log.smbd") + "\n");
        QVERIFY(f.Control<QPlainTextEdit>("logView")->isReadOnly());
        f.Control<QAction>("rawViewAction")->trigger();
        // The raw editor is the exception among these pages, and a rule applied to the whole tab
        // widget would lock it too.
        QVERIFY(!f.Control<QPlainTextEdit>("rawEditor")->isReadOnly());
        for (const auto& [memo, note] : {std::pair{"usernameMapView", "usernameMapNote"}, std::pair{"printcapFileView", "printcapFileNote"}}) {
            QVERIFY(f.Control<QPlainTextEdit>(memo)->isReadOnly());
            QVERIFY(f.Control<QLabel>(note)->text().startsWith("Read-only"));
        }
    }

    // The follower is driven directly (its Poll is what the watcher and the timer call), so no step
    // waits on the clock; the first change shows that the watcher or the timer calls it too.
    void followShowsTheLinesTheLogGains() {
        Fixture f;
        const std::string log = f.Path("log.smbd");
        WriteBytes(log, "first\n");
        f.OpenText("smb.conf", "[global]\n   log file = " + log + "\n");
        auto* view = f.Control<QPlainTextEdit>("logView");
        auto* follower = f.form->findChild<LogFollower*>();
        QVERIFY(follower);
        f.Control<QCheckBox>("followLog")->setChecked(true);
        QVERIFY(follower->Following());
        Append(log, "second\n");
        // The only step left to the event loop, hence the generous timeout. The steps below call
        // Poll themselves and compare at once.
        QTRY_COMPARE_WITH_TIMEOUT(view->toPlainText(), QString("first\nsecond"), 5000);
        // The steps build on each other and must stay in this order. "thi" is shown although its
        // line is unfinished, and "rd" then has to join it and not start a new line. The "\r" of
        // the line end is not shown.
        const struct {
            const char* what;
            std::function<void()> change;
            const char* shown;
        } steps[] = {
            {"a line still being written", [&] { Append(log, "thi"); }, "first\nsecond\nthi"},
            {"its end, and a whole line", [&] { Append(log, "rd\r\nfourth\n"); }, "first\nsecond\nthird\nfourth"},
            {"truncated in place", [&] { WriteBytes(log, "cut\n"); }, "cut"},
            {"rotated",
             [&] {
                 // The new log has 35 bytes and the old one had 4, so its size looks like plain
                 // growth. A follower that compared sizes only would go on reading at byte 4 and
                 // keep "cut" in the view.
                 QCOMPARE(std::rename(log.c_str(), (log + ".1").c_str()), 0);
                 WriteBytes(log, "a new log, longer than the old one\n");
             },
             "a new log, longer than the old one"},
        };
        for (const auto& step : steps) {
            step.change();
            follower->Poll();
            QVERIFY2(view->toPlainText() == QString::fromLatin1(step.shown), step.what);
        }
        // Not following: the view stays as it was, however often the follower is asked.
        f.Control<QCheckBox>("followLog")->setChecked(false);
        QVERIFY(!follower->Following());
        Append(log, "unseen\n");
        follower->Poll();
        // Lets a pending notice of the watcher arrive, so that it is tested as well as the direct
        // call to Poll.
        QCoreApplication::processEvents();
        QCOMPARE(view->toPlainText(), QString("a new log, longer than the old one"));
    }

    void aMarkedSearchOutlivesTheLogsTruncationAndRotation() {
        // Each round the followed log is cut short or replaced while the search has matches marked.
        Fixture f;
        const std::string log = f.Path("log.smbd");
        // Gives the word once in each line, so the number of matches equals the number of lines.
        const auto lines = [](int count, const std::string& word) {
            std::string text;
            for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + " " + word + "\n";
            return text;
        };
        WriteBytes(log, lines(40, "error"));
        f.OpenText("smb.conf", "[global]\n   log file = " + log + "\n");
        auto* bar = f.form->findChild<TextSearchBar*>();
        auto* follower = f.form->findChild<LogFollower*>();
        QVERIFY(bar && follower);
        f.Control<QCheckBox>("followLog")->setChecked(true);
        f.Control<QLineEdit>("LogSearch")->setText("error");
        QCOMPARE(bar->MarkedCount(), 40);
        // The marks hold cursors of the document: set inside its change, they break its bookkeeping
        // of cursors (memory is read after it is freed). Inside every change they stay as they were.
        auto* view = f.Control<QPlainTextEdit>("logView");
        // The number of marks that is right while a change is going on. It is read again before
        // each round, because the marks are properly set anew after the change.
        qsizetype marksBefore = view->extraSelections().size();
        int marksSetInsideAChange = 0;
        // contentsChange is sent while the document is still busy with its change, so this is the
        // moment to catch marks that are set too early.
        connect(view->document(), &QTextDocument::contentsChange, view, [&] {
            if (view->extraSelections().size() != marksBefore) ++marksSetInsideAChange;
        });
        for (int round = 0; round < 30; ++round) {
            marksBefore = view->extraSelections().size();
            // From 5 to 11, and different in each round from the one before. The wait below can
            // therefore not be satisfied by the matches of the previous round.
            const int count = 5 + round % 7;
            // Even rounds rewrite the same file, odd rounds put a new file in its place, so both
            // ways of losing the old text follow each other with marks in place.
            if (round % 2 == 0) {
                WriteBytes(log, lines(count, "error"));  // truncated in place
            } else {
                QCOMPARE(std::rename(log.c_str(), (log + ".1").c_str()), 0);  // rotated
                WriteBytes(log, lines(count, "error"));
            }
            follower->Poll();
            // The marks come after the change and not within it, so the count needs a turn of the
            // event loop before it is right.
            QTRY_COMPARE_WITH_TIMEOUT(bar->MarkedCount(), count, 2000);
            QCOMPARE(f.Control<QLabel>("LogFound")->text(), QString("%1 matches").arg(count));
        }
        QCOMPARE(marksSetInsideAChange, 0);
    }

    void searchFindsMatchesGoingRound() {
        Fixture f;
        const std::string log = f.Path("log.smbd");
        // One match is capitalised, so finding two of them shows that the search ignores case.
        WriteBytes(log, "ok\nError one\nok\nerror two\nok\n");
        f.OpenText("smb.conf", "[global]\n   log file = " + log + "\n");
        auto* view = f.Control<QPlainTextEdit>("logView");
        auto* bar = f.form->findChild<TextSearchBar*>();
        QVERIFY(bar);
        f.Control<QLineEdit>("LogSearch")->setText("error");
        QCOMPARE(bar->MarkedCount(), 2);
        QCOMPARE(f.Control<QLabel>("LogFound")->text(), QString("2 matches"));
        // The line tells the two matches apart, which the selected word alone would not do
        // reliably.
        const auto lineOfSelection = [view] { return view->textCursor().block().text(); };
        // The marks show all matches, but FindNext moves the cursor to one of them and selects it.
        // The next call goes on from there, so the order of these calls matters.
        QVERIFY(bar->FindNext());
        QCOMPARE(lineOfSelection(), QString("Error one"));
        QVERIFY(bar->FindNext());
        QCOMPARE(lineOfSelection(), QString("error two"));
        QVERIFY(bar->FindNext());  // round to the first
        QCOMPARE(lineOfSelection(), QString("Error one"));
        QVERIFY(bar->FindPrevious());  // round to the last
        QCOMPARE(lineOfSelection(), QString("error two"));
        QCOMPARE(view->textCursor().selectedText(), QString("error"));
        // The old marks must go when the text is changed to one without a match. FindNext then
        // returns false and does not go round for ever.
        f.Control<QLineEdit>("LogSearch")->setText("absent");
        QVERIFY(!bar->FindNext());
        QCOMPARE(bar->MarkedCount(), 0);
        QCOMPARE(f.Control<QLabel>("LogFound")->text(), QString("not found"));
    }
};

// As in the other test file, the class stands in a .cpp file, so its moc output has to be included
// after it.
VELLICOR_UI_TEST(MainRawTest)
#include "ui_main_raw.moc"
