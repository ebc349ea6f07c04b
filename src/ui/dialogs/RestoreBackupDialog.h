#pragma once
// "Restore backup...": the file's numbered backups with their dates, newest first, and for the one
// chosen the diff of the file on disk now against it (what restoring would change). Restore accepts
// the dialog; the caller saves the chosen backup's bytes through the ordinary save.
#include <QDialog>
#include <string>
#include <vector>

class DiffView;
class QListWidget;

struct BackupChoice {
    QString Label;      // "smb.conf.~3~   2026-12-24 05:30:12"
    std::string Path;   // the backup file, for the diff's header
    QString Date;       // of the version it keeps
    std::string Bytes;  // the backup's content
};

class RestoreBackupDialog : public QDialog {
    Q_OBJECT
public:
    // Current is the file on disk now (empty when it is gone); Backups newest first, not empty.
    RestoreBackupDialog(QWidget* parent, const QString& File, const std::string& Current,
                        std::vector<BackupChoice> Backups);
    // The backup chosen, an index into Backups.
    int Chosen() const;

private:
    void ShowChosen();

    std::string current_;
    QString file_;
    std::vector<BackupChoice> backups_;
    QListWidget* list_ = nullptr;
    DiffView* diff_ = nullptr;
};
