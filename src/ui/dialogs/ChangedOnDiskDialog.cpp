/*
 * Warns that the file was changed or removed on disk and records the user's choice for Answer().
 * OnDisk selects the message and whether Reload can be used. Overwrite and Reload store their
 * value and accept the dialog, while any rejection keeps the initial Cancel. The diffs in review_
 * can be looked at as often as wanted before deciding.
 */
#include "ChangedOnDiskDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ChangedOnDiskDialog::ChangedOnDiskDialog(QWidget* parent, const QString& Target, bool OnDisk,
                                         std::vector<DiffPane> Review)
    : QDialog(parent), review_(std::move(Review)) {
    setObjectName("ChangedOnDiskDialog");
    setWindowTitle(tr("File changed"));

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    // Both texts name the file, but the one for a removed file does not offer a reload.
    auto* text = new QLabel(OnDisk ? tr("%1 was changed on disk since it was opened or last saved.\n\n"
                                        "Overwrite it with this document, reload it from disk (your edits are lost), "
                                        "or cancel and keep both as they are.")
                                         .arg(Target)
                                   : tr("%1 was removed from disk since it was opened or last saved.\n\n"
                                        "Write it again from this document, or cancel.")
                                         .arg(Target),
                            this);
    text->setObjectName("ChangedText");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    auto add = [&](const QString& caption, const char* name, QDialogButtonBox::ButtonRole role) {
        QPushButton* button = buttons->addButton(caption, role);
        button->setObjectName(QString::fromLatin1(name));
        // Dialog buttons normally become the default when focused; switching that off keeps Enter
        // on Cancel, the answer that changes nothing.
        button->setAutoDefault(false);
        return button;
    };
    auto* review = new QPushButton(tr("&Review changes..."), this);  // on the left, apart from the answers
    review->setObjectName("ReviewButton");
    review->setAutoDefault(false);
    QPushButton* overwrite = add(tr("&Overwrite"), "OverwriteButton", QDialogButtonBox::AcceptRole);
    QPushButton* reload = add(tr("Re&load (lose my edits)"), "ReloadButton", QDialogButtonBox::DestructiveRole);
    QPushButton* cancel = add(tr("Cancel"), "CancelButton", QDialogButtonBox::RejectRole);
    cancel->setDefault(true);
    // With no file on disk the button stays visible but dead, so Answer() can then only be
    // Overwrite or Cancel.
    reload->setEnabled(OnDisk);
    connect(review, &QPushButton::clicked, this, [this] {
        // Runs as a nested modal dialog; closing it returns to this one with answer_ unchanged.
        ReviewDialog(this, tr("Review changes"), review_).exec();
    });
    connect(overwrite, &QPushButton::clicked, this, [this] {
        // Set first, because accept() notifies listeners before it returns.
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
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(review);
    // The stretch takes up the spare width and keeps Review at the left edge and the answers at
    // the right.
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    resize(640, sizeHint().height());
    cancel->setFocus();
}
