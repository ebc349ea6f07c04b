#pragma once
// The file changed on disk since it was opened or last saved: Overwrite it, Reload it (the edits
// are lost), or Cancel (the default, and Escape). "Review changes" shows both diffs first: as
// opened -> on disk now, and on disk now -> what Save would write.
#include <QDialog>
#include <vector>

#include "ReviewDialog.h"

enum class ChangedAnswer { Overwrite, Reload, Cancel };

class ChangedOnDiskDialog : public QDialog {
    Q_OBJECT
public:
    // Without a file on disk (OnDisk false) there is nothing to reload.
    ChangedOnDiskDialog(QWidget* parent, const QString& Target, bool OnDisk, std::vector<DiffPane> Review);
    ChangedAnswer Answer() const { return answer_; }

private:
    ChangedAnswer answer_ = ChangedAnswer::Cancel;
    std::vector<DiffPane> review_;
};
