/*
 * Shows diffs one above the other, either just to read or as a question with a button that agrees.
 * The short constructor hands over to the long one, where an empty Accept selects a lone Close
 * button. All content is set during construction, and the answer reaches the caller as the
 * dialog's result.
 */
#include "ReviewDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "DiffView.h"
#include "WindowFit.h"

ReviewDialog::ReviewDialog(QWidget* parent, const QString& Caption, const std::vector<DiffPane>& Panes)
    : ReviewDialog(parent, Caption, QString(), Panes, QString()) {}

// Question and Accept are judged separately: a Question with an empty Accept still appears, above
// a Close button.
ReviewDialog::ReviewDialog(QWidget* parent, const QString& Caption, const QString& Question,
                           const std::vector<DiffPane>& Panes, const QString& Accept)
    : QDialog(parent) {
    setObjectName("ReviewDialog");
    setWindowTitle(Caption);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    for (std::size_t index = 0; index < Panes.size(); ++index) {
        auto* pane = new QWidget(splitter);
        auto* layout = new QVBoxLayout(pane);
        layout->setContentsMargins(0, 0, 0, 0);
        // Each heading and view belongs to its pane, and the pane to the splitter, so all are
        // freed with the dialog.
        auto* heading = new QLabel(Panes[index].Heading, pane);
        heading->setObjectName(QStringLiteral("DiffHeading%1").arg(index + 1));
        heading->setTextFormat(Qt::PlainText);
        heading->setWordWrap(true);
        auto* view = new DiffView(pane);
        view->setObjectName(QStringLiteral("DiffView%1").arg(index + 1));
        view->ShowDiff(Panes[index].Diff);
        layout->addWidget(heading);
        layout->addWidget(view, 1);
    }
    auto* buttons = new QDialogButtonBox(this);
    if (Accept.isEmpty()) {
        buttons->addButton(QDialogButtonBox::Close)->setObjectName("CloseButton");
    } else {
        buttons->addButton(Accept, QDialogButtonBox::AcceptRole)->setObjectName("AcceptButton");
        QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
        cancel->setObjectName("CancelButton");
        cancel->setDefault(true);  // a change of the whole server is never made by Enter alone
    }
    // With Close alone no button has the accept role, so this connection stays silent; Close and
    // Cancel both come through rejected.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    if (!Question.isEmpty()) {
        auto* question = new QLabel(Question, this);
        question->setObjectName("ReviewQuestion");
        question->setTextFormat(Qt::PlainText);
        question->setWordWrap(true);
        layout->addWidget(question);
    }
    // The stretch of 1 gives spare height to the diffs, while the question and the buttons keep
    // theirs.
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    ResizeWithinScreen(this, QSize(760, Panes.size() > 1 ? 640 : 480));
}
