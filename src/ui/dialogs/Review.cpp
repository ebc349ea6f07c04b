/*
 * Stacks a heading and a DiffView for each pane in a vertical splitter, in the order given, above
 * a Close button. Panes is read during construction only, so the caller need not keep it.
 */
#include "Review.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "DiffView.h"

ReviewDialog::ReviewDialog(QWidget* parent, const QString& Caption, const std::vector<DiffPane>& Panes)
    : QDialog(parent) {
    setObjectName("ReviewDialog");
    setWindowTitle(Caption);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    // A pane can be dragged small but not down to nothing, so no diff disappears from sight.
    splitter->setChildrenCollapsible(false);
    for (std::size_t index = 0; index < Panes.size(); ++index) {
        auto* pane = new QWidget(splitter);
        auto* layout = new QVBoxLayout(pane);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* heading = new QLabel(Panes[index].Heading, pane);
        // Names count from 1: index 0 gives DiffHeading1 and DiffView1.
        heading->setObjectName(QStringLiteral("DiffHeading%1").arg(index + 1));
        heading->setTextFormat(Qt::PlainText);
        heading->setWordWrap(true);
        auto* view = new DiffView(pane);
        view->setObjectName(QStringLiteral("DiffView%1").arg(index + 1));
        view->ShowDiff(Panes[index].Diff);
        layout->addWidget(heading);
        layout->addWidget(view, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName("CloseButton");
    // Close has the reject role, so it arrives here as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    resize(760, Panes.size() > 1 ? 640 : 480);
}
