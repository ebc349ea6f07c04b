#pragma once
// A read-only, monospace view of a unified diff: removed lines red, added lines green, hunk heads
// blue. The review, the changed-on-disk question and the restore dialog show their diffs in it.
#include <QPlainTextEdit>
#include <string>

class DiffView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DiffView(QWidget* parent = nullptr);
    // Diff as UnifiedDiff prints it; an empty one says that the two versions are the same.
    void ShowDiff(const std::string& Diff);
};
