/*
 * Asks what to do about a file that changed on disk and keeps the choice in answer_. Overwrite and
 * Reload store their answer and accept; Cancel and Escape reject and leave it untouched. Review
 * changes opens a second dialog on top and returns here, so it decides nothing.
 */
#include "ChangedOnDisk.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// The diffs are moved into review_ because the Review button needs them long after the constructor
// has returned.
ChangedOnDiskDialog::ChangedOnDiskDialog(QWidget* parent, const QString& Target, std::vector<DiffPane> Review)
    : QDialog(parent), review_(std::move(Review)) {
    setObjectName("ChangedOnDiskDialog");
    setWindowTitle(tr("File changed"));

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* text = new QLabel(tr("%1 was changed on disk since it was opened or last saved.\n\n"
                               "Overwrite it with this document, reload it from disk (your edits are lost), "
                               "or cancel and keep both as they are.")
                                .arg(Target),
                            this);
    text->setObjectName("ChangedText");
    // Plain text keeps a file name containing markup, such as "<b>", from being rendered as
    // formatting.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    auto add = [&](const QString& caption, const char* name, QDialogButtonBox::ButtonRole role) {
        QPushButton* button = buttons->addButton(caption, role);
        button->setObjectName(QString::fromLatin1(name));
        // Otherwise a focused button would take over as default; this way Enter stays with Cancel.
        button->setAutoDefault(false);
        return button;
    };
    QPushButton* review = add(tr("&Review changes..."), "ReviewButton", QDialogButtonBox::HelpRole);
    QPushButton* overwrite = add(tr("&Overwrite"), "OverwriteButton", QDialogButtonBox::AcceptRole);
    QPushButton* reload = add(tr("Re&load (lose my edits)"), "ReloadButton", QDialogButtonBox::DestructiveRole);
    QPushButton* cancel = add(tr("Cancel"), "CancelButton", QDialogButtonBox::RejectRole);
    cancel->setDefault(true);
    connect(review, &QPushButton::clicked, this, [this] {
        ReviewDialog(this, tr("Review changes"), review_).exec();
    });
    connect(overwrite, &QPushButton::clicked, this, [this] {
        // Stored before accept(), which emits its signals before returning, so a listener already
        // sees the answer.
        answer_ = ChangedAnswer::Overwrite;
        accept();
    });
    connect(reload, &QPushButton::clicked, this, [this] {
        answer_ = ChangedAnswer::Reload;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);  // answer_ stays Cancel, as for Escape

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The height is asked for after the layout is filled, otherwise the text and buttons would not
    // count.
    resize(560, sizeHint().height());
    cancel->setFocus();
}
