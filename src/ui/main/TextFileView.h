#pragma once
// Loading a text file into a view for reading. A file of many megabytes (a server log) is shown
// from its end, after one line saying how much was left out, so loading never stalls the window.
#include <cstdint>
#include <string>

class QPlainTextEdit;

// Files up to this size are shown whole; larger ones show their last kShownTail bytes.
inline constexpr std::uintmax_t kShownWhole = 4u << 20;
inline constexpr std::uintmax_t kShownTail = 2u << 20;

// True when a regular file of that name exists (the name itself, not a symbolic link to one).
bool TextFileExists(const std::string& fileName);
// Replaces the view's text with the file's lines (either kind of line end), opened as ShownFile opens
// a server's file. Throws vellicor::Error with the platform's file error when the file exists but
// cannot be read, or ShownFile's when it may not be shown. Returns the offset in the
// file where the read ended; lineOpen, when given, tells whether the last line read had no line end.
std::uintmax_t LoadTextFile(QPlainTextEdit* view, const std::string& fileName, bool* lineOpen = nullptr);
