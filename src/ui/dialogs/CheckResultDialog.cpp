/*
 * Shows why a save was held back: each testparm message beside the text of its line, taken from
 * the bytes that would be written. The constructor fills the list once, using LineOfText for the
 * lookup, and puts errors marked new at the top. The user's decision is the dialog result alone:
 * Save anyway accepts, Go back rejects, and the caller does the writing.
 */
#include "CheckResultDialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The size is passed along so that a zero byte inside the text does not cut it short.
QString Local(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

std::string LineOfText(const std::string& Bytes, int Number) {
    std::size_t start = 0;
    for (int line = 1; line < Number; ++line) {
        start = Bytes.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    // A number below 1 skips the loop and would otherwise return the first line. The second test
    // covers empty Bytes and the position after a final line end.
    if (Number < 1 || start >= Bytes.size()) return {};
    std::size_t end = Bytes.find('\n', start);
    if (end == std::string::npos) end = Bytes.size();
    // The test against start keeps an empty line from looking at the byte before it, which belongs
    // to the previous line or does not exist.
    if (end > start && Bytes[end - 1] == '\r') --end;
    return Bytes.substr(start, end - start);
}

CheckResultDialog::CheckResultDialog(QWidget* parent, const QString& Target,
                                     const std::vector<vellicor::CheckMessage>& Errors, const std::string& Bytes,
                                     std::vector<DiffPane> Review)
    : QDialog(parent), review_(std::move(Review)) {
    setObjectName("CheckResultDialog");
    setWindowTitle(tr("Samba's check"));

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    // When no error is old the marks tell the user nothing, so the shorter text is used.
    const QString cause = vellicor::OldCount(Errors) == 0
                              ? tr("Samba's testparm cannot load %1 as it would be saved.").arg(Target)
                              : tr("Samba's testparm cannot load %1 as it would be saved: the errors marked \"new\" "
                                   "come with this edit, the others were in the file before it.")
                                    .arg(Target);
    auto* intro = new QLabel(cause + tr(" Nothing has been written.\nGo back to correct the lines below, or save it anyway."),
                             this);
    intro->setObjectName("CheckIntro");
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);

    auto* list = new QTreeWidget(this);
    list->setObjectName("CheckMessages");
    list->setRootIsDecorated(false);
    list->setColumnCount(4);
    list->setHeaderLabels({tr("Line"), tr("Text of the line"), tr("testparm says"), tr("Since the edit")});
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont bold = list->font();
    bold.setBold(true);
    // The new ones first: they are what stopped the save.
    std::vector<const vellicor::CheckMessage*> order;
    // Two passes keep the given order within each group. The pointers refer into Errors and are
    // used only inside this constructor.
    for (const vellicor::CheckMessage& message : Errors)
        if (message.New) order.push_back(&message);
    for (const vellicor::CheckMessage& message : Errors)
        if (!message.New) order.push_back(&message);
    for (const vellicor::CheckMessage* message : order) {
        auto* item = new QTreeWidgetItem(list);
        // A message without a line number shows "-", and LineOfText gives empty text for it.
        item->setText(0, message->Line > 0 ? QString::number(message->Line) : QStringLiteral("-"));
        item->setText(1, Local(LineOfText(Bytes, message->Line)).trimmed());
        item->setFont(1, fixed);
        item->setText(2, Local(message->Text));
        // The column may be too narrow for a long message, so the tooltip repeats it in full.
        item->setToolTip(2, Local(message->Text));
        item->setText(3, message->New ? tr("new") : tr("already there"));
        if (message->New) item->setFont(3, bold);
    }
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Done after the rows are added, so that their contents count towards the width.
    list->resizeColumnToContents(0);
    list->resizeColumnToContents(3);
    list->setColumnWidth(1, 220);

    auto* buttons = new QDialogButtonBox(this);
    auto* review = new QPushButton(tr("&Review changes..."), this);  // on the left, apart from the answers
    review->setObjectName("ReviewButton");
    review->setAutoDefault(false);
    connect(review, &QPushButton::clicked, this, [this] { ReviewDialog(this, tr("Review changes"), review_).exec(); });
    QPushButton* back = buttons->addButton(tr("&Go back"), QDialogButtonBox::RejectRole);
    back->setObjectName("GoBackButton");
    QPushButton* anyway = buttons->addButton(tr("&Save anyway"), QDialogButtonBox::AcceptRole);
    anyway->setObjectName("SaveAnywayButton");
    anyway->setAutoDefault(false);
    back->setDefault(true);
    // The button box reports accepted or rejected by role. Review is outside the box and so cannot
    // end the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(intro, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(review);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    resize(720, 260);
    back->setFocus();
}
