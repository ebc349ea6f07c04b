#include "TextFileView.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "IoError.h"

bool TextFileExists(const std::string& fileName) {
    std::error_code error;
    return !fileName.empty() && std::filesystem::is_regular_file(fileName, error);
}

std::uintmax_t LoadTextFile(QPlainTextEdit* view, const std::string& fileName, bool* lineOpen) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
    if (!file) vellicor::ThrowIoError(errno);
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(fileName, sizeError);
    std::uintmax_t skipped = 0;
    if (!sizeError && size > kShownWhole) {
        skipped = size - kShownTail;
        if (std::fseek(file.get(), static_cast<long>(skipped), SEEK_SET) != 0) vellicor::ThrowIoError(errno);
    }
    std::string bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
    if (std::ferror(file.get())) vellicor::ThrowIoError(errno);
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
