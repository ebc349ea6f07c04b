#include "TextFileView.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include "ShownFile.h"

bool TextFileExists(const std::string& fileName) { return IsShownFileName(fileName); }

std::uintmax_t LoadTextFile(QPlainTextEdit* view, const std::string& fileName, bool* lineOpen) {
    const ShownFile file(fileName);
    // What is shown is what the file held when opened; a file that grows meanwhile is read on later.
    const std::uintmax_t size = file.Size();
    std::uintmax_t skipped = size > kShownWhole ? size - kShownTail : 0;
    std::string bytes = file.Read(skipped, size - skipped);
    const std::uintmax_t end = skipped + bytes.size();
    if (lineOpen) *lineOpen = !bytes.empty() && bytes.back() != '\n';
    if (skipped > 0) {
        // Start at a whole line.
        const size_t lineEnd = bytes.find('\n');
        if (lineEnd != std::string::npos) {
            skipped += lineEnd + 1;
            bytes.erase(0, lineEnd + 1);
        }
    }
    std::string text;
    text.reserve(bytes.size() + 100);
    if (skipped > 0)
        text = "[... the first " + std::to_string(skipped) + " bytes of this file are not shown ...]\n";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(bytes[i]);
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();  // lines, not a trailing empty one
    view->setPlainText(QString::fromLocal8Bit(text));
    if (skipped > 0) view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    return end;
}
