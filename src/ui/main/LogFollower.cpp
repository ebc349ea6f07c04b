#include "LogFollower.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include "Error.h"
#include "ShownFile.h"
#include "TextFileView.h"

LogFollower::LogFollower(QPlainTextEdit* view, QObject* parent) : QObject(parent), view_(view) {
    timer_.setInterval(kPollMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Poll(); });
}

void LogFollower::Load(const std::string& file) {
    file_ = file;
    heldBack_.clear();
    decoder_.resetState();
    inode_ = 0;
    device_ = 0;
    offset_ = LoadTextFile(view_, file, &lineOpen_);
    try {
        const ShownFile shown(file);
        inode_ = shown.Inode();
        device_ = shown.Device();
    } catch (const vellicor::Error&) {
        // Gone since it was read: the next look finds the new one.
    }
    Watch();
}

void LogFollower::Clear() {
    file_.clear();
    offset_ = 0;
    Watch();
}

void LogFollower::SetFollowing(bool following) {
    following_ = following;
    Watch();
    if (!following_) return;
    Poll();
    // Following means watching the end, where the new lines come.
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
}

void LogFollower::Watch() {
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    const bool on = following_ && !file_.empty();
    if (on) watcher_.addPath(QString::fromLocal8Bit(file_));
    if (on) timer_.start();
    else timer_.stop();
}

void LogFollower::Poll() {
    if (!following_ || file_.empty()) return;
    if (!TextFileExists(file_)) return;  // rotated away; the new file comes later
    if (watcher_.files().isEmpty()) watcher_.addPath(QString::fromLocal8Bit(file_));
    try {
        const ShownFile current(file_);
        const std::uintmax_t size = current.Size();
        const bool replaced = current.Inode() != inode_ || current.Device() != device_;
        if (replaced || size < offset_ || size - offset_ > kShownWhole) {
            Load(file_);
            view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
            return;
        }
        if (size == offset_) return;
        const std::string bytes = current.Read(offset_, size - offset_);
        offset_ += bytes.size();
        Append(bytes);
    } catch (const vellicor::Error&) {
        // A log that cannot be read now keeps what the view shows; the next look tries again.
    }
}

void LogFollower::Append(const std::string& bytes) {
    std::string text = heldBack_ + bytes;
    heldBack_.clear();
    if (!text.empty() && text.back() == '\r') {
        heldBack_ = "\r";
        text.pop_back();
    }
    std::string lines;
    lines.reserve(text.size() + 1);
    if (!lineOpen_ && !view_->document()->isEmpty()) lines.push_back('\n');
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines.push_back(text[i]);
    // The view holds lines without the line end after the last one: that end is added with the next line.
    lineOpen_ = true;
    if (!lines.empty() && lines.back() == '\n') {
        lines.pop_back();
        lineOpen_ = false;
    }
    if (lines.empty()) return;
    QScrollBar* bar = view_->verticalScrollBar();
    const bool atEnd = following_ || bar->value() == bar->maximum();
    QTextCursor end(view_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(decoder_.decode(QByteArrayView(lines.data(), qsizetype(lines.size()))));
    if (atEnd) bar->setValue(bar->maximum());
}
