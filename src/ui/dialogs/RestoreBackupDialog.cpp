/*
 * Offers a list of backups and, beside it, the diff from the present content to the chosen one.
 * The dialog holds its own copies of the content and the backups; a change of row runs ShowChosen,
 * which finds the backup by its row number. It writes no file: Restore just accepts, and the
 * caller then asks Chosen for the index.
 */
#include "RestoreBackupDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "DiffView.h"
#include "UnifiedDiff.h"
#include "WindowFit.h"

RestoreBackupDialog::RestoreBackupDialog(QWidget* parent, const QString& File, const std::string& Current,
                                         std::vector<BackupChoice> Backups)
    : QDialog(parent), current_(Current), file_(File), backups_(std::move(Backups)) {
    setObjectName("RestoreBackupDialog");
    setWindowTitle(tr("Restore backup"));
    auto* intro = new QLabel(tr("Backups of %1, newest first. The diff shows what restoring the chosen one "
                                "changes in the file; Restore saves it through Samba's check, keeping the "
                                "present file as a new backup. The newest five backups stay, and the oldest "
                                "(the file before its first save); none repeats the one before it.")
                                 .arg(File),
                             this);
    // The text includes the file name, which rich text detection could otherwise take for markup.
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    list_ = new QListWidget(splitter);
    list_->setObjectName("BackupList");
    // Rows follow the order of backups_, which is what makes a row number a valid index; sorting
    // the list would break that. The loop reads the member because the parameter has been moved
    // from.
    for (const BackupChoice& backup : backups_) list_->addItem(backup.Label);
    diff_ = new DiffView(splitter);
    diff_->setObjectName("BackupDiff");
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 560});

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* restore = buttons->addButton(tr("&Restore"), QDialogButtonBox::AcceptRole);
    restore->setObjectName("RestoreButton");
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("CancelButton");
    // Enter therefore cancels, and a restore needs its own button.
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowChosen(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    ResizeWithinScreen(this, QSize(820, 500));
    // Must come after diff_ is made and the signal is connected: the change from no row to row 0
    // runs ShowChosen and fills the first diff.
    list_->setCurrentRow(0);
}

int RestoreBackupDialog::Chosen() const { return list_->currentRow(); }

void RestoreBackupDialog::ShowChosen() {
    const int row = Chosen();
    // Without a current row the number is -1, which the cast below would turn into a huge index.
    if (row < 0 || row >= static_cast<int>(backups_.size())) return;
    const BackupChoice& backup = backups_[static_cast<std::size_t>(row)];
    diff_->ShowDiff(vellicor::UnifiedDiff(current_, backup.Bytes, file_.toLocal8Bit().toStdString() + " (now)",
                                          backup.Path + " (" + backup.Date.toLocal8Bit().toStdString() + ")"));
}
