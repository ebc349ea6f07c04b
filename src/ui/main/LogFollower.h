#pragma once
// Keeps a read-only view of a growing file (the server's log) up to date: once following, the lines
// written after the last read are added at the end. A file cut short (truncated) or replaced by a
// new one (rotated) is shown again from its start.
#include <QFileSystemWatcher>
#include <QObject>
#include <QStringDecoder>
#include <QTimer>
#include <cstdint>
#include <string>
#include <sys/types.h>

class QPlainTextEdit;

class LogFollower : public QObject {
    Q_OBJECT
public:
    LogFollower(QPlainTextEdit* view, QObject* parent);

    // Shows the file (LoadTextFile) and reads on from where that read ended. Throws vellicor::Error
    // as LoadTextFile does.
    void Load(const std::string& file);
    // Stops following and forgets the file.
    void Clear();
    void SetFollowing(bool following);
    bool Following() const { return following_; }
    // Reads what was written since the last read; called by the watcher and the timer.
    void Poll();

    // How often the file is looked at besides the watcher's notices, which a rotation can stop.
    static constexpr int kPollMilliseconds = 1000;

private:
    void Append(const std::string& bytes);
    void Watch();

    QPlainTextEdit* view_;
    QFileSystemWatcher watcher_;
    QTimer timer_;
    std::string file_;
    std::uintmax_t offset_ = 0;
    ino_t inode_ = 0;
    dev_t device_ = 0;
    bool following_ = false;
    bool lineOpen_ = false;  // the view's last line is still being written
    std::string heldBack_;   // a carriage return that may be half of a line end
    QStringDecoder decoder_{QStringDecoder::System};
};
