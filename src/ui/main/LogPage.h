#pragma once
// The "Log-File" page: the server's log, read-only, with Follow and a search bar.
#include <QWidget>
#include <string>

class LogFollower;
class QCheckBox;
class QPlainTextEdit;
class TextSearchBar;

class LogPage : public QWidget {
    Q_OBJECT
public:
    explicit LogPage(QWidget* parent = nullptr);

    // Shows file and reads on as it grows while Follow is on. Throws vellicor::Error when it cannot be read.
    void Load(const std::string& file);
    // Shows nothing and follows nothing.
    void Clear();

private:
    QCheckBox* followLogCheck = nullptr;  // "Follow": lines written to the log appear as it grows
    TextSearchBar* logSearch = nullptr;
    QPlainTextEdit* logView = nullptr;
    LogFollower* logTail = nullptr;
};
